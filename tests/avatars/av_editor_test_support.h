// SPDX-License-Identifier: GPL-3.0-or-later
// Small text-grid pictures for the AV editor's tests: one character per prop pixel, painted onto
// the canvas at an origin and read back from it; and an editor over recording fakes.
#pragma once

#include "avatars/editor/av_editor.h"
#include "support/fakes/fake_picture_chooser.h"

#include <QTemporaryDir>
#include <map>

namespace qo::test {

// '.' opaque black, 'W' opaque white, 'R' opaque red, 'G' opaque green, 'B' opaque blue, 'M' the
// opaque marker (1, 0, 0), 'm' the marker with alpha 100, 'P' (1, 0, 1) opaque, 'e' the empty
// pixel, 'r' (2, 0, 0) opaque.
inline const std::map<char, QRgb> &gridColours()
{
    static const std::map<char, QRgb> m{{'.', 0xFF000000u}, {'W', 0xFFFFFFFFu}, {'R', 0xFFFF0000u},
                                        {'G', 0xFF00FF00u}, {'B', 0xFF0000FFu}, {'M', 0xFF010000u},
                                        {'m', 0x64010000u}, {'P', 0xFF010001u}, {'e', 0x0000FF00u},
                                        {'r', 0xFF020000u}};
    return m;
}

inline void paintGrid(avatars::EditorImages &images, QPoint origin, const QStringList &rows)
{
    for (int j = 0; j < rows.size(); ++j)
        for (int i = 0; i < rows[j].size(); ++i)
            images.paintBlock(origin.x() + i, origin.y() + j, gridColours().at(rows[j][i].toLatin1()));
}

// The canvas read back block by block; a block that is not one colour, or a colour not in the
// table, reads '?'.
inline QStringList readGrid(const avatars::EditorImages &images, QPoint origin, int w, int h)
{
    QStringList rows;
    for (int j = 0; j < h; ++j) {
        QString row;
        for (int i = 0; i < w; ++i) {
            const int px = origin.x() + i, py = origin.y() + j;
            const QRgb c = images.propPixel(px, py);
            bool uniform = true;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    uniform = uniform && images.canvas.pixel(3 * px + a, 3 * py + b) == c;
            char ch = '?';
            for (const auto &[k, v] : gridColours())
                if (v == c && uniform)
                    ch = k;
            row += QLatin1Char(ch);
        }
        rows << row;
    }
    return rows;
}

class RecordingEditorHost final : public avatars::AvEditorHost {
public:
    void addChatLine(QByteArrayView text) override { lines << text.toByteArray(); }
    QByteArray newPropId() override { return "ID" + QByteArray::number(++ids).rightJustified(26, '0'); }
    QString activePropSetPath() const override { return setPath; }
    void propSetAppended(const QString &path, int lastIndex) override { appended << qMakePair(path, lastIndex); }
    void enterChatLine(const QByteArray &line) override { entered << line; }
    std::optional<QByteArray> chatLineKeyUp(bool, bool, bool, bool) override { return std::nullopt; }
    void showImporter() override { ++importerShown; }
    void openTutorial() override { ++tutorials; }

    QList<QByteArray> lines, entered;
    QList<QPair<QString, int>> appended;
    QString setPath;
    int ids = 0, importerShown = 0, tutorials = 0;
};

// An editor whose backups go to a temporary folder, its canvas opaque black.
struct EditorFixture {
    QTemporaryDir dir;
    RecordingEditorHost host;
    FakePictureChooser chooser;
    avatars::AvEditor editor{host, chooser, dir.path()};
    avatars::EditorImages &images = editor.images;

    // A left click (press and release) at prop pixel (px, py), at the block's centre.
    void click(int px, int py, avatars::MouseButton b = avatars::MouseButton::Left)
    {
        editor.tools.press(3 * px + 1, 3 * py + 1, b);
        editor.tools.release(3 * px + 1, 3 * py + 1, b);
    }
    void drag(QPoint from, QPoint to)
    {
        editor.tools.press(3 * from.x() + 1, 3 * from.y() + 1, avatars::MouseButton::Left);
        editor.tools.move(3 * to.x() + 1, 3 * to.y() + 1);
        editor.tools.release(3 * to.x() + 1, 3 * to.y() + 1, avatars::MouseButton::Left);
    }
    void useColour(QRgb c)
    {
        editor.colour.red = qRed(c);
        editor.colour.green = qGreen(c);
        editor.colour.blue = qBlue(c);
        editor.colour.alpha = qAlpha(c);
        editor.colour.fromLabelsAndAlpha();
    }
};

} // namespace qo::test

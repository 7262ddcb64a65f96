// SPDX-License-Identifier: GPL-3.0-or-later
// The quick import of PNG, JPG and BMP pictures into the full-size image.
#include "av_editor_test_support.h"

#include <QFile>
#include <tuple>
#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;

namespace {

// Writes small pictures to a temporary folder, queues them in the fake chooser and runs the quick
// import, then checks single pixels of the full-size image. The pixels are picked at the borders
// where scaling, cutting and the alpha threshold change the result. A failed import is checked
// too: it must leave the image alone and report one chat line. Each picture must be on disk before
// quickImport runs, since the editor opens it by path.
QString writePicture(const EditorFixture &f, const QString &name, const QImage &img, const char *format)
{
    const QString path = f.dir.filePath(name);
    EXPECT_TRUE(img.save(path, format, 100));
    return path;
}

TEST(QuickImport, PngIsEnlargedCutAtThePropAndThresholded)
{
    EditorFixture f;
    // Nearest copies source pixels unblended, so exact colours can be expected after the
    // enlargement.
    f.editor.importer.filter = ResampleFilter::Nearest;
    QImage png(112, 56, QImage::Format_ARGB32);
    png.fill(0xFF204060u);
    png.setPixel(0, 0, 0xFE102030u); // alpha 254: at the default sensitivity it goes
    f.chooser.opens << ChosenFile{writePicture(f, QStringLiteral("a.png"), png, "PNG"), 1};
    f.editor.quickImport();
    // (225 x 113) drawn, cut at 224: rows 113.. are the empty pixel, then the threshold.
    EXPECT_EQ(f.images.fullSize.pixel(223, 112), 0xFF204060u);
    EXPECT_EQ(f.images.fullSize.pixel(223, 113), kQuickImportBackground);
    // At a scale of about two, source pixel (0, 0) covers (0, 0) to (1, 1), so its removal shows
    // here, while (4, 4) comes from an untouched neighbour.
    EXPECT_EQ(f.images.fullSize.pixel(1, 1), kQuickImportBackground);
    EXPECT_EQ(f.images.fullSize.pixel(4, 4), 0xFF204060u);
    EXPECT_EQ(f.editor.importer.image.size(), QSize(112, 56)); // the file stays in Image1

    // With the limit at 253, alpha 254 passes, and the pixel keeps its own alpha instead of being
    // made opaque.
    f.editor.pngThreshold = 253;
    f.chooser.opens << ChosenFile{f.dir.filePath(QStringLiteral("a.png")), 1};
    f.editor.quickImport();
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFE102030u);
}

TEST(QuickImport, JpgAndBmpAreOpaqueOnTheImportBackground)
{
    for (const auto &[name, format, entry] : {std::tuple{"b.bmp", "BMP", 3}, std::tuple{"c.jpg", "JPG", 2}}) {
        // A new editor for each format, so the second import cannot pass on pixels left by the
        // first.
        EditorFixture f;
        QImage img(448, 224, QImage::Format_RGB32);
        img.fill(0xFF808080u);
        f.chooser.opens << ChosenFile{writePicture(f, QString::fromLatin1(name), img, format), entry};
        f.editor.quickImport();
        EXPECT_EQ(qAlpha(f.images.fullSize.pixel(10, 10)), 255) << name;
        // JPG is lossy even at quality 100, so the grey 128 may be off by up to 2.
        EXPECT_NEAR(qRed(f.images.fullSize.pixel(10, 10)), 128, 2) << name;
        EXPECT_EQ(f.images.fullSize.pixel(10, 113), kQuickImportBackground) << name; // below 224 x 113
    }
}

TEST(QuickImport, AnUndecodableFileKeepsTheImageAndSaysWhy)
{
    EditorFixture f;
    f.images.fullSize.fill(0xFF123456u);
    const QString path = f.dir.filePath(QStringLiteral("broken.png"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x89PNG broken");
    // Closing flushes the buffered bytes, so the import reads the broken content rather than an
    // empty file.
    out.close();
    f.chooser.opens << ChosenFile{path, 1};
    f.editor.quickImport();
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFF123456u);
    ASSERT_EQ(f.host.lines.size(), 1);
    // Just the prefix with the file name is fixed; the reason after it is left open.
    EXPECT_TRUE(f.host.lines[0].startsWith("AV Editor - Quick Import (broken.png): ")) << f.host.lines[0].constData();
    EXPECT_EQ(f.chooser.filters.last(), QString::fromLatin1(kQuickImportFilter));
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Prop picture import: the input's first byte picks the dialog entries, the importer's filter and
// scale; the rest is a picture file (PNG, BMP, JPEG or anything else). It goes through every way a
// user brings a picture in: the AV editor's prop and blob loads and its quick import, the
// importer's Load (the bounded reader, then the scaled view and the clip with its adjustments)
// and a paste of the decoded picture. Each must give its fixed-size picture or refuse with a reason.
#include "fuzz_files.h"
#include "avatars/av_importer.h"
#include "avatars/editor/av_editor.h"
#include "avatars/picture_reader.h"
#include "avatars/prop_picture_file.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace qo::avatars;

class QuietHost final : public AvEditorHost {
public:
    void addChatLine(QByteArrayView text) override { lines += text.size() > 0 ? 1 : 0; }
    QByteArray newPropId() override { return QByteArrayLiteral("fuzzprop"); }
    QString activePropSetPath() const override { return {}; }
    void propSetAppended(const QString &, int) override {}
    void enterChatLine(const QByteArray &) override {}
    std::optional<QByteArray> chatLineKeyUp(bool, bool, bool, bool) override { return std::nullopt; }
    void showImporter() override {}
    void openTutorial() override {}
    int lines = 0;
};

// Every open dialog answers with the fuzzed file and the chosen entry; nothing is saved or asked.
class FixedChooser final : public PictureChooser {
public:
    std::optional<ChosenFile> openPicture(const char *, const QString &) override { return ChosenFile{path, entry}; }
    std::optional<ChosenFile> savePicture(const char *, const QString &) override { return std::nullopt; }
    bool confirmOverwrite(const QString &) override { return false; }
    bool askYesNo(const QString &) override { return false; }
    void showMessage(const QString &) override {}
    QString path;
    int entry = 1;
};

// A broken promise names its line, so a finding says which way in failed.
void require(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "prop_picture_import: the check at line %d failed\n", line);
        std::abort();
    }
}
#define REQUIRE(ok) require((ok), __LINE__)

bool isArgb(const QImage &img, int side)
{
    return img.width() == side && img.height() == side && img.format() == QImage::Format_ARGB32;
}

} // namespace

// The editor's preview draws its balloons' text, and fontconfig (not instrumented) keeps its
// font cache in blocks no pointer of ours reaches.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qo_fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the application outliving the exit handlers keeps Qt's font cache alive.
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    static QuietHost host;
    static FixedChooser chooser;
    static AvEditor &editor = *new AvEditor(host, chooser, dir.path());

    const std::uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = dir.filePath(QStringLiteral("picture"));
    qo::fuzz::writeInput(path, bytes);

    // The AV editor's loads: the picture entries of the prop and blob dialogs.
    constexpr PropOpenEntry propEntries[] = {PropOpenEntry::Png, PropOpenEntry::Bmp, PropOpenEntry::Jpg};
    constexpr BlobOpenEntry blobEntries[] = {BlobOpenEntry::Png, BlobOpenEntry::Bmp, BlobOpenEntry::Jpg};
    QString line;
    const auto prop = loadPropPicture(path, propEntries[pick % 3], 0xFF336699u, &line);
    REQUIRE(prop ? isArgb(prop->image, kPropSide) && !prop->record : !line.isEmpty());
    line.clear();
    const auto blob = loadBlobPicture(path, blobEntries[(pick >> 2) % 3], 0xFF336699u, &line);
    REQUIRE(blob ? isArgb(blob->image, kBlobSide) : !line.isEmpty());

    // The quick import (its own entries: png, jpg, bmp).
    chooser.path = path;
    chooser.entry = 1 + pick % 3;
    editor.quickImport();
    REQUIRE(isArgb(editor.images.fullSize, kPropSide));

    // The importer's Load, then the view at the chosen filter and scale, scrolled, and the clip.
    QString reason;
    // Read from the file, as the importer's Load does: Qt's BMP decoder takes a cut file from memory
    // that it refuses from a file, so the bytes in memory would be another way in.
    const auto picture = readPictureFile(path, QByteArray(), &reason);
    REQUIRE(picture.has_value() == prop.has_value());
    REQUIRE(picture ? picture->format() == QImage::Format_ARGB32 : !reason.isEmpty());
    if (!picture)
        return 0;
    REQUIRE(picture->width() <= kLargestPictureSide && picture->height() <= kLargestPictureSide);
    AvImporter importer;
    importer.setSource(*picture);
    constexpr int scales[] = {0, 1, 250, 500, 777, 1000, 1000, 137};
    importer.filter = static_cast<ScaleFilter>(((pick >> 2) & 7) % 7);
    importer.scale = scales[pick >> 5];
    importer.renderView();
    importer.setViewScroll(1000, 1000);
    importer.setClipScroll(pick & 1 ? 1000 : 500, pick & 2 ? 1000 : 0);
    importer.brightness = 256;
    importer.contrast = 100;
    importer.flipHorizontal = pick & 4;
    importer.useSensitivity = pick & 8;
    importer.copyImageOver(importer.clipOriginX, importer.clipOriginY);
    REQUIRE(isArgb(importer.view(), kImporterView) && isArgb(importer.clip(), kImporterClip));
    (void)importer.clipProp();
    REQUIRE(isArgb(importer.clipForEditor(), kImporterClip));

    // A paste of the same picture into the AV editor.
    editor.pastePicture(*picture);
    REQUIRE(isArgb(editor.images.fullSize, kPropSide));
    return 0;
}

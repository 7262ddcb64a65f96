// SPDX-License-Identifier: GPL-3.0-or-later
// Props and blobs as pictures: ARGB32 conversions and the AV editor's loads and saves.
#include "avatars/prop_image.h"
#include "avatars/prop_picture_file.h"
#include "avatars/record_file.h"
#include "avatars/ui/picture_dialogs.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// Takes props and blobs from record to picture, to file and back, and checks which values survive
// each way. The conversions come first, then the loads, then the saves and the dialog filters that
// select a format. The chosen entry decides the rules of a load: prop files and prop PNGs change
// the marker colour, while BMPs and blob PNGs keep it, and only some loads return a record beside
// the image. Files live in a temporary directory made by each test that needs one.
constexpr QRgb kBackground = 0xFF336699u; // ImportBackgroundColor; the fill takes alpha 0

// The seed fixes the bytes, so a failure can be repeated. The result of fromBytes is dereferenced
// unchecked, which relies on the buffer having the full record size.
PropRec randomProp(quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(kPropRecSize, '\0');
    for (auto &c : b)
        c = static_cast<char>(rng.bounded(256));
    return *PropRec::fromBytes(b);
}

QString lastChatLine;

} // namespace

TEST(PropImage, RoundTripKeepsEveryPlaneByte)
{
    const PropRec src = randomProp(1);
    const QImage img = propToImage(src);
    ASSERT_EQ(img.format(), QImage::Format_ARGB32);
    const PlanePixel p = src.pixel(10, 20);
    EXPECT_EQ(img.pixel(10, 20), qRgba(p.r, p.g, p.b, p.a));

    PropRec back;
    imageToProp(img, back);
    // The four colour and alpha planes lead the record. They must come back byte for byte, and the
    // bytes after them must stay as in a new record, because imageToProp fills the planes only.
    EXPECT_EQ(back.bytes().left(4 * kPropPlaneSize), src.bytes().left(4 * kPropPlaneSize));
    EXPECT_EQ(back.bytes().mid(4 * kPropPlaneSize), PropRec().bytes().mid(4 * kPropPlaneSize));

    // The empty pixel keeps its green: nothing is premultiplied.
    PropRec empty;
    empty.fillPlanes(kEmptyPixel);
    EXPECT_EQ(propToImage(empty).pixel(0, 0), kEmptyRgba);
    PropRec again;
    imageToProp(propToImage(empty), again);
    EXPECT_EQ(again.pixel(5, 5), kEmptyPixel);

    BlobRec blob;
    blob.setPixel(63, 0, {9, 8, 7, 0});
    EXPECT_EQ(blobToImage(blob).pixel(63, 0), qRgba(9, 8, 7, 0));
}

TEST(PropPicture, PropFileLoadAppliesMarkerRuleBothLayouts)
{
    qo::test::TempAppDir dir;
    PropRec rec;
    rec.setPixel(4, 4, {1, 0, 0, 200});
    rec.setAnchor(Anchor::TalkX, 12);
    rec.setDelay(3);
    rec.setGridPos(5);
    ASSERT_TRUE(writePropFile(dir.file("a.prp"), rec, nullptr));

    auto load = loadPropPicture(dir.file("a.prp"), PropOpenEntry::Prop, kBackground, &lastChatLine);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->image.pixel(4, 4), qRgba(2, 0, 0, 200));
    ASSERT_TRUE(load->record);
    // The record gets the same marker rule as the image, so both show red 2 where the file has 1.
    EXPECT_EQ(load->record->pixel(4, 4).r, 2);
    EXPECT_EQ((*load->anchors)[0], 12);
    EXPECT_EQ(*load->delay, 3);
    EXPECT_EQ(*load->gridPos, 5);

    OldPropRec old;
    old.setPixel(0, 0, {1, 0, 0, 9});
    old.setPixel(1, 0, {5, 6, 7, 8});
    old.setAnchor(Anchor::TalkX, 10);
    dir.write("old.prp", old.bytes());
    auto oldLoad = loadPropPicture(dir.file("old.prp"), PropOpenEntry::Prop, kBackground, &lastChatLine);
    ASSERT_TRUE(oldLoad);
    EXPECT_FALSE(oldLoad->record); // AVEditorProp keeps what it held
    // The older layout is placed 37 pixels in from the left and the top: its (0, 0) lands on (37,
    // 37) and its anchor 10 becomes 47. The area around it takes the background colour with alpha
    // 0.
    EXPECT_EQ(oldLoad->image.pixel(37, 37), qRgba(2, 0, 0, 9));
    EXPECT_EQ(oldLoad->image.pixel(38, 37), qRgba(5, 6, 7, 8));
    EXPECT_EQ(oldLoad->image.pixel(0, 0), kBackground & 0x00FFFFFFu);
    EXPECT_EQ((*oldLoad->anchors)[0], 47);
    EXPECT_FALSE(oldLoad->gridPos);
}

TEST(PropPicture, FailedLoadLeavesTheEditorAlone)
{
    qo::test::TempAppDir dir;
    // A prop file of the wrong size is refused, and the message names the size that was found.
    dir.write("short.prp", QByteArray(90097, '\0'));
    dir.write("bad.png", "not a picture");
    QString line;
    EXPECT_FALSE(loadPropPicture(dir.file("short.prp"), PropOpenEntry::Prop, kBackground, &line));
    EXPECT_TRUE(line.contains(QLatin1String("90097")));
    EXPECT_FALSE(loadPropPicture(dir.file("bad.png"), PropOpenEntry::Png, kBackground, &line));
    EXPECT_TRUE(line.startsWith(QLatin1String("AV Editor - PNG (bad.png) Load Error: "))) << line.toStdString();
}

TEST(PropPicture, PngLoadCropsAndAppliesAlphaAndMarkerRules)
{
    qo::test::TempAppDir dir;
    // Wider and lower than a prop: the columns from 224 on are cut, and the rows from 100 on get
    // the empty pixel rather than the background passed in.
    QImage wide(300, 100, QImage::Format_ARGB32);
    wide.fill(qRgba(10, 20, 30, 255));
    wide.setPixel(0, 0, qRgba(90, 90, 90, 0)); // alpha 0: the empty pixel
    wide.setPixel(1, 0, qRgba(1, 0, 0, 77));   // marker
    ASSERT_TRUE(wide.save(dir.file("wide.png"), "PNG"));

    auto load = loadPropPicture(dir.file("wide.png"), PropOpenEntry::Png, kBackground, &lastChatLine);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->image.size(), QSize(224, 224));
    EXPECT_EQ(load->image.pixel(0, 0), kEmptyRgba);
    EXPECT_EQ(load->image.pixel(1, 0), qRgba(2, 0, 0, 77));
    EXPECT_EQ(load->image.pixel(223, 99), qRgba(10, 20, 30, 255));
    EXPECT_EQ(load->image.pixel(10, 100), kEmptyRgba);
    EXPECT_FALSE(load->record);

    // A blob PNG keeps the colour of alpha-0 pixels and knows no marker rule.
    auto blob = loadBlobPicture(dir.file("wide.png"), BlobOpenEntry::Png, kBackground, &lastChatLine);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->image.pixel(0, 0), qRgba(90, 90, 90, 0));
    EXPECT_EQ(blob->image.pixel(1, 0), qRgba(1, 0, 0, 77));
    EXPECT_FALSE(blob->record);
}

TEST(PropPicture, OtherPngKindsAreConverted)
{
    qo::test::TempAppDir dir;
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(128);
    ASSERT_TRUE(grey.save(dir.file("grey.png"), "PNG"));
    QImage pal(8, 8, QImage::Format_Indexed8);
    pal.setColorCount(1);
    pal.setColor(0, qRgb(200, 10, 10));
    pal.fill(0);
    ASSERT_TRUE(pal.save(dir.file("pal.png"), "PNG"));
    QImage deep(8, 8, QImage::Format_RGBA64);
    deep.fill(QColor(0, 0, 255));
    ASSERT_TRUE(deep.save(dir.file("deep.png"), "PNG"));

    const std::pair<const char *, QRgb> cases[] = {
        {"grey.png", qRgba(128, 128, 128, 255)}, {"pal.png", qRgba(200, 10, 10, 255)}, {"deep.png", qRgba(0, 0, 255, 255)}};
    for (auto [name, want] : cases) {
        auto load = loadPropPicture(dir.file(name), PropOpenEntry::Png, kBackground, &lastChatLine);
        ASSERT_TRUE(load) << name;
        EXPECT_EQ(load->image.pixel(3, 3), want) << name;
    }
}

TEST(PropPicture, BmpAndJpgLoadFillBackgroundWithoutMarkerRule)
{
    qo::test::TempAppDir dir;
    QImage small(10, 10, QImage::Format_RGB32);
    // This is the colour that prop files and prop PNGs load with red 2; here it stays as it is.
    small.fill(qRgb(1, 0, 0));
    ASSERT_TRUE(small.save(dir.file("s.bmp"), "BMP"));
    ASSERT_TRUE(small.save(dir.file("s.jpg"), "JPG"));
    auto bmp = loadPropPicture(dir.file("s.bmp"), PropOpenEntry::Bmp, kBackground, &lastChatLine);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->image.pixel(5, 5), qRgba(1, 0, 0, 255));
    EXPECT_EQ(bmp->image.pixel(50, 50), kBackground & 0x00FFFFFFu);
    auto jpg = loadPropPicture(dir.file("s.jpg"), PropOpenEntry::Jpg, kBackground, &lastChatLine);
    ASSERT_TRUE(jpg);
    // JPEG compression may shift the colours, so only the alpha is compared.
    EXPECT_EQ(qAlpha(jpg->image.pixel(5, 5)), 255);
}

TEST(PropPicture, SaveForcesExtensionThenAsks)
{
    // The extension is matched without regard to case and left as typed. A different one is kept
    // and the right one added after it, so a.png becomes a.png.PRP.
    const std::tuple<const char *, PropSaveEntry, const char *> names[] = {
        {"a.prp", PropSaveEntry::Prop, "a.prp"}, {"a.PrP", PropSaveEntry::Prop, "a.PrP"},
        {"a", PropSaveEntry::Prop, "a.PRP"},     {"a.png", PropSaveEntry::Prop, "a.png.PRP"},
        {"b", PropSaveEntry::Jpg, "b.JPG"},      {"b.bmp", PropSaveEntry::Bmp, "b.bmp"}};
    for (auto [in, entry, out] : names)
        EXPECT_EQ(withExtension(QString::fromLatin1(in), entry), QLatin1String(out)) << in;
    EXPECT_EQ(withExtension(QStringLiteral("x"), BlobSaveEntry::Blob), QLatin1String("x.BLB"));

    qo::test::TempAppDir dir;
    dir.write("taken.PRP", "old");
    QImage img = filledImage(224, qRgba(4, 5, 6, 7));
    PropRec rec;
    rec.setName("kept");
    QStringList asked;
    QString path = dir.file("taken");
    // Answers no to each question and records it, so the test can see which name was asked about.
    auto no = [&](const QString &p) {
        asked << p;
        return false;
    };
    EXPECT_EQ(savePropPicture(path, PropSaveEntry::Prop, img, rec, {}, "ID1", no, nullptr), SaveResult::Cancelled);
    EXPECT_EQ(asked, QStringList{dir.file("taken.PRP")}); // asked about the name really written
    EXPECT_EQ(dir.read("taken.PRP"), QByteArray("old"));

    PropSaveFields fields;
    fields.anchors = {1, 2, 3, 4, 5, 6, 7};
    fields.delay = 9;
    path = dir.file("fresh");
    // `no` would cancel at the first question, so Saved shows that an unused name raises none. The
    // 40-byte ID is longer than its field and is cut to 28.
    ASSERT_EQ(savePropPicture(path, PropSaveEntry::Prop, img, rec, fields, QByteArray(40, 'Z'), no, nullptr),
              SaveResult::Saved);
    // The save puts the name with its extension into path, which is why the file can be read back
    // through the same variable.
    auto saved = readPropFile(path, nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id(), QByteArray(28, 'Z'));
    EXPECT_EQ(saved->name(), QByteArray("kept"));
    EXPECT_EQ(saved->anchor(Anchor::NameY), 7);
    EXPECT_EQ(saved->delay(), 9);
    EXPECT_EQ(saved->pixel(100, 100), (PlanePixel{4, 5, 6, 7}));
    // A prop save also updates the record passed in, so that it equals what was written.
    EXPECT_EQ(rec, *saved);
}

TEST(PropPicture, PngKeepsAlphaAndJpgIsJpeg)
{
    qo::test::TempAppDir dir;
    QImage img = filledImage(224, qRgba(4, 5, 6, 7));
    PropRec rec;
    QString png = dir.file("p"), jpg = dir.file("j");
    ASSERT_EQ(savePropPicture(png, PropSaveEntry::Png, img, rec, {}, "X", {}, nullptr), SaveResult::Saved);
    ASSERT_EQ(savePropPicture(jpg, PropSaveEntry::Jpg, img, rec, {}, "X", {}, nullptr), SaveResult::Saved);
    EXPECT_EQ(QImage(png).pixel(3, 3), qRgba(4, 5, 6, 7));
    // A JPEG stream opens with the bytes FF D8; reading j.JPG also confirms the extension that was
    // added.
    EXPECT_TRUE(dir.read("j.JPG").startsWith("\xFF\xD8"));
    EXPECT_EQ(rec, PropRec()); // only the prop entry changes AVEditorProp

    BlobRec blob;
    QString b = dir.file("bl");
    // A blob's ID field holds 32 bytes, fewer than a record's caller passes here, so the 40 given
    // are cut.
    ASSERT_EQ(saveBlobPicture(b, BlobSaveEntry::Blob, filledImage(64, qRgba(1, 2, 3, 4)), blob, QByteArray(40, 'q'),
                              {}, nullptr),
              SaveResult::Saved);
    auto back = readBlobFile(b, nullptr);
    ASSERT_TRUE(back);
    auto loaded = loadBlobPicture(b, BlobOpenEntry::Blob, kBackground, &lastChatLine);
    ASSERT_TRUE(loaded && loaded->record);
    EXPECT_EQ(*loaded->record, *back);
    EXPECT_EQ(loaded->image.pixel(0, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(back->id(), QByteArray(32, 'q'));
    EXPECT_EQ(back->pixel(63, 63), (PlanePixel{1, 2, 3, 4}));
}

TEST(PropPicture, DialogFilters)
{
    // The first entry has two bracketed patterns, so the filter string must not be split between
    // them.
    EXPECT_EQ(nameFiltersFrom(kPropOpenFilter),
              (QStringList{"Props (*.PRP) (*.prp)", "BMPs (*.bmp)", "JPGs (*.jpg)", "PNGs (*.png)"}));
    EXPECT_EQ(nameFiltersFrom(kBlobSaveFilter).size(), 4);
}

TEST(PropPicture, DialogEntryPicksTheFormat)
{
    const QStringList filters = nameFiltersFrom(kPropSaveFilter);
    // The chosen filter text is turned back into the number of its save entry; a text that is not
    // in the list gives 1.
    EXPECT_EQ(entryOfFilter(filters, QStringLiteral("PNGs (*.png)")), int(PropSaveEntry::Png));
    EXPECT_EQ(entryOfFilter(filters, QStringLiteral("JPGs (*.jpg)")), int(PropSaveEntry::Jpg));
    EXPECT_EQ(entryOfFilter(filters, QStringLiteral("other")), 1);
}

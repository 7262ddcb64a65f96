// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds every picture a user loads meets (the AV editor's prop and blob loads, its quick
// import, the importer's Load): a side above kLargestPictureSide or a decoded image above the
// allocation limit is refused with a reason before it is decoded, by all of them alike.
#include "av_editor_test_support.h"

#include "avatars/picture_reader.h"
#include "avatars/prop_picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;

namespace {

quint32 pngCrc(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// A PNG whose header declares w x h RGBA and whose data is `rows` zero rows (a small file that
// declares a vast picture when rows is 0).
QByteArray declaredPng(quint32 w, quint32 h, int rows)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray c(4, '\0');
        qToBigEndian(quint32(data.size()), c.data());
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(pngCrc(body), crc.data());
        return c + body + crc;
    };
    QByteArray ihdr(13, '\0');
    qToBigEndian(w, ihdr.data());
    qToBigEndian(h, ihdr.data() + 4);
    ihdr[8] = 8; // depth
    ihdr[9] = 6; // RGBA
    const QByteArray raw(qsizetype(rows) * (1 + 4 * qsizetype(w)), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", qCompress(raw).mid(4)) +
           chunk("IEND", {});
}

// A picture of w x h in one bit per pixel: a few KB of PNG for millions of pixels.
QByteArray monoPng(int w, int h)
{
    QImage img(w, h, QImage::Format_Mono);
    img.fill(1);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, "PNG"));
    return buf.data();
}

QString written(const EditorFixture &f, const QString &name, const QByteArray &bytes)
{
    const QString path = f.dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

struct BoundCase {
    const char *name;
    QByteArray bytes;
    bool loads;
};

} // namespace

TEST(PictureBounds, EveryLoadRefusesTheSamePicturesBeforeDecoding)
{
    const BoundCase cases[] = {
        {"largest side", monoPng(kLargestPictureSide, 1), true},
        {"a side too long", monoPng(kLargestPictureSide + 1, 1), false},
        {"declares 20000 x 20000", declaredPng(20000, 20000, 0), false},
        // 4097 x 4097 at 32 bits is just over the allocation limit, though the file is small.
        {"over the allocation limit", monoPng(4097, 4097), false},
        {"just under it", monoPng(4096, 4096), true},
    };
    for (const BoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        const QString path = written(f, QStringLiteral("big.png"), c.bytes);
        QString reason;
        const auto read = readPictureFile(path, QByteArray(), &reason);
        EXPECT_EQ(read.has_value(), c.loads) << qPrintable(reason);
        EXPECT_EQ(readPictureBytes(c.bytes, "png", nullptr).has_value(), c.loads);
        if (!c.loads)
            EXPECT_FALSE(reason.isEmpty());

        QString line;
        EXPECT_EQ(loadPropPicture(path, PropOpenEntry::Png, 0u, &line).has_value(), c.loads);
        EXPECT_EQ(loadBlobPicture(path, BlobOpenEntry::Bmp, 0u, &line).has_value(), c.loads);
        if (!c.loads)
            EXPECT_TRUE(line.contains(reason)) << qPrintable(line);

        f.images.fullSize.fill(0xFF123456u);
        f.chooser.opens << ChosenFile{path, 1};
        f.editor.quickImport();
        if (c.loads) {
            EXPECT_TRUE(f.host.lines.isEmpty());
        } else {
            EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFF123456u);
            ASSERT_EQ(f.host.lines.size(), 1);
            EXPECT_EQ(f.host.lines[0], "AV Editor - Quick Import (big.png): " + reason.toLocal8Bit());
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Quick blobs thumbnails and the room-image commands.
#include "room/quick_blobs.h"

#include "avatars/blob_record.h"
#include "common/app_dir.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QFileInfo>

#include <algorithm>

namespace qo::room {

// Keeps a strip of blob thumbnails in step with a folder and carries out two room-image commands.
// refresh lists the folder, clamps m_top and fills m_thumbs from that row on; setTop moves m_top
// and refreshes, and appendedText maps a thumbnail back to its file through the same m_top and
// m_files. The constructor only paints blank thumbnails, so refresh must run before files show.
// The room-image functions share none of this state.
QuickBlobs::QuickBlobs(QString blobsDir) : m_dir(std::move(blobsDir))
{
    for (auto &t : m_thumbs) {
        t = QImage(kQuickBlobSide, kQuickBlobSide, QImage::Format_ARGB32);
        t.fill(kEmptyThumbColour);
    }
}

int QuickBlobs::scrollMaximum() const
{
    return std::max<int>(1, static_cast<int>(m_files.size()) - kQuickBlobThumbs);
}

QImage QuickBlobs::thumbnailOf(const QByteArray &blobRecord)
{
    QImage img(kQuickBlobSide, kQuickBlobSide, QImage::Format_ARGB32);
    img.fill(kEmptyThumbColour);
    // The length is capped because first() must not be asked for more bytes than the array holds.
    const auto blob = avatars::BlobRec::fromBytes(blobRecord.first(std::min(blobRecord.size(), avatars::kBlobRecSize)));
    if (!blob)
        return img;
    for (int x = 0; x < kQuickBlobSide; ++x) {
        for (int y = 0; y < kQuickBlobSide; ++y) {
            const auto p = blob->pixel(2 * x, 2 * y);
            // Only alpha 0 counts as transparent; a partly transparent pixel is drawn fully
            // opaque, as qRgb sets alpha to 255.
            img.setPixel(x, y, p.a == 0 ? kTransparentThumbColour : qRgb(p.r, p.g, p.b));
        }
    }
    return img;
}

void QuickBlobs::refresh(ChatLog *chat)
{
    QDir dir(m_dir);
    m_files.clear();
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (name.endsWith(QLatin1String(".blb"), Qt::CaseInsensitive))
            m_files.append(name);
    }
    for (auto &t : m_thumbs)
        t.fill(kEmptyThumbColour);
    // The list may have shrunk: m_top 20 with 15 files becomes 14, and an empty list gives 0.
    m_top = std::clamp(m_top, 0, std::max(0, static_cast<int>(m_files.size()) - 1));
    for (int k = 0; k < kQuickBlobThumbs; ++k) {
        const int row = m_top + k;
        if (row >= m_files.size())
            break;
        QFile f(dir.filePath(m_files[row]));
        // A file that vanished since the listing is skipped and the later ones are still drawn,
        // unlike a short file, which ends the drawing.
        if (!f.exists())
            continue;
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(avatars::kBlobRecSize);
        if (bytes.size() < avatars::kBlobRecSize) {
            // As a failed read of one record: the drawing stops here.
            if (chat)
                chat->addChatLine("Error reading Quick Blob " + text::toWire(m_files[row]) + ": the file is too short or unreadable.");
            return;
        }
        m_thumbs[static_cast<std::size_t>(k)] = thumbnailOf(bytes);
    }
}

void QuickBlobs::setTop(int top, ChatLog *chat)
{
    // Only the lower bound is applied here; refresh clamps the upper one against the new list.
    m_top = std::max(0, top);
    refresh(chat);
}

QString QuickBlobs::appendedText(int k) const
{
    const int row = m_top + k;
    if (k < 0 || k >= kQuickBlobThumbs || row >= m_files.size())
        return {};
    // Only the last extension is cut, so "a.b.blb" gives " a.b".
    return QLatin1Char(' ') + QFileInfo(m_files[row]).completeBaseName();
}

QImage removedRoomImage(QSize size, const QString &appDir)
{
    QImage out(size.isEmpty() ? QSize(1014, 694) : size, QImage::Format_ARGB32);
    out.fill(0xff000000);
    const QString path = paths::findNoCase(appDir, QStringLiteral("DefaultRoom.jpg"));
    QImage picture;
    // A picture that fails to load leaves plain black. It is drawn unscaled from the top left, so
    // a larger one is cropped.
    if (QFileInfo(path).isFile() && picture.load(path)) {
        QPainter p(&out);
        p.drawImage(0, 0, picture);
    }
    return out;
}

bool deleteRoomImage(const QString &mediaServerDir, const QByteArray &imageName, ChatLog &chat)
{
    const auto path = paths::pathInFolder(mediaServerDir, QByteArrayView(imageName));
    if (!path) {
        chat.addChatLine("Error deleting Room Image: the name " + imageName + " is not a file name.");
        return false;
    }
    QFile f(*path);
    if (!f.exists())
        return true;
    if (!f.remove()) {
        chat.addChatLine("Error deleting Room Image: " + text::toWire(f.errorString()));
        return false;
    }
    return true;
}

} // namespace qo::room

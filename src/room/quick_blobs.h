// SPDX-License-Identifier: GPL-3.0-or-later
// The quick blobs strip, headless: the blob file list, its 12 half-size thumbnails, the scroll
// range and the name a thumbnail click appends; and the two room-image commands of my AV menu.
#pragma once

#include "common/chat_log.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

namespace qo::room {

inline constexpr int kQuickBlobThumbs = 12;
inline constexpr int kQuickBlobSide = 32;
inline constexpr QRgb kEmptyThumbColour = 0xff202080;       // (32, 32, 128)
inline constexpr QRgb kTransparentThumbColour = 0xff606074; // (96, 96, 116)

class QuickBlobs {
public:
    // `blobsDir` is AppDir/blobs.
    explicit QuickBlobs(QString blobsDir);

    // Lists blobs/*.blb in any case, sorted by name, and draws the thumbnails from row `top`.
    // A short or unreadable file writes a line naming it; its thumbnail and the ones after it stay
    // dark blue.
    void refresh(ChatLog *chat);
    void setTop(int top, ChatLog *chat); // the scroll bar moved

    const QStringList &files() const { return m_files; }
    int top() const { return m_top; }
    // files − 12, at least 1.
    int scrollMaximum() const;
    const QImage &thumbnail(int k) const { return m_thumbs[static_cast<std::size_t>(k)]; } // 0..11

    // The text a click on thumbnail k (0..11) appends to the chat input: " " + the file's name
    // without extension; empty when the thumbnail shows no file.
    QString appendedText(int k) const;

    // The 32 x 32 thumbnail of one 16,417-byte blob record: pixel (x, y) from blob pixel (2x, 2y).
    static QImage thumbnailOf(const QByteArray &blobRecord);

private:
    QString m_dir;
    QStringList m_files;
    int m_top = 0;
    std::array<QImage, kQuickBlobThumbs> m_thumbs;
};

// Remove Room Image: the room picture of `size` cleared to opaque black, with DefaultRoom.jpg of
// `appDir` drawn over it when that file exists. Only the local view changes.
QImage removedRoomImage(QSize size, const QString &appDir);

// Delete Room Image: Media/<server folder>/<image> where the image name passes the one validator
// and is looked up without regard to case. False, with the line "Error deleting Room Image: " +
// the reason, when it is refused or cannot be deleted; a missing file is no error.
bool deleteRoomImage(const QString &mediaServerDir, const QByteArray &imageName, ChatLog &chat);

} // namespace qo::room

// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the transfer tags: uploads the server asks for (props, prop records, blobs, profile
// prop pictures, media), prop downloads pulled part by part, prop headers, sprites in one line,
// file streams into Downloads/ and the profile exchange. Main thread, inside the dispatcher; the
// prop picture upload after "[SNDTHEPROP]" runs on the reader thread (prop_upload.h).
//
// Pacing: an upload is built as a paced schedule and carried out with timers while the line's
// hand-off token is held, so no further server line is handled until it ended and the window
// never freezes. Received files are decoded strictly, checked by size and written through a
// temporary name; names from lines pass the one file-name validator, and a refused name drops the
// transfer with a chat-log line. Upload paths come only from this client's own requests.
//
// The handlers live in three files over one context and the interfaces below: upload_tags.cpp,
// download_tags.cpp, profile_tags.cpp.
#pragma once

#include "avatars/prop_record.h"
#include "common/file_names.h"
#include "connection/file_streams.h"
#include "connection/line_dispatcher.h"
#include "connection/own_avatar.h"
#include "connection/paced_schedule.h"
#include "connection/profiles.h"
#include "connection/prop_pictures.h"
#include "connection/pull_downloads.h"
#include "connection/room_view.h"
#include "connection/transfer_display.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace qo::connection {

struct ClientContext;
struct RoomUserRec;

// Where transfers read and write. A test seam: the real folders are AppDir's Cache and Downloads
// (AppDir is the current directory).
struct TransferFolders {
    QString cache = QString::fromLatin1(names::kCacheDir);
    QString downloads = QString::fromLatin1(names::kDownloadsDir);
};

class TransferTags {
public:
    // The context's settings are read when a transfer starts: PropChunkDelay and PropChunkDLDelay
    // (edits), DialUpSpeed and SetupEnableProfileCheckBox.
    TransferTags(ClientContext &ctx, TransferDisplay &display, OwnAvatar &ownAvatar, RoomView &view,
                 Profiles &profiles, PropPictures &pictures, TransferFolders folders = {});
    ~TransferTags();

    void install(LineDispatcher &dispatcher);
    ClientContext &context() { return m_ctx; }

    // A media upload of mine: sends "[SEND MEDIA]" + path and records the path; the server's answer
    // uploads only a recorded path (an exact match, used once). `done` runs once the granted upload
    // has sent its last line (true) or stopped (false); never when the request could not be sent.
    bool requestMediaUpload(const QString &path, std::function<void(bool ok)> done = {});

    // At start and at every sign-on: pull entries, stream buffers and sprite requests dropped.
    void clearTransfers();
    PendingDownloads &pendingDownloads() { return m_pending; }
    const QByteArray &profilePropId() const { return m_profilePropId; }

    // The end of a prop picture's arrival (Cache/[PROP]<id>.png): planes from the picture, the
    // prop cached again and put into every slot and room AV that shows it.
    void completePropPicture(const QByteArray &id);

    // The prop's planes as a PNG with alpha, written whole; up to three attempts.
    bool propToPng(const avatars::PropRec &prop, const QString &path);

    // The prop picture upload's schedule ("[PRPULSTART]" ... header, 300 ms, my AV announced), built
    // on the main thread; nothing (and a chat-log line) when the prop or its picture is missing.
    std::optional<PacedSchedule> propPictureUpload(const QByteArray &id);
    // Writes Cache/<id>.prp from my worn props when missing, and Cache/<id>.png from the record when
    // missing; true when a picture was made (the protocol waits 200 ms then).
    bool prepareRequestedProp(const QByteArray &id);

    // upload_tags.cpp
    void sndTheProp(LineContext &ctx);
    void sendProp(LineContext &ctx);
    void sendBlob(LineContext &ctx, bool roomBlob);
    void sendProfileProp(LineContext &ctx);
    void sendMedia(LineContext &ctx);
    void propUploading(LineContext &ctx);

    // download_tags.cpp
    void pullPart(LineContext &ctx, int step); // 0 start, 1 chunk, 2 final
    void propHeader(LineContext &ctx);
    void loadBlob(LineContext &ctx, bool roomBlob);
    void blobStart(LineContext &ctx, bool roomBlob);
    void fileStart(LineContext &ctx);
    void fileChunk(LineContext &ctx, bool gauge);
    void fileFinal(LineContext &ctx, bool gauge);

    // profile_tags.cpp
    void userProfile(LineContext &ctx);
    void profilePropPart(LineContext &ctx, int step); // 0 start, 1 bit, 2 last
    void sendProfile(LineContext &ctx);
    void noProfile(LineContext &ctx);

private:
    struct BlobRequest {
        QByteArray user; // the name that held the index when asked
        int index = -1;
        QByteArray file;
    };

    void chat(QByteArrayView text);
    bool send(QByteArrayView tag, QByteArrayView payload);
    const QString &cacheFolder() const { return m_folders.cache; }
    const QString &downloadsFolder() const { return m_folders.downloads; }
    std::optional<QString> cacheFile(QByteArrayView name, QByteArrayView ext = {});
    int chunkDelay() const;
    bool dialUp() const;
    RoomUserRec *me();
    // Writes the worn prop (or my blob) with this ID (no case) to the cache when the file is missing.
    void ensureWornProp(const QByteArray &id);
    void ensureOwnBlob(const QByteArray &id);
    // Runs an upload holding the line's token; stops at the first failed write with a chat line.
    void runUpload(LineContext &ctx, PacedSchedule schedule, std::function<void(bool ok)> done = {});
    // Writes a received, strictly decoded file whose size is one of `sizes` (empty: any).
    bool writeReceived(const QString &path, const QByteArray &name, QByteArrayView text,
                       std::initializer_list<qsizetype> sizes, const char *what);
    // The same for bytes decoded already; nothing stands for a damaged text.
    bool writeDecoded(const QString &path, const QByteArray &name, const std::optional<QByteArray> &bytes,
                      std::initializer_list<qsizetype> sizes, const char *what);
    bool isIgnoredOrShunned(const LineContext &ctx) const;

    ClientContext &m_ctx;
    TransferDisplay &m_display;
    OwnAvatar &m_ownAvatar;
    RoomView &m_view;
    Profiles &m_profiles;
    PropPictures &m_pictures;
    TransferFolders m_folders;
    PendingDownloads m_pending;
    FileStreams m_streams;
    std::vector<BlobRequest> m_blobRequests;
    struct MediaRequest {
        QString path;
        std::function<void(bool ok)> done;
    };
    QList<MediaRequest> m_mediaRequests;
    QByteArray m_profilePropId;
    qsizetype m_gaugeMaximum = 1000;
};

} // namespace qo::connection

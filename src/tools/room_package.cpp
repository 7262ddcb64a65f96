// SPDX-License-Identifier: GPL-3.0-or-later
// The room package archive over libzip.
#include "tools/room_package.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <zip.h>

namespace qo::tools {

namespace {

// Packed pictures, MP3 and video gain nothing from deflate: stored as they are.
bool storedAsIs(const QString &name)
{
    static const QStringList kPacked = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("mp3"), QStringLiteral("avi"),  QStringLiteral("mpg"),
                                        QStringLiteral("mpeg"), QStringLiteral("wmv"), QStringLiteral("asf"),
                                        QStringLiteral("mp4")};
    // suffix() is the part after the last dot: "Song.MP3" gives "mp3" and is stored, "a.mp3.txt"
    // gives "txt" and is deflated.
    return kPacked.contains(QFileInfo(name).suffix().toLower());
}

} // namespace

std::optional<QString> packageQorName(const QString &zipName)
{
    const qsizetype at = zipName.toLower().indexOf(QStringLiteral(".zip"));
    if (at < 0)
        return std::nullopt;
    // at + 1 keeps the dot: for "MyGame.zip" at is 6, left(7) is "MyGame." and the result is
    // "MyGame.qor".
    return zipName.left(at + 1) + QStringLiteral("qor");
}

// Only looks files up and lists them; the copying is left to RoomPackage::start. Both folders
// share one set of names, since the archive has a single flat level: a name taken from the media
// folder keeps out the same name from the cache folder.
PackagePlan planPackage(const connection::RoomRec &room, const QString &archive, const QString &tempFolder,
                        const QString &qorName, const QString &mediaFolder, const QString &cacheFolder)
{
    PackagePlan plan;
    plan.archive = archive;
    plan.tempFolder = tempFolder;
    plan.qorName = qorName;
    // The passwords are emptied in a copy, so the caller's record keeps its own.
    connection::RoomRec handedOn = room;
    handedOn.setOwnerPassword({});
    handedOn.setUserPassword({});
    plan.qor = handedOn.bytes();
    QSet<QString> seen;
    const auto add = [&](const QString &folder, const QByteArray &wireName) {
        if (wireName.isEmpty())
            return;
        const std::optional<QString> path = paths::pathInFolder(folder, QByteArrayView(wireName));
        if (!path) {
            plan.refused << "File name refused: " + wireName;
            return;
        }
        const QFileInfo info(*path);
        if (!info.isFile() || seen.contains(info.fileName().toLower()))
            return; // missing: left out without a message; the same name once
        // The key is the lower-cased name from the resolved path, not the wire name, so a picture
        // named both as the room image and in a list is copied once, at its first place.
        seen.insert(info.fileName().toLower());
        plan.copies.append({*path, info.fileName()});
    };
    add(mediaFolder, room.image());
    add(mediaFolder, room.enterSound());
    add(mediaFolder, room.movie());
    if (!room.script().isEmpty())
        add(mediaFolder, room.script() + ".pas");
    for (int i = 1; i <= connection::kRoomTableSize; ++i)
        add(mediaFolder, room.imageName(i));
    for (int i = 1; i <= connection::kRoomTableSize; ++i)
        add(mediaFolder, room.mediaName(i));
    // The empty id is tested here because id + ".prp" is never empty and would pass the check in
    // add. The script name above is guarded for the same reason.
    for (int av = 1; av <= room.avCount(); ++av)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            if (const QByteArray id = room.roomAvPropId(av, p); !id.isEmpty())
                add(cacheFolder, id + ".prp");
    return plan;
}

// Works on the top level only: subfolders and links stay. Hidden files have to be asked for, or
// they would be left behind.
void emptyFolder(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        QFile::remove(f.absoluteFilePath());
}

RoomPackage::RoomPackage(ChatLog &chat, QObject *parent) : QObject(parent), m_chat(chat) {}

RoomPackage::~RoomPackage()
{
    // The worker uses this object, so it must end before the members go, and a QThread must not be
    // deleted while it runs. The worker's queued last step is dropped with the object, which is
    // why the thread is deleted here.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

bool RoomPackage::start(PackagePlan plan)
{
    // m_worker stays set until the queued last step has run on this object's thread, so a new
    // start is refused for a moment even after the zipping is done.
    if (m_worker)
        return false;
    // Lines from the worker run on this object's thread, queued, so they arrive in order.
    const auto say = [this](QByteArray line) {
        QMetaObject::invokeMethod(this, [this, line] { m_chat.addChatLine(line); }, Qt::QueuedConnection);
    };
    m_worker = QThread::create([plan = std::move(plan), say, this] {
        bool ok = true;
        QDir().mkpath(plan.tempFolder);
        const QDir temp(plan.tempFolder);
        files::writeAtomically(temp.filePath(plan.qorName), plan.qor, files::Access::Secret);
        for (const auto &[source, name] : plan.copies) {
            if (!files::copyAtomically(source, temp.filePath(name))) // a failed copy leaves the file out
                QFile::remove(temp.filePath(name));
        }
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(plan.archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            say(QByteArray("Zip error: ") + zip_error_strerror(&e));
            zip_error_fini(&e);
            ok = false;
        } else {
            // Reading the folder back leaves out the copies that failed. Entries go in by name,
            // not in the plan's order.
            for (const QFileInfo &f : temp.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
                // 0 and -1 mean the whole file. libzip reads it only in zip_close, so the copies
                // must stay in place until then.
                zip_source_t *src = zip_source_file(zip, QFile::encodeName(f.absoluteFilePath()).constData(), 0, -1);
                const QByteArray entry = text::toWire(f.fileName());
                const zip_int64_t index = src ? zip_file_add(zip, entry.constData(), src, ZIP_FL_OVERWRITE) : -1;
                if (index < 0) {
                    // zip_file_add takes over the source only when it succeeds; after a failure it
                    // is still ours to free.
                    if (src)
                        zip_source_free(src);
                    continue;
                }
                zip_set_file_compression(zip, zip_uint64_t(index), storedAsIs(f.fileName()) ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                         0);
                say("Added: " + entry);
            }
            // The archive is written here, so read and write errors show up now. A failed
            // zip_close leaves the handle open: its error text is read first, then zip_discard
            // frees it.
            if (zip_close(zip) != 0) {
                say(QByteArray("Zip error: ") + zip_strerror(zip));
                zip_discard(zip);
                ok = false;
            }
        }
        if (ok)
            emptyFolder(plan.tempFolder); // a failure keeps the copies until the next package
        // The worker cannot delete its own thread object, so the last step is queued to this
        // object's thread. m_worker is cleared before finished is emitted, so a slot may call
        // start again at once.
        QMetaObject::invokeMethod(
            this,
            [this, ok] {
                m_worker->wait();
                delete m_worker;
                m_worker = nullptr;
                emit finished(ok);
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
    return true;
}

} // namespace qo::tools

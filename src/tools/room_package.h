// SPDX-License-Identifier: GPL-3.0-or-later
// The room package: the edited room's definition (its passwords emptied) with the local files it
// names, zipped into AppDir/<name>. The plan is made on the main thread from the folded record;
// the copying into Cache/ziptemp and the zipping run on a worker, whose chat lines come back to
// the main thread in order.
#pragma once

#include "connection/room_record.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <optional>

namespace qo {
class ChatLog;
}

namespace qo::tools {

inline constexpr char kInvalidZipName[] = "Invalid Zip Name ex: \"MyGame.zip\" not just \"MyGame\"";

// The .qor entry of an archive name: up to and including the dot of its first ".zip" (any case),
// then "qor" (a.zip.bak gives a.qor); nothing without ".zip".
std::optional<QString> packageQorName(const QString &zipName);

struct PackagePlan {
    QString archive;                      // the zip file to write
    QString tempFolder;                   // Cache/ziptemp
    QString qorName;
    QByteArray qor;                       // the record, passwords empty
    QList<QPair<QString, QString>> copies; // source path, entry name; in the package's order
    QByteArrayList refused;               // "File name refused: " lines
};

// The files the record names, found without regard to case: from `mediaFolder` the room picture,
// sound, movie, script + ".pas", the pictures and media of the lists; from `cacheFolder` the props of
// AV slots 1..AVCount. Missing sources are left out; a name the validator refuses is named in
// `refused`.
PackagePlan planPackage(const connection::RoomRec &room, const QString &archive, const QString &tempFolder,
                        const QString &qorName, const QString &mediaFolder, const QString &cacheFolder);

// Deletes the regular files of `folder` (nothing else).
void emptyFolder(const QString &folder);

class RoomPackage : public QObject {
    Q_OBJECT
public:
    explicit RoomPackage(ChatLog &chat, QObject *parent = nullptr);
    ~RoomPackage() override; // waits for a running worker

    // Copies and zips on a worker; false while one runs. `finished` follows on every path.
    bool start(PackagePlan plan);
    bool running() const { return m_worker != nullptr; }

signals:
    void finished(bool ok);

private:
    ChatLog &m_chat;
    QThread *m_worker = nullptr;
};

} // namespace qo::tools

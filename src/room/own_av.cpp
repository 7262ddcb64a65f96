// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV (see own_av.h).
#include "room/own_av.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/room_reset.h"

#include <QDir>
#include <QFileInfo>

namespace qo::room {

namespace {

constexpr char kPinned[] = "You Are Pinned - Unable To Change Props.";

} // namespace

OwnAv::OwnAv(connection::RoomUsers &users, const connection::RoomRec &room, avatars::AvMacros &macros,
             LineSender *sender, ChatLog *log, OwnAvHooks hooks)
    : m_users(users), m_room(room), m_macros(macros), m_sender(sender), m_log(log), m_hooks(std::move(hooks))
{
}

connection::RoomUserRec *OwnAv::me()
{
    return m_users.at(m_users.myUserIndex());
}

QString OwnAv::cacheFolder() const
{
    if (!m_hooks.cacheFolder.isEmpty())
        return m_hooks.cacheFolder;
    return QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kCacheDir));
}

QByteArray OwnAv::today() const
{
    return m_hooks.today ? m_hooks.today() : connection::todayStamp();
}

void OwnAv::log(const QByteArray &line)
{
    if (m_log)
        m_log->addChatLine(line);
}

bool OwnAv::send(const char *tag, const QByteArray &payload)
{
    return m_sender && m_sender->sendLine(tag, payload); // a failing send is ignored by every caller
}

std::optional<QString> OwnAv::cachePath(QByteArrayView id)
{
    const QByteArray name = id.toByteArray() + ".prp";
    auto path = paths::pathInFolder(cacheFolder(), QByteArrayView(name));
    if (!path)
        log("Prop ID refused as a file name: " + id.toByteArray());
    return path;
}

char OwnAv::flagLetter(const connection::RoomUserRec &u)
{
    char c = u.upsideDown ? 'U' : 'N';
    if (u.flip)
        c = c == 'U' ? 'T' : 'Y';
    if (u.small)
        c = static_cast<char>(c - 'A' + 'a');
    return c;
}

void OwnAv::sendAvChange()
{
    connection::RoomUserRec *u = me();
    if (!u || u->av.frameCount <= 0)
        return;
    const int fc = std::min(u->av.frameCount, connection::kAvProps);
    QByteArray payload;
    payload += flagLetter(*u);
    payload += connection::padNumber3(u->z);
    localAvChanged = false;
    for (int k = 1; k <= fc; ++k) {
        avatars::PropRec &slot = u->av.props[static_cast<std::size_t>(k - 1)];
        const QByteArray id = slot.id();
        // The cached copy is refreshed: read into my slot, dated today, written back. Failures
        // are ignored.
        if (!id.isEmpty()) {
            if (const auto path = cachePath(id); path && QFileInfo(*path).isFile()) {
                QString error;
                if (auto rec = avatars::readPropFile(*path, &error)) {
                    rec->setDate(today());
                    slot = *rec;
                    avatars::writePropFile(*path, slot, &error);
                }
            }
        }
        payload += id + '|';
    }
    send("[MYAVFRAMES]", payload);
}

std::optional<avatars::PropRec> OwnAv::fromPropSet(QByteArrayView id, QString *error)
{
    const QString set = m_hooks.activePropSetPath ? m_hooks.activePropSetPath() : QString();
    if (set.isEmpty() || !QFileInfo(set).isFile())
        return std::nullopt;
    avatars::PropSetFile file(set);
    QString err;
    auto found = file.findById(id, &err);
    if (!found && !err.isEmpty() && error)
        *error = err;
    if (!found)
        return std::nullopt;
    return found->second;
}

bool OwnAv::writeCache(const QString &path, avatars::PropRec prop, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    prop.setDate(today());
    return avatars::writePropFile(path, prop, error);
}

void OwnAv::wearAvMacroSlot(int n)
{
    if (pinned()) {
        log(kPinned);
        return;
    }
    connection::RoomUserRec *u = me();
    if (!u || n < 1 || n > avatars::kAvMacroCount)
        return;
    const avatars::AvMacroRec &macro = m_macros[static_cast<std::size_t>(n - 1)];
    const int count = macro.propCount();
    u->av.frameCount = count;
    for (int k = 1; k <= count; ++k) {
        const QByteArray id = macro.propId(k);
        avatars::PropRec &slot = u->av.props[static_cast<std::size_t>(k - 1)];
        const auto path = cachePath(id);
        QString error;
        if (path && QFileInfo(*path).isFile()) {
            auto rec = avatars::readPropFile(*path, &error);
            if (!rec) {
                log("Wear AV macro failed: " + text::toWire(error));
                return;
            }
            slot = *rec;
            continue;
        }
        std::optional<avatars::PropRec> rec = path ? fromPropSet(id, &error) : std::nullopt;
        if (!error.isEmpty()) {
            log("Wear AV macro failed: " + text::toWire(error));
            return;
        }
        if (rec) {
            rec->setDate(today());
            slot = *rec;
            writeCache(*path, *rec, &error);
            continue;
        }
        if (!avatars::isBlankPropId(id))
            log("Prop " + id + ".prp not in cache or active prop set.");
        // A prop found nowhere must not leave the old one worn and announced under the new list.
        slot = m_users.blankAv.props[1];
        slot.setId(avatars::kBlankPropId);
    }
    localAvChanged = false;
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
    sendAvChange();
}

void OwnAv::scanForMissingProps()
{
    connection::RoomUserRec *u = me();
    if (!u)
        return;
    const int fc = std::clamp(u->av.frameCount, 0, connection::kAvProps);
    log("Scanning For " + QByteArray::number(u->av.frameCount) + " Props.");
    for (int k = 1; k <= fc; ++k) {
        avatars::PropRec &slot = u->av.props[static_cast<std::size_t>(k - 1)];
        const QByteArray id = slot.id();
        if (id.isEmpty())
            continue;
        const auto path = cachePath(id);
        if (!path)
            continue;
        QString error;
        auto rec = fromPropSet(id, &error);
        if (!error.isEmpty()) {
            log("Scan for props failed: " + text::toWire(error));
            return;
        }
        if (rec) {
            rec->setDate(today());
            slot = *rec;
            writeCache(*path, *rec, &error);
        }
        if (!avatars::isBlankPropId(id))
            log("Prop " + id + (rec ? ".prp Found in prop set." : ".prp not in active prop set."));
    }
    localAvChanged = false;
    sendAvChange();
    log("Done Scanning For Props.");
}

QByteArray OwnAv::myPropIds() const
{
    const connection::RoomUserRec *u = m_users.at(m_users.myUserIndex());
    QByteArray out;
    if (!u)
        return out;
    const int fc = std::clamp(u->av.frameCount, 0, connection::kAvProps);
    for (int k = 1; k <= fc; ++k) {
        const QByteArray id = u->av.props[static_cast<std::size_t>(k - 1)].id();
        if (!id.isEmpty())
            out += id + '|';
    }
    return out;
}

void OwnAv::roomAvStripPressed(int x)
{
    if (m_hooks.stripVisible && !m_hooks.stripVisible())
        return;
    if (pinned()) {
        log(kPinned);
        return;
    }
    const int count = m_room.avCount();
    const bool save = x >= 32 && x <= 47;
    // Undressing only makes sense when a room AV follows.
    if (!save && count > 0) {
        localAvChanged = true;
        send("[NAKED     ]", {});
    }
    if (count <= 0)
        return;
    if (x < 0)
        return;
    if (x <= 15) {
        roomAvIndex = 1;
    } else if (x <= 31) {
        roomAvIndex = roomAvIndex <= 1 ? count : roomAvIndex - 1;
    } else if (save) {
        // A failed save says so itself; it is never reported as saved.
        if (m_hooks.putPropClick && m_hooks.putPropClick())
            log("AV Saved To Prop Set.");
        return;
    } else if (x <= 63) {
        roomAvIndex = roomAvIndex >= count ? 1 : roomAvIndex + 1;
    } else {
        roomAvIndex = count;
    }
    log("Prop " + QByteArray::number(roomAvIndex) + " of " + QByteArray::number(count));
    for (int k = 1; k <= connection::kRoomAvProps; ++k) {
        const QByteArray id = m_room.roomAvPropId(roomAvIndex, k);
        if (!id.isEmpty())
            send("[RMAVFRAME#]", QByteArray::number(k) + "," + id);
    }
}

} // namespace qo::room

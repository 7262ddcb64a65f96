// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV (see own_av.h).
#include "room/own_av.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/session_state.h"
#include "connection/staff_tags.h"
#include "room/keyboard_input.h"

#include <QDir>
#include <QFileInfo>

namespace qo::room {

namespace {

// Changes what my own user slot wears, keeps the prop files in step and announces the result to
// the room. Putting on a macro looks each prop up in the cache and then in the active prop set,
// fills the slot's props, asks for a redraw and ends in sendAvChange(), which sends the worn IDs
// as one line. The slot is looked up anew through me() and can be missing. localAvChanged is set
// when a naked line goes out and cleared once a new list is settled.
constexpr char kPinnedChange[] = "You Are Pinned - Unable To Change Props.";
constexpr char kPinnedRemove[] = "You Are Pinned - Unable To Remove Props.";

} // namespace

OwnAv::OwnAv(connection::ClientContext &ctx, const connection::StaffState &staff, avatars::AvMacros &macros,
             const QString &activePropSetFile, connection::RoomView &view)
    : m_ctx(ctx), m_staff(staff), m_macros(macros), m_activePropSetFile(activePropSetFile), m_view(view)
{
}

connection::RoomUserRec *OwnAv::me()
{
    return m_ctx.users.at(m_ctx.users.myUserIndex());
}

const connection::RoomUserRec *OwnAv::me() const
{
    return m_ctx.users.at(m_ctx.users.myUserIndex());
}

bool OwnAv::pinned() const
{
    return m_staff.iAmPinned;
}

QString OwnAv::activePropSetPath() const
{
    // An empty name stays an empty path, which callers take as no set at all; joining it to the
    // current directory would give the directory itself.
    return m_activePropSetFile.isEmpty() ? QString() : QDir::current().filePath(m_activePropSetFile);
}

QByteArray OwnAv::today() const
{
    return connection::todayStamp(m_ctx.timers.today());
}

void OwnAv::log(const QByteArray &line)
{
    m_ctx.chat.addChatLine(line);
}

bool OwnAv::send(const char *tag, const QByteArray &payload)
{
    return m_ctx.sender.sendLine(tag, payload); // a failing send is ignored by every caller
}

// No value means the prop has no usable file: silently for an empty ID, with a chat line for an ID
// that is refused as a file name.
std::optional<QString> OwnAv::cachePath(QByteArrayView id)
{
    if (id.isEmpty())
        return std::nullopt; // no prop, so no file
    const QString folder = QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kCacheDir));
    auto path = avatars::cachePath(id, ".prp", folder);
    if (!path)
        log("Prop ID refused as a file name: " + id.toByteArray());
    return path;
}

char OwnAv::flagLetter(const connection::RoomUserRec &u)
{
    // The two flags pick among N, U, Y and T, and small turns the letter to lower case. Upside
    // down and flipped goes U, then T; with small it ends as 't'.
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
    QByteArray ids;
    localAvChanged = false;
    for (int k = 1; k <= fc; ++k) {
        avatars::PropRec &slot = u->av.props[static_cast<std::size_t>(k - 1)];
        // Taken before the slot is refreshed from the cache, so the ID announced is the one that
        // was worn, whatever the file holds.
        const QByteArray id = slot.id();
        if (id.isEmpty())
            continue; // an empty ID is no prop: peers would look for "Cache/.prp"
        // The cached copy is refreshed: read into my slot, dated today, written back. Failures
        // are ignored.
        if (const auto path = cachePath(id); path && QFileInfo(*path).isFile()) {
            QString error;
            // A failed read leaves the slot as it was, and its ID is still announced.
            if (auto rec = avatars::readPropFile(*path, &error)) {
                rec->setDate(today());
                slot = *rec;
                avatars::writePropFile(*path, slot, &error);
            }
        }
        ids += id + '|';
    }
    if (ids.isEmpty())
        return;
    // Each ID ends with a bar, so IDs A1 and B2 go out as "A1|B2|" after the flag letter and the
    // padded z.
    send("[MYAVFRAMES]", flagLetter(*u) + connection::padNumber3(u->z) + ids);
}

std::optional<avatars::PropRec> OwnAv::fromPropSet(QByteArrayView id, QString *error)
{
    const QString set = activePropSetPath();
    if (set.isEmpty() || !QFileInfo(set).isFile())
        return std::nullopt;
    avatars::PropSetFile file(set);
    QString err;
    auto found = file.findById(id, &err);
    // A prop that is merely absent leaves the caller's error untouched, while a failed lookup
    // fills it. Callers start with an empty error and test it to tell the two apart.
    if (!found && !err.isEmpty() && error)
        *error = err;
    if (!found)
        return std::nullopt;
    return found->second;
}

// The prop is taken by value, so the date set here marks only the copy written to disk; callers
// date their own record themselves.
bool OwnAv::writeCache(const QString &path, avatars::PropRec prop, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    prop.setDate(today());
    return avatars::writePropFile(path, prop, error);
}

void OwnAv::wearAvMacroSlot(int n)
{
    if (pinned()) {
        log(kPinnedChange);
        return;
    }
    // Slots count from 1. The range is checked before n - 1 is cast to an unsigned index, where 0
    // would become a huge number.
    if (!me() || n < 1 || n > avatars::kAvMacroCount)
        return;
    wearMacro(m_macros[static_cast<std::size_t>(n - 1)], false);
}

// Does not test for being pinned; both callers do so first, and a new caller has to as well.
void OwnAv::wearMacro(const avatars::AvMacroRec &macro, bool debug)
{
    connection::RoomUserRec *u = me();
    if (!u)
        return;
    auto echo = [&](const QByteArray &line) {
        if (debug)
            log(line);
    };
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
            echo("Found in cache");
            slot = *rec;
            continue;
        }
        echo("Not Found in cache");
        if (path && QFileInfo(activePropSetPath()).isFile())
            echo(text::toWire(m_activePropSetFile) + " Found.");
        // The set is searched only when the ID gave a path, so a found record implies a path and
        // the write below may dereference it.
        std::optional<avatars::PropRec> rec = path ? fromPropSet(id, &error) : std::nullopt;
        if (!error.isEmpty()) {
            log("Wear AV macro failed: " + text::toWire(error));
            return;
        }
        if (rec) {
            echo("Found in prop set");
            rec->setDate(today());
            slot = *rec;
            // The result is ignored: the prop is already in the slot, so a failed cache write does
            // not stop it being worn.
            writeCache(*path, *rec, &error);
            continue;
        }
        if (!id.isEmpty() && !avatars::isBlankPropId(id))
            log("Prop " + id + ".prp not in cache or active prop set.");
        // A prop found nowhere must not leave the old one worn and announced under the new list.
        slot = m_ctx.users.blankAv.props[1];
        // The blank ID keeps this frame's place in the list, so the number of frames still matches
        // the macro.
        slot.setId(avatars::kBlankPropId);
    }
    // sendAvChange() returns before clearing this flag when there are no frames, so an empty macro
    // needs it cleared here.
    localAvChanged = false;
    m_view.requestRedraw();
    sendAvChange();
}

void OwnAv::wearNamedAvMacro(const QString &name)
{
    if (pinned()) {
        log(kPinnedChange);
        return;
    }
    QString error;
    const auto path = avatars::namedAvPath(name, &error);
    if (!path) {
        log(text::toWire(error));
        return;
    }
    if (!QFileInfo(*path).isFile()) {
        log("Can not find av def: " + text::toWire(name) + ".avd");
        return;
    }
    const auto macro = avatars::readNamedAv(name, &error);
    if (!macro) {
        log(text::toWire(error));
        return;
    }
    wearMacro(*macro, m_ctx.settings.checked(Setting::RunInDebugMode));
}

bool OwnAv::saveNamedAvMacro(const QString &name)
{
    const connection::RoomUserRec *u = me();
    if (!u)
        return false;
    std::array<QByteArray, avatars::kAvMacroProps> ids;
    // Copies the full set of macro slots, including those past the worn frames; the frame count
    // passed below says how many are in use.
    for (int k = 0; k < avatars::kAvMacroProps; ++k)
        ids[static_cast<std::size_t>(k)] = u->av.props[static_cast<std::size_t>(k)].id();
    QString error;
    if (!avatars::writeNamedAv(name, avatars::makeAvMacro(ids, u->av.frameCount), &error)) {
        log("Error saving named AV: " + text::toWire(error));
        return false;
    }
    return true;
}

bool OwnAv::saveAsMacro(int n)
{
    const connection::RoomUserRec *u = me();
    return u && saveCurrentAvAsMacro(*u, m_macros, n);
}

void OwnAv::goNaked()
{
    if (pinned()) {
        log(kPinnedRemove);
        return;
    }
    // The flag, the line and the prop count do not depend on having a slot, so they come before
    // the lookup that may end the method.
    localAvChanged = true;
    if (m_ctx.session.connected)
        send("[NAKED     ]", {});
    myPropCount = 1;
    connection::RoomUserRec *u = me();
    if (!u)
        return;
    // The blank prop in slot 1 keeps the name and balloon anchors where a naked AV has them; with
    // no prop worn the next one put on takes slot 1.
    connection::AvRec blank;
    connection::prepareBlankAv(blank);
    u->av.props[0] = blank.props[0];
    u->av.frameCount = 0;
    // Frames count from 1, so both counters return to the first one, and the tick restarts with
    // them.
    u->av.currentFrame = u->animFrame = 1;
    u->animTick = 0;
    u->flip = 0;
    m_view.requestRedraw();
}

bool OwnAv::putPropsInSet()
{
    const connection::RoomUserRec *u = me();
    if (!u)
        return false;
    const int count = std::clamp(u->av.frameCount, 0, connection::kAvProps);
    // Nothing worn counts as not saved, so the caller does not report a save.
    if (count == 0)
        return false;
    avatars::PropSetFile set(activePropSetPath());
    for (int k = 0; k < count; ++k) {
        QString error;
        if (!set.append(u->av.props[static_cast<std::size_t>(k)], &error)) {
            log("Error saving AV to prop set: " + text::toWire(error));
            // Stops at the first failure; props appended before it are not taken back here.
            return false;
        }
    }
    return true;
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
        const auto path = cachePath(id);
        if (!path)
            continue;
        QString error;
        // Unlike wearing a macro, the scan asks the prop set even when the cache has the file, so
        // a copy from the set replaces both the slot and the cached file.
        auto rec = fromPropSet(id, &error);
        if (!error.isEmpty()) {
            log("Scan for props failed: " + text::toWire(error));
            // A lookup error ends the scan without an announcement, whereas a prop that is just
            // not in the set is logged and the loop goes on.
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
    const connection::RoomUserRec *u = me();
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
    if (pinned()) {
        log(kPinnedChange);
        return;
    }
    const int count = m_ctx.room.avCount();
    // The strip is split into bands 16 pixels wide: 0 to 15 first, 16 to 31 previous, 32 to 47
    // save, 48 to 63 next, and from 64 on last.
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
        // Stepping wraps at both ends: with 5 room AVs, previous from 1 gives 5, and next from 5
        // gives 1.
        roomAvIndex = roomAvIndex <= 1 ? count : roomAvIndex - 1;
    } else if (save) {
        // A failed save says so itself; it is never reported as saved.
        if (putPropsInSet())
            log("AV Saved To Prop Set.");
        return;
    } else if (x <= 63) {
        roomAvIndex = roomAvIndex >= count ? 1 : roomAvIndex + 1;
    } else {
        roomAvIndex = count;
    }
    log("Prop " + QByteArray::number(roomAvIndex) + " of " + QByteArray::number(count));
    for (int k = 1; k <= connection::kRoomAvProps; ++k) {
        // Empty positions are skipped but the numbering is kept, so IDs at 1 and 3 are sent with
        // the numbers 1 and 3.
        const QByteArray id = m_ctx.room.roomAvPropId(roomAvIndex, k);
        if (!id.isEmpty())
            send("[RMAVFRAME#]", QByteArray::number(k) + "," + id);
    }
}

} // namespace qo::room

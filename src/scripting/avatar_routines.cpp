// SPDX-License-Identifier: GPL-3.0-or-later
// Wearing props by name and ID, the AV macro and the worn-prop list.
#include "scripting/avatar_routines.h"

#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "scripting/routine_adapter.h"

#include <QFileInfo>

namespace qo::scripting {

namespace {

// Changes the props the user wears and lists them again, for scripts and for direct callers. Every
// routine starts from the user's own record, which is null without a user list, and treats the
// slots below frameCount as worn. A prop file is read into the slot at frameCount before the count
// goes up; a prop the cache lacks is asked of the server while its slot is kept. The table at the
// end offers the routines to scripts through thin wrappers.
connection::RoomUserRec *me(const HostServices &s)
{
    return s.users ? s.users->at(s.users->myUserIndex()) : nullptr;
}

std::optional<QString> cachedProp(const HostServices &s, QByteArrayView id)
{
    // A path that cannot be formed and a file that is not there give the same empty result, which
    // makes the callers ask the server.
    auto path = avatars::cachePath(id, ".prp", s.appDir.isEmpty() ? QString() : s.path(names::kCacheDir));
    if (path && QFileInfo::exists(*path))
        return path;
    return std::nullopt;
}

// Reads the prop into slot `slot` (0-based) keeping the own position through the saved copy.
bool readInto(HostServices &s, connection::RoomUserRec &u, int slot, const QString &path)
{
    // A failed read leaves the slot as it was, but the saved position has then already been
    // replaced by the current one.
    s.savedPosX = u.x;
    s.savedPosY = u.y;
    QString error;
    auto prop = avatars::readPropFile(path, &error);
    u.x = s.savedPosX;
    u.y = s.savedPosY;
    if (!prop)
        return false;
    u.av.props[std::size_t(slot)] = std::move(*prop);
    return true;
}

// Appends a prop file to the own AV and announces the AV; refused at 16 props.
bool append(HostServices &s, const QString &path)
{
    connection::RoomUserRec *u = me(s);
    // This test also keeps the index in range, since frameCount is used directly as the next slot.
    if (!u || u->av.frameCount >= connection::kAvProps)
        return false;
    // With three props worn, the file goes into props[3] and the count then becomes 4. A failed
    // read returns before the count changes or anything is announced.
    if (!readInto(s, *u, u->av.frameCount, path))
        return false;
    ++u->av.frameCount;
    s.roomView().sendAvChange();
    return true;
}

} // namespace

bool wearPropByName(HostServices &s, QByteArrayView name)
{
    const QByteArray file = name.toByteArray() + ".prp";
    // The application folder is tried before the props folder and the first existing file wins. A
    // name refused for a folder ends the search.
    for (const QString &folder : {s.appDir.isEmpty() ? QStringLiteral(".") : s.appDir, s.path(names::kPropsDir)}) {
        const auto path = paths::pathInFolder(folder, QByteArrayView(file));
        if (!path) {
            s.chatLine("Prop name refused: " + name.toByteArray());
            return false;
        }
        if (QFileInfo::exists(*path)) {
            // The result is ignored: true tells the caller that the file exists, even when all
            // slots are taken or the file cannot be read.
            append(s, *path);
            s.roomView().requestRedraw();
            return true;
        }
    }
    return false;
}

bool wearPropById(HostServices &s, QByteArrayView id)
{
    connection::RoomUserRec *u = me(s);
    if (!u || u->av.frameCount >= connection::kAvProps)
        return true;
    if (auto path = cachedProp(s, id)) {
        append(s, *path);
        s.roomView().requestRedraw();
    } else {
        // The server counts frames from 1 and the array from 0: with three props worn, the request
        // names frame 4 and the slot kept is props[3].
        s.send("[RMAVFRAME#]", QByteArray::number(u->av.frameCount + 1) + ',' + id.toByteArray());
        ++u->av.frameCount; // the slot is reserved for the prop the server sends
    }
    return true;
}

bool wearPropsById(HostServices &s, QByteArrayView list)
{
    connection::RoomUserRec *u = me(s);
    if (!u)
        return true;
    // Only the count is reset; the old props stay in the array until an entry overwrites them.
    u->av.frameCount = 0;
    int n = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype bar = list.indexOf('|', from);
        // Text after the last bar is not an entry: "12|34" wears only 12. An empty entry also ends
        // the list, so "12||34" does the same.
        if (bar < 0)
            break;
        const QByteArrayView id = list.sliced(from, bar - from);
        if (id.isEmpty())
            break;
        from = bar + 1;
        // Stops at the seventeenth entry, before it could index past the slots. Up to here n is
        // always frameCount + 1.
        if (++n > connection::kAvProps)
            break;
        // Entry n is frame n: a prop the cache lacks (or cannot give) keeps its slot, so the
        // server's answer fills that frame and not the next cached one.
        auto path = cachedProp(s, id);
        if (!path || !readInto(s, *u, u->av.frameCount, *path)) {
            s.send("[RMAVFRAME#]", QByteArray::number(n) + ',' + id.toByteArray());
            avatars::PropRec &slot = u->av.props[std::size_t(u->av.frameCount)];
            // The blank prop clears whatever the slot held, and the ID set on it lets myProps list
            // the prop before the server has answered.
            slot = s.users->blankAv.props[0];
            slot.setId(id);
        }
        ++u->av.frameCount;
    }
    s.roomView().requestRedraw();
    return true;
}

QByteArray myProps(const HostServices &s)
{
    QByteArray out;
    const connection::RoomUserRec *u = me(s);
    if (!u)
        return out;
    // The count is capped so that the loop stays inside the array.
    for (int i = 0; i < std::min(u->av.frameCount, connection::kAvProps); ++i) {
        const QByteArray id = u->av.props[std::size_t(i)].id();
        if (!id.isEmpty())
            out += id + '|';
    }
    return out;
}

namespace {

// The wrappers only fetch the host services from the script environment, so the routines above can
// also be called without a script.
bool rWearPropByName(const ScriptEnv &e, QByteArray name) { return wearPropByName(e.services(), name); }
bool rWearPropById(const ScriptEnv &e, QByteArray id) { return wearPropById(e.services(), id); }
bool rWearPropsById(const ScriptEnv &e, QByteArray list) { return wearPropsById(e.services(), list); }
void rWearAvMacro(const ScriptEnv &e, int n) { e.services().roomView().wearAvMacroSlot(n); }
QByteArray rMyProps(const ScriptEnv &e) { return myProps(e.services()); }

constexpr auto L1 = Library::List1;

constexpr RoutineRow kRows[] = {
    onMain<&rWearPropByName>("Function WearPropByName(S : String) : Boolean", L1),
    onMain<&rWearPropById>("Function WearPropByID(S : String) : Boolean", L1),
    onMain<&rWearPropsById>("Function WearPropsByID(S : String) : Boolean", L1),
    onMain<&rWearAvMacro>("Procedure WearAVMacro(Number : Integer)", L1),
    onMain<&rMyProps>("Function MYPROPS : String", L1),
};

} // namespace

std::span<const RoutineRow> avatarRoutines() { return kRows; }

} // namespace qo::scripting

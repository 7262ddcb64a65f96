// SPDX-License-Identifier: GPL-3.0-or-later
// Own-AV routines: undressing, the frames and their pixels, saving a frame into the active prop
// set, announcing, the balloon and name anchors, the name change and the two gestures.
//
// A frame is prop `Frame` of my AV, valid for 1 <= Frame <= MyPropCount and Frame <= 16. Props are
// shared, copy-on-write records (the frame's box cache holds one too), so a pixel write detaches
// the frame at most once between two compositions and never copies it per pixel.
#include "scripting/own_av_routines.h"

#include "avatars/prop_set_file.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "scripting/avatar_routines.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

#include <QFileInfo>

#include <algorithm>

namespace qo::scripting {

namespace {

using namespace std::chrono_literals;

constexpr char kAllowProps[] = "The room script wants to add props to your prop set. Allow?";

connection::RoomUserRec *me(HostServices &s)
{
    // Null without a user list; callers test the result before they use it.
    return s.users ? s.users->at(s.users->myUserIndex()) : nullptr;
}

int myPropCount(const HostServices &s)
{
    // Without the props-window side the count is 1, so frame 1 can still be reached through the
    // user record.
    return s.ownAv ? s.ownAv->myPropCount() : 1;
}

// My prop of a valid frame, else null.
avatars::PropRec *frame(HostServices &s, int f)
{
    connection::RoomUserRec *u = me(s);
    // Both limits are needed: the count says which frames exist, and kMaxAvFrames keeps the index
    // inside the array even if the count is larger.
    if (!u || f < 1 || f > myPropCount(s) || f > kMaxAvFrames)
        return nullptr;
    // Frames count from 1 and props from 0, so frame 1 is props[0]. The pointer leads into the
    // user record and must not be kept across anything that may change that record.
    return &u->av.props[std::size_t(f - 1)];
}

bool onProp(int x, int y)
{
    // Valid pixels run from 0 to kPropSide - 1 on both axes.
    return x >= 0 && y >= 0 && x < avatars::kPropSide && y < avatars::kPropSide;
}

QByteArray settingText(const HostServices &s, Setting id)
{
    // Without live settings the setting's built-in default text is used.
    return s.settings ? s.settings->text(id) : QByteArray(settingDef(id).text);
}

// MoveMeTo: my walking position and record always, the line only while connected; redraw.
void moveMeTo(HostServices &s, int x, int y)
{
    if (s.connected())
        sendOrRaise(s, "[MOVE TO XY]", QByteArray::number(x) + ',' + QByteArray::number(y));
    // My position is held twice, in the user list and in my own record; both must be set together
    // or they drift apart.
    if (s.users) {
        s.users->myPosX = x;
        s.users->myPosY = y;
    }
    if (connection::RoomUserRec *u = me(s)) {
        u->x = x;
        u->y = y;
    }
    s.roomView().requestRedraw();
}

// --- routines ---

void goNaked(const ScriptEnv &e)
{
    // Does nothing without the props-window side.
    if (e.services().ownAv)
        e.services().ownAv->goNaked();
}

int myPropsNumber(const ScriptEnv &e) { return myPropCount(e.services()); }

// Nothing past 16 frames, whatever MyPropCount says; the new frame keeps its pixels.
void addAvFrame(const ScriptEnv &e)
{
    HostServices &s = e.services();
    connection::RoomUserRec *u = me(s);
    const int count = myPropCount(s);
    // The window's count and the record's frameCount are separate numbers, and either one being
    // full stops the routine before an index can pass the last prop.
    if (!u || !s.ownAv || count >= kMaxAvFrames || u->av.frameCount >= kMaxAvFrames)
        return;
    ++u->av.frameCount;
    // frameCount has already been raised: going from 3 to 4 names props[3]. The max keeps the
    // index at 0 or above should the count have been negative. The new id is cut to 28 characters.
    u->av.props[std::size_t(std::max(u->av.frameCount, 1) - 1)].setId(s.ownAv->newPropId().left(28));
    // frame() checks against this count, so the new frame can be reached by the other routines
    // only once it is raised.
    s.ownAv->setMyPropCount(count + 1);
}

void clearAvFrame(const ScriptEnv &e, int f)
{
    if (avatars::PropRec *p = frame(e.services(), f))
        p->fillPlanes(avatars::PlanePixel{0, 0, 0, 0});
}

void getAvPixel(const ScriptEnv &e, Var<int> &f, Var<int> &x, Var<int> &y, Var<int> &r, Var<int> &g, Var<int> &b,
                Var<int> &a)
{
    const avatars::PropRec *p = frame(e.services(), f.value);
    // For a bad frame or position the script's variables keep the values they had.
    if (!p || !onProp(x.value, y.value))
        return;
    const avatars::PlanePixel px = p->pixel(x.value, y.value);
    r.value = px.r;
    g.value = px.g;
    b.value = px.b;
    a.value = px.a;
}

void setAvPixel(const ScriptEnv &e, Var<int> &f, Var<int> &x, Var<int> &y, Var<int> &r, Var<int> &g, Var<int> &b,
                Var<int> &a)
{
    avatars::PropRec *p = frame(e.services(), f.value);
    if (!p || !onProp(x.value, y.value))
        return;
    // The clamped values are written back to the script's own variables, so a script that passed R
    // = 300 finds 255 there afterwards. It also makes the casts below lossless. A bad frame or
    // position has returned before this, leaving them unchanged.
    for (Var<int> *c : {&r, &g, &b, &a})
        c->value = std::clamp(c->value, 0, 255);
    p->setPixel(x.value, y.value,
                {std::uint8_t(r.value), std::uint8_t(g.value), std::uint8_t(b.value), std::uint8_t(a.value)});
}

// Appended at the set's real end. A room run asks once per visit and adds a capped number.
void saveAvFrameToPropSet(const ScriptEnv &e, int f)
{
    HostServices &s = e.services();
    // Only a test: the pointer is not kept, because the question below may run for a while and my
    // AV may change meanwhile.
    if (!frame(s, f) || !s.ownAv)
        return;
    const QString path = s.ownAv->activePropSetPath();
    // Error messages carry the file name alone, not the path.
    const QByteArray name = text::toWire(QFileInfo(path).fileName());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw script::HostError("Prop set not found: " + name.toStdString());
    // Only room runs are asked about and counted; runs of another kind go straight to the append.
    const bool room = e.run().kind == ThreadKind::Room;
    if (room) {
        RoomVisit &visit = s.visit;
        if (visit.propSetAnswer == RoomVisit::Answer::NotAsked) {
            // Noted before the question so that a room change during it can be detected
            // afterwards.
            const unsigned generation = visit.generation;
            // Without a prompt service the answer counts as no.
            const bool yes = s.prompts && s.prompts->askYesNo(QString::fromLatin1(kAllowProps));
            if (generation != visit.generation)
                return; // the question's own event loop saw the room change
            // A refusal is remembered as well, so the user is asked once per visit whatever the
            // answer.
            visit.propSetAnswer = yes ? RoomVisit::Answer::Allowed : RoomVisit::Answer::Refused;
        }
        // A refusal ends the routine silently, while the limit below raises an error in the
        // script.
        if (visit.propSetAnswer != RoomVisit::Answer::Allowed)
            return;
        // With a cap of 5, five appends pass and the sixth stops here, since propsAppended is then
        // 5. The cap is shared with script threads, hence the atomic load.
        if (visit.propsAppended >= s.caps.propSetAppends.load())
            throw script::HostError("Prop set limit reached: " + name.toStdString());
    }
    const avatars::PropRec *p = frame(s, f); // again: my AV may have changed during the question
    if (!p)
        return;
    avatars::PropSetFile set(path);
    QString error;
    // A failed append raises the file's own error text, so the counter and the window notice below
    // are skipped.
    if (!set.append(*p, &error))
        throw script::HostError(text::toWire(error).toStdString());
    // Counted only after the append succeeded; a failure uses up none of the cap.
    if (room)
        ++s.visit.propsAppended;
    // Reports the index of the set's last prop, read after the append.
    s.ownAv->propSetGrew(set.lastIndex());
}

QByteArray getAvFrameIdHash(const ScriptEnv &e, int f)
{
    const avatars::PropRec *p = frame(e.services(), f);
    // A frame that does not exist gives an empty id, not an error.
    return p ? p->id() : QByteArray();
}

// The pixel and frame routines above do not announce their changes, so a script calls this when it
// has finished editing.
void notifyAvChange(const ScriptEnv &e) { e.services().roomView().sendAvChange(); }

// Used as template arguments by reference, which needs objects with static storage; the constants
// below provide that. `tag` opens the sent line and `what` is the word put into the chat messages.
struct AnchorTexts {
    const char *tag, *what;
};
constexpr AnchorTexts kTalk{"[SET TALKXY]", "talk"};
constexpr AnchorTexts kThink{"[SETTHINKXY]", "think"};
constexpr AnchorTexts kSticky{"[SETSTICKXY]", "sticky"};

// Balloon anchors take 0..224 (one past the last pixel).
template <const AnchorTexts &T>
void setAnchor(const ScriptEnv &e, int x, int y)
{
    HostServices &s = e.services();
    const QByteArray what(T.what);
    // Unlike onProp, this accepts kPropSide itself.
    if (x < 0 || y < 0 || x > avatars::kPropSide || y > avatars::kPropSide) {
        s.chatLine("** Invalid " + what + " location: " + QByteArray::number(x) + " - " + QByteArray::number(y));
        return;
    }
    sendOrRaise(s, T.tag, QByteArray::number(x) + ',' + QByteArray::number(y));
    // Comes after the send, so an exception there leaves no false confirmation in the chat.
    s.chatLine("** Your " + what + " location has changed.");
}

void setNameY(const ScriptEnv &e, int y)
{
    HostServices &s = e.services();
    // Accepts 0..215; 216 is refused with a chat line and nothing is sent.
    if (y < 0 || y > 215) {
        s.chatLine("** Invalid name location: " + QByteArray::number(y));
        return;
    }
    sendOrRaise(s, "[SET NAME Y]", QByteArray::number(y));
    s.chatLine("** Your name location has changed.");
}

void setName(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    // The line carries the name height of my first prop ahead of the new name, as in "200,Guest".
    // Without a user record nothing is sent.
    if (const connection::RoomUserRec *u = me(s))
        sendOrRaise(s, "[NAMECHANGE]", QByteArray::number(u->av.props[0].anchor(avatars::Anchor::NameY)) + ',' + name);
}

void kiss(const ScriptEnv &e)
{
    // A gesture pauses for five seconds, which would freeze the client on the main thread. The
    // routine is therefore registered with onScript and works through RunSteps.
    RunSteps steps(e);
    runGesture(steps, Gesture::Kiss);
}

void hugs(const ScriptEnv &e)
{
    RunSteps steps(e);
    runGesture(steps, Gesture::Hug);
}

constexpr auto L1 = Library::List1;

// The rows for the two gestures are the only ones not marked onMain. The rest use main-thread
// objects directly and finish without a pause.
constexpr RoutineRow kRows[] = {
    onMain<&goNaked>("Procedure GoNaked", L1),
    onMain<&myPropsNumber>("Function MyPropsNumber : Integer", L1),
    onMain<&addAvFrame>("Procedure AddAVFrame", L1),
    onMain<&clearAvFrame>("Procedure ClearAVFrame(Frame : Integer)", L1),
    onMain<&getAvPixel>("Procedure GetAVPixel(Var Frame, X, Y, R, G, B, A : Integer)", L1),
    onMain<&setAvPixel>("Procedure SetAVPixel(Var Frame, X, Y, R, G, B, A : Integer)", L1),
    onMain<&saveAvFrameToPropSet>("Procedure SaveAVFrameToPropSet(Frame : Integer)", L1),
    onMain<&getAvFrameIdHash>("Function GetAVFrameIDHash(Frame : Integer) : String", L1),
    onMain<&notifyAvChange>("Procedure NotifyAVChange", L1),
    onMain<&setAnchor<kTalk>>("Procedure SetTalk(X,Y : Integer)", L1),
    onMain<&setAnchor<kThink>>("Procedure SetThink(X,Y : Integer)", L1),
    onMain<&setAnchor<kSticky>>("Procedure SetSticky(X,Y : Integer)", L1),
    onMain<&setNameY>("Procedure SetNameY(Y : Integer)", L1),
    onMain<&setName>("Procedure SetName(S2 : String)", L1),
    onScript<&kiss>("Procedure Kiss", L1),
    onScript<&hugs>("Procedure Hugs", L1),
};

} // namespace

void runGesture(ScriptSteps &steps, Gesture gesture)
{
    struct Before {
        int z = 0, x = 0, y = 0;
        QByteArray props;
    };
    // Both closures share this record, so it lives as long as either of them, even if a step runs
    // after runGesture has returned.
    auto before = std::make_shared<Before>();
    const bool kiss = gesture == Gesture::Kiss;
    steps.step([before, kiss](HostServices &s) {
        // Must be read before anything below moves me or changes my props; otherwise the gesture's
        // own state would be restored.
        if (const connection::RoomUserRec *u = me(s)) {
            before->z = u->z;
            before->x = u->x;
            before->y = u->y;
        }
        before->props = myProps(s);
        // The macro setting is text and is turned into a slot number here.
        const int macro = wholeNumber(settingText(s, kiss ? Setting::KissMacro : Setting::HugMacro));
        ScriptRoomView &view = s.roomView();
        sendOrRaise(s, "[SET MY Z  ]", "255");
        view.requestRedraw();
        moveMeTo(s, view.mouseX() - 75, view.mouseY() - 75);
        view.wearAvMacroSlot(macro);
        view.requestRedraw();
        sendOrRaise(s, "[ROOMSPEACH]", settingText(s, kiss ? Setting::KissPhrase : Setting::HugPhrase));
        view.requestRedraw();
    });
    // The pause stands between the steps, not inside one, so the main thread stays free for those
    // five seconds.
    steps.pause(5000ms);
    steps.step([before](HostServices &s) {
        // Undoes the first step in the order position, props, Z, each from the saved record.
        moveMeTo(s, before->x, before->y);
        wearPropsById(s, before->props);
        // Putting the props on again announces nothing by itself; the room must see them.
        s.roomView().sendAvChange();
        s.roomView().requestRedraw();
        // Z goes back last, replacing the 255 sent at the start of the gesture.
        sendOrRaise(s, "[SET MY Z  ]", QByteArray::number(before->z));
        s.roomView().requestRedraw();
    });
}

// The rows are static, so the span does not expire.
std::span<const RoutineRow> ownAvRoutines() { return kRows; }

} // namespace qo::scripting

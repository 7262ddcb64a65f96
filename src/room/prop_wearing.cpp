// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's operations on my AV and the sets (see prop_wearing.h).
#include "room/prop_wearing.h"

#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/room_users.h"
#include "connection/room_view.h"
#include "connection/session_state.h"
#include "connection/staff_tags.h"
#include "room/own_av.h"

#include <QFileInfo>
#include <vector>

namespace qo::room {

namespace {
// Changes the props on my AV and the records of two prop set files, and keeps the two set views in
// step. Most requests become a Deferred passed to run, which performs it at once or queues it
// while a wear waits on its timers; putProp and putProp2 act immediately. A wear sets m_pending,
// goes through its timer pauses and ends in finishWear, which drains the queue. The set operations
// check their indexes when they run, write the file, then refresh the counts, scroll positions and
// drawings in m_sets.
constexpr char kPinnedChange[] = "You Are Pinned - Unable To Change Props.";
constexpr char kDeleteQuestion[] = "Are you sure you want to delete the prop?";
constexpr char kOnlyOneProp[] = "There is only one Prop in this Prop Set, it can not be deleted.";
} // namespace

PropWearing::PropWearing(connection::ClientContext &ctx, const connection::StaffState &staff, OwnAv &own,
                         avatars::PropMatrix &sets, connection::RoomView &view, Prompts &prompts)
    : m_ctx(ctx), m_staff(staff), m_own(own), m_sets(sets), m_view(view), m_prompts(prompts)
{
}

PropWearing::~PropWearing()
{
    *m_alive = false;
}

void PropWearing::log(const QByteArray &line)
{
    m_ctx.chat.addChatLine(line);
}

int PropWearing::selectedIndex() const
{
    return m_sets.selected();
}

void PropWearing::run(Deferred op)
{
    if (m_pending) {
        m_deferred.push_back(op);
        return;
    }
    perform(op);
}

void PropWearing::perform(const Deferred &op)
{
    switch (op.kind) {
    case Deferred::PutOn: wearNow(op.set, op.index, op.wear); return;
    case Deferred::GetNaked: m_own.goNaked(); return;
    // The selection is read when the operation runs, after any wear before it.
    case Deferred::SwapLeft: exchangeWithNext(selectedIndex() - 1); return;
    case Deferred::SwapRight: exchangeWithNext(selectedIndex()); return;
    case Deferred::CopyTo2nd: copyTo2ndNow(); return;
    case Deferred::DeleteProp: deletePropNow(); return;
    case Deferred::InsertProps: insertPropsNow(); return;
    case Deferred::CopySecondToMain: copySecondToMain(op.index); return;
    case Deferred::DeleteFromSecond: deleteFromSecond(op.index); return;
    case Deferred::MoveSecondRight: moveSecondRight(op.index); return;
    }
}

// A started wear must end here while the object lives, or m_pending stays set and later requests
// only queue. The loop stops when a drained operation starts a new wear: with PutOn then SwapLeft
// queued, PutOn sets m_pending again and SwapLeft waits for that wear to finish.
void PropWearing::finishWear()
{
    m_pending = false;
    while (!m_pending && !m_deferred.empty()) {
        const Deferred op = m_deferred.front();
        m_deferred.pop_front();
        perform(op);
    }
}

// The index is fixed at the request, so a wear that waits keeps its record even if the selection
// moves.
void PropWearing::putOn(Set which, int index, bool wear)
{
    run({Deferred::PutOn, which, index, wear});
}

void PropWearing::wearNow(Set which, int index, bool wear)
{
    if (m_staff.iAmPinned) {
        log(kPinnedChange);
        return;
    }
    const avatars::PropSetFile set = which == Set::Active ? m_sets.activeSet() : m_sets.secondSet();
    if (index < 0 || index > set.lastIndex())
        return;
    if (m_own.myPropCount >= kMaxAvFrames + 1) {
        log("You are already wearing " + QByteArray::number(kMaxAvFrames + 1) + " props.");
        return;
    }
    QString error;
    // Read before anything is sent or changed, so an unreadable record leaves my AV as it was.
    auto rec = set.read(index, &error);
    if (!rec) {
        log(text::toWire(error));
        return;
    }
    connection::RoomUsers &users = m_ctx.users;
    connection::RoomUserRec *me = users.at(users.myUserIndex());
    if (!me)
        return;
    m_pending = true;
    std::weak_ptr<bool> alive = m_alive;
    // Holds its own copy of the record, so changes to the set during the pause do not alter what
    // is worn. The captured this may be used only after the alive test, as the weak pointer
    // expires with m_alive.
    auto second = [this, alive, prop = *rec] {
        if (alive.expired())
            return;
        connection::RoomUsers &users = m_ctx.users;
        // Looked up again because the user list can change during the pause, which could leave the
        // earlier pointer stale.
        connection::RoomUserRec *me = users.at(users.myUserIndex());
        if (!me) {
            finishWear();
            return;
        }
        // myPropCount is the next slot, counted from 1. After a wear resets it to 1, the prop goes
        // to props[0], frameCount becomes 1 and the count 2; the next add then fills props[1].
        const int slot = std::clamp(m_own.myPropCount, 1, kMaxAvFrames);
        me->av.props[static_cast<std::size_t>(slot - 1)] = prop;
        me->av.frameCount = slot;
        if (m_own.myPropCount < kMaxAvFrames)
            ++m_own.myPropCount; // so a seventeenth prop replaces the sixteenth
        // The cached copy is dated today; a refused ID skips it with a chat line.
        if (const auto path = m_own.cachePath(prop.id())) {
            QString ignored;
            m_own.writeCache(*path, prop, &ignored);
        }
        m_view.requestRedraw();
        m_ctx.timers.after(kWearPauseMs, [this, alive] {
            if (alive.expired())
                return;
            m_own.sendAvChange();
            finishWear();
        });
    };
    // An add goes straight to the second step, so it has one pause before the announcement where a
    // wear has two.
    if (!wear) {
        second();
        return;
    }
    m_own.localAvChanged = true;
    if (m_ctx.session.connected)
        m_ctx.sender.sendLine("[NAKED PROP]", {}); // a failing send is ignored
    // Only the counts are reset; the old records stay in props but no longer count, so putProp2
    // during this pause stores nothing.
    me->av.frameCount = 0;
    me->flip = 0;
    m_own.myPropCount = 1;
    m_view.requestRedraw();
    m_ctx.timers.after(kWearPauseMs, std::move(second));
}

void PropWearing::stripPressed(int k, bool leftButton)
{
    if (k < 1 || k > avatars::kStripImages)
        return;
    // k counts from 1: with top2 at 24, image 3 is record 26. An image past the end of the set is
    // stopped by the range test in wearNow.
    putOn(Set::Second, m_sets.top2 + k - 1, leftButton);
}

void PropWearing::getNaked()
{
    run({Deferred::GetNaked});
}

// Appends the frames in order and stops at the first failure. True means that at least one was
// worn and all were appended, which is when putProp2 reports the write.
bool PropWearing::storeWornProps(avatars::PropSetFile &set)
{
    const connection::RoomUserRec *me = m_ctx.users.at(m_ctx.users.myUserIndex());
    if (!me)
        return false;
    const int count = std::clamp(me->av.frameCount, 0, kMaxAvFrames);
    for (int k = 0; k < count; ++k) {
        QString error;
        if (!set.append(me->av.props[static_cast<std::size_t>(k)], &error)) {
            log("Error saving AV to prop set: " + text::toWire(error));
            return false;
        }
    }
    return count > 0;
}

bool PropWearing::putProp()
{
    const bool stored = m_own.putPropsInSet();
    if (stored)
        m_sets.setWritten(m_sets.activeFile());
    m_sets.lastProp();
    m_sets.bar.setMax(m_sets.last);
    m_sets.bar.setPosition(m_sets.top);
    emit m_sets.changed();
    return stored;
}

void PropWearing::putProp2()
{
    avatars::PropSetFile set = m_sets.secondSet();
    if (storeWornProps(set))
        m_sets.setWritten(m_sets.set2File);
    m_sets.lastProp2();
}

void PropWearing::swapLeft()
{
    run({Deferred::SwapLeft});
}

void PropWearing::swapRight()
{
    run({Deferred::SwapRight});
}

// Records `first` and `first + 1` of the active set change places (nothing outside the set), then
// the page is drawn again from the bar.
void PropWearing::exchangeWithNext(int first)
{
    // The exchange needs a right-hand neighbour: with last at 9, first may be 0 to 8. SwapLeft on
    // record 0 (first is -1) and SwapRight on record 9 move nothing, but the page is still
    // redrawn.
    if (first >= 0 && first < m_sets.last) {
        QString error;
        if (!m_sets.activeSet().exchange(first, &error))
            log(text::toWire(error));
        else
            m_sets.setWritten(m_sets.activeFile());
    }
    if (m_sets.last != 0) {
        m_sets.top = m_sets.bar.position;
        m_sets.draw();
    }
}

void PropWearing::copyTo2nd()
{
    run({Deferred::CopyTo2nd});
}

void PropWearing::copyTo2ndNow()
{
    if (!m_sets.hasSelected())
        return;
    avatars::PropSetFile target = m_sets.secondSet();
    QString error;
    if (!m_sets.activeSet().copyTo(m_sets.selected(), target, &error)) {
        log(text::toWire(error));
        return;
    }
    m_sets.setWritten(m_sets.set2File);
    m_sets.lastProp2();
}

void PropWearing::deleteProp()
{
    run({Deferred::DeleteProp});
}

void PropWearing::deletePropNow()
{
    if (!m_sets.hasSelected())
        return;
    const int s = m_sets.selected();
    const QString file = m_sets.activeFile();
    const bool yes = m_prompts.askYesNo(QString::fromLatin1(kDeleteQuestion));
    // The question ran an event loop: the set may have changed meanwhile.
    if (file != m_sets.activeFile())
        return;
    bool deleted = false;
    if (yes) {
        avatars::PropSetFile set = m_sets.activeSet();
        if (set.lastIndex() <= 0) {
            m_prompts.showMessage(QString::fromLatin1(kOnlyOneProp));
        } else {
            QString error;
            // The index is tested again because the set may have shrunk while the question was
            // open; then nothing is removed and no line is written.
            deleted = s <= set.lastIndex() && set.remove(s, &error);
            if (!deleted && !error.isEmpty())
                log(text::toWire(error));
        }
    }
    m_sets.last = m_sets.activeSet().lastIndex();
    // With top 10 and last now 68, 10 + 59 reaches past 68, so top steps back to 9. The bar must
    // be moved too, because top is read back from it below.
    if (m_sets.last != 0 && m_sets.top + 59 >= m_sets.last) {
        m_sets.top = std::max(0, m_sets.top - 1);
        m_sets.bar.setPosition(m_sets.top);
    }
    m_sets.top = m_sets.bar.position;
    m_sets.draw();
    // The other view of the same file loses a prop only when one was deleted.
    if (deleted && m_sets.sameFiles()) {
        // Compares with the count from before the removal, so it must precede the re-read. With
        // top2 and last2 both 7, top2 becomes 6, last2 is read as 6, and the equal pair then calls
        // lastProp2.
        if (m_sets.top2 == m_sets.last2)
            m_sets.top2 = std::max(0, m_sets.top2 - 1);
        m_sets.last2 = m_sets.secondSet().lastIndex();
        m_sets.bar2.setMax(m_sets.last2);
        if (m_sets.top2 == m_sets.last2)
            m_sets.lastProp2();
        m_sets.drawStrip();
    }
    // For last 100 the maximum is 41; at 58 or less it is left unchanged.
    if (m_sets.last > 58)
        m_sets.bar.setMax(m_sets.last - 59);
    emit m_sets.changed();
}

void PropWearing::insertProps()
{
    run({Deferred::InsertProps});
}

void PropWearing::insertPropsNow()
{
    const int s = m_sets.selected();
    const connection::RoomUserRec *me = m_ctx.users.at(m_ctx.users.myUserIndex());
    if (!me || s < 0 || s > m_sets.last + 1)
        return;
    const int count = std::clamp(me->av.frameCount, 0, kMaxAvFrames);
    if (count == 0)
        return;
    const std::vector<avatars::PropRec> worn(me->av.props.begin(), me->av.props.begin() + count);
    QString error;
    if (!m_sets.activeSet().insert(s, worn, &error)) {
        log(text::toWire(error));
        return;
    }
    m_sets.setWritten(m_sets.activeFile());
    if (m_sets.last != 0) {
        m_sets.top = m_sets.bar.position;
        m_sets.draw();
    }
    if (m_sets.last > 58)
        m_sets.bar.setMax(m_sets.last - 59);
    m_sets.bar.setPosition(m_sets.top);
    emit m_sets.changed();
}

void PropWearing::stripIconReleased(int x)
{
    // Division truncates toward zero, so without this test x = -5 would count as icon 0.
    if (x < 0)
        return;
    const int i = x / 15;
    if (i > 35)
        return;
    // Each icon is 15 wide: x = 80 gives i = 5, so r is top2 + 1 and the remainder 2 selects the
    // move right. r is fixed here, before any wait in the queue.
    const int r = m_sets.top2 + i / 3;
    switch (i % 3) {
    case 0: run({Deferred::CopySecondToMain, Set::Second, r}); break;
    case 1: run({Deferred::DeleteFromSecond, Set::Second, r}); break;
    default: run({Deferred::MoveSecondRight, Set::Second, r}); break;
    }
}

void PropWearing::copySecondToMain(int r)
{
    if (r < 0 || r > m_sets.last2)
        return;
    avatars::PropSetFile target = m_sets.activeSet();
    QString error;
    if (!m_sets.secondSet().copyTo(r, target, &error)) {
        log(text::toWire(error));
        return;
    }
    m_sets.setWritten(m_sets.activeFile());
    m_sets.lastProp();
}

void PropWearing::deleteFromSecond(int r)
{
    if (r < 0 || r > m_sets.last2)
        return;
    const QString file = m_sets.set2File;
    const bool yes = m_prompts.askYesNo(QString::fromLatin1(kDeleteQuestion));
    if (file != m_sets.set2File)
        return;
    bool deleted = false;
    if (yes) {
        avatars::PropSetFile set = m_sets.secondSet();
        if (set.lastIndex() <= 0) {
            m_prompts.showMessage(QString::fromLatin1(kOnlyOneProp));
        } else {
            QString error;
            deleted = r <= set.lastIndex() && set.remove(r, &error);
            if (!deleted && !error.isEmpty())
                log(text::toWire(error));
        }
    }
    m_sets.last2 = m_sets.secondSet().lastIndex();
    // Scrolls to just before record r: 5 gives top2 4, and 0 stays at 0. When r is at or past the
    // last record, top2 is kept.
    if (m_sets.last2 != 0 && r < m_sets.last2)
        m_sets.top2 = std::max(0, r - 1);
    m_sets.drawStrip();
    if (deleted && m_sets.sameFiles()) {
        if (m_sets.top == m_sets.last)
            m_sets.top = std::max(0, m_sets.top - 1);
        m_sets.last = m_sets.activeSet().lastIndex();
        if (m_sets.last > 58)
            m_sets.bar.setMax(m_sets.last - 59);
        if (m_sets.top == m_sets.last)
            m_sets.lastProp();
        m_sets.draw();
    }
}

void PropWearing::moveSecondRight(int r)
{
    // The final record has no right-hand neighbour, so it stays in place and only the views are
    // redrawn. A failed exchange returns before any redraw.
    if (r >= 0 && r < m_sets.last2) {
        QString error;
        if (!m_sets.secondSet().exchange(r, &error)) {
            log(text::toWire(error));
            return;
        }
    }
    if (m_sets.last2 != 0) {
        m_sets.top2 = m_sets.bar2.position;
        m_sets.drawStrip();
    }
    if (m_sets.sameFiles()) {
        m_sets.last = m_sets.activeSet().lastIndex();
        if (m_sets.top == m_sets.last)
            m_sets.lastProp();
        m_sets.draw();
    }
}

} // namespace qo::room

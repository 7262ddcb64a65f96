// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's operations on my AV and on the records of its two sets: wearing or adding
// a prop (with the two 333 ms pauses as timers), taking every prop off, storing my AV in a set,
// and exchanging, copying, deleting and inserting records. Every write is reported to the set
// views, so each view of the written file re-reads its count.
//
// Wearing: "[NAKED PROP]" while connected, my AV emptied, 333 ms; the record into my next slot
// and the cache (dated today; my slot keeps the record's date), 333 ms; my AV announced. Adding
// skips the first step. Operations asked for while a wear is pending run after it, in order.
// Main thread only.
#pragma once

#include "avatars/prop_record.h"

#include <deque>
#include <memory>

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
class RoomView;
struct StaffState;
} // namespace qo::connection
namespace qo::avatars {
class PropMatrix;
class PropSetFile;
} // namespace qo::avatars

namespace qo::room {

class OwnAv;

inline constexpr int kMaxAvFrames = 16; // MaxAVFrames
inline constexpr int kWearPauseMs = 333;

class PropWearing {
public:
    PropWearing(connection::ClientContext &ctx, const connection::StaffState &staff, OwnAv &own,
                avatars::PropMatrix &sets, connection::RoomView &view, Prompts &prompts);
    ~PropWearing();

    enum class Set { Active, Second };
    // The one routine behind wear and add: record `index` of the set onto my AV.
    void putOn(Set set, int index, bool wear);
    void wearSelected() { putOn(Set::Active, selectedIndex(), true); }
    void addSelected() { putOn(Set::Active, selectedIndex(), false); }
    // Strip image k (1..12): the left button wears, any other adds.
    void stripPressed(int k, bool leftButton);
    // GetNaked2Click: refused while pinned; "[NAKED     ]" only.
    void getNaked();
    // PutPropClick: my worn props appended to the active set, the matrix at its end. True when a
    // prop was stored.
    bool putProp();
    void putProp2();
    void swapLeft();
    void swapRight();
    void copyTo2nd();
    void deleteProp();
    void insertProps();
    // The icon bar over the strip: copy to the active set, delete, move right, three per image.
    void stripIconReleased(int x);

    bool wearPending() const { return m_pending; }

private:
    // An operation asked for; while a wear is pending it waits in m_deferred.
    struct Deferred {
        enum Kind {
            PutOn, GetNaked, SwapLeft, SwapRight, CopyTo2nd, DeleteProp, InsertProps,
            CopySecondToMain, DeleteFromSecond, MoveSecondRight
        } kind;
        Set set = Set::Active;
        int index = 0; // the record of PutOn; the second set's record of the strip icons
        bool wear = false;
    };

    int selectedIndex() const;
    // Runs `op` now, or after the pending wear.
    void run(Deferred op);
    void perform(const Deferred &op);
    void finishWear();
    void wearNow(Set set, int index, bool wear);
    void copyTo2ndNow();
    void deletePropNow();
    void insertPropsNow();
    bool storeWornProps(avatars::PropSetFile &set);
    void copySecondToMain(int r);
    void deleteFromSecond(int r);
    void moveSecondRight(int r);
    void log(const QByteArray &line);
    void exchangeWithNext(int first);

    connection::ClientContext &m_ctx;
    const connection::StaffState &m_staff;
    OwnAv &m_own;
    avatars::PropMatrix &m_sets;
    connection::RoomView &m_view;
    Prompts &m_prompts;
    bool m_pending = false;
    std::deque<Deferred> m_deferred;
    // Timers that fire after this object went do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qo::room

// SPDX-License-Identifier: GPL-3.0-or-later
// The room-script link gate.
#include "room/script_link_gate.h"

#include "common/chat_log.h"
#include "room/link_dispatcher.h"
#include "scripting/speech_routines.h"

#include <algorithm>

namespace qo::room {

// Decides whether a link may go on to be followed. Links from outside a room-script run pass
// untouched; within a run, admit() takes "log:" lines for itself and lets a gated link through
// once, if the user fired the event. The marks are reached by pointer and outlive the call, so
// that one pass counts across calls.
bool userFiredEvent(int event)
{
    return event == 3 || event == 4 || event == 10; // room click, spot click, key
}

ScriptLinkGate::ScriptLinkGate(const scripting::LinkOrigin &origin, scripting::ScriptRoomView &log, ChatLog &chat)
    : m_origin(origin), m_log(log), m_chat(chat)
{
}

bool ScriptLinkGate::admit(QByteArrayView link)
{
    if (!m_origin.roomRun || !m_origin.marks)
        return true;
    scripting::RunLinkMarks &marks = *m_origin.marks;
    const QByteArray w = linkWorkingText(link);
    // False here means the link is already dealt with, not refused.
    if (w.startsWith("log:")) {
        m_log.appendRoomScriptLogLine(scripting::roomScriptLogText(QByteArrayView(w).sliced(4)));
        return false;
    }
    const bool gated = std::any_of(std::begin(kGatedLinkPrefixes), std::end(kGatedLinkPrefixes),
                                   [&w](const char *p) { return w.startsWith(p); });
    if (!gated)
        return true;
    if (userFiredEvent(m_origin.event) && !marks.opened) {
        marks.opened = true;
        return true;
    }
    // Only the first refused link is written to the chat; later ones are dropped silently.
    if (!marks.logged) {
        marks.logged = true;
        m_chat.addChatLine("Room script link: " + link.toByteArray());
    }
    return false;
}

} // namespace qo::room

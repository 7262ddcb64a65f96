// SPDX-License-Identifier: GPL-3.0-or-later
// Presence in the running client: arrivals and leaves, my room changes ordered by the server,
// talk, whispers and pages with their speech, and every change of a user's AV and display state.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/own_avatar_control.h"
#include "app/link_router.h"
#include "app/rooms.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/presence_tags.h"
#include "platform/speech_queue.h"
#include "room/media_player.h"
#include "room/own_av.h"
#include "room/speech_text.h"
#include "scripting/client_script_finder.h"
#include "scripting/script_host.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"

#include <QDir>
#include <QFile>

namespace qo::app {

void installPresence(ClientParts &p)
{
    p.voice = platform::makeDesktopSpeechEngine();
    p.speech = std::make_unique<platform::SpeechQueue>(*p.voice);

    connection::PresenceHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.users = &p.users;
    h.local = &p.local;
    h.room = &p.room;
    h.scripts = p.scripts.get();
    h.debugMode = [&p] { return p.settings.checked(Setting::RunInDebugMode); };
    h.requestRedraw = [&p] { p.frame.requestRedraw(); };
    h.loadClientScript = [](const QByteArray &name) {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), name);
    };
    h.speakableSymbols = [](QByteArrayView text) { return room::speakableSymbols(text); };
    h.textToSpeech = [&p] { return p.settings.checked(Setting::EnableTextToSpeech); };
    h.speak = [&p](const QByteArray &text) {
        if (p.settings.checked(Setting::EnableTextToSpeech))
            p.speech->enqueue(text::fromWire(room::makeSpeakable(text)));
    };
    h.arrivalAvMacro = [&p] { return p.settings.text(Setting::ArrivalAVMacro); };
    // With an arrival macro my own entry goes naked until the tick wears the macro.
    h.goNaked = [&p] { p.ownAvatar->goNaked(); };
    h.setArrivalMacroCountdown = [&p](int ticks) { p.core->tickRequests().arrivalMacroCountdown = ticks; };
    h.setLocalAvChanged = [&p](bool changed) {
        if (p.ownAv)
            p.ownAv->localAvChanged = changed;
    };
    // My own entry wears defaultAV.prp of AppDir when no arrival macro is set.
    h.loadDefaultAvProp = []() -> std::optional<avatars::PropRec> {
        QFile f(paths::findNoCase(QDir::currentPath(), QString::fromLatin1(names::kDefaultAvProp)));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return avatars::PropRec::fromBytes(f.read(avatars::PropRec::kSize + 1));
    };
    h.chime = [&p](const QByteArray &file) { playChime(p, file); };
    h.clearRoomScriptLoadPending = [&p] { p.core->tickRequests().roomScriptLoadPending = false; };
    h.dispatchUrl = [&p](const QByteArray &link) {
        p.links->dispatchUrl(link);
        return true;
    };
    h.setConfigUserName = [&p](const QByteArray &name) {
        if (p.windows)
            p.windows->state().configRec.setUserName(name);
    };
    h.askYesNo = [&p](const QString &question) { return p.prompts().askYesNo(question); };
    // After the user table's hooks: the presence tags set its arrival steps.
    p.presence = std::make_unique<connection::PresenceTags>(p.core->session(), std::move(h), *p.roomChange);
    p.presence->install(p.core->dispatcher());
}

} // namespace qo::app

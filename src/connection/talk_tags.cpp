// SPDX-License-Identifier: GPL-3.0-or-later
// Talk tags: room speech with script capture, room notices, whispers, pages, the whisper reset,
// script data for the room script and the room password question.
#include "connection/presence_tags.h"

#include "common/chat_log.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/script_capture.h"
#include "connection/session_state.h"
#include "connection/speech.h"
#include "connection/speech_text.h"

#include <algorithm>

namespace qo::connection {

namespace {

constexpr QByteArrayView kSystemSpeaker("***System*** ");
constexpr QByteArrayView kCaptureStart(";----- Script Starts Below -----");
constexpr QByteArrayView kCaptureEnd(";----- Script Ends Above -----");
constexpr qsizetype kBalloonCut = 254; // a text of 255 characters or more keeps 254

} // namespace

// "Talk In Monitor (local)" spots: kind 33 spots whose target label's text equals the payload,
// ignoring case, or is "*".
void PresenceTags::speechTriggers(QByteArrayView payload)
{
    const RoomRec &room = m_ctx.room;
    std::optional<QByteArray> lower; // made for the first label compared, in rooms that have one
    for (int spot = 1; spot <= kSpotCount; ++spot) {
        if (room.spotByte(spot, SpotByte::Kind) != 33)
            continue;
        const int target = room.spotByte(spot, SpotByte::Target);
        if (target < 1 || target > kRoomTableSize)
            continue;
        const QByteArray label = room.labelText(target);
        if (label != "*") {
            if (!lower)
                lower = payload.toByteArray().toLower();
            if (label.toLower() != *lower)
                continue;
        }
        m_view.setSpotStateLocally(spot, room.spotByte(spot, SpotByte::TargetValue));
    }
}

void PresenceTags::storeBalloon(RoomUserRec *u, QByteArrayView payload, std::uint8_t kind)
{
    if (!u || payload.startsWith(';') || u->balloonCount < 0 || u->balloonCount >= kBalloonSlots)
        return;
    const QByteArrayView text = payload.size() >= 255 ? payload.first(kBalloonCut) : payload;
    u->setBalloon(u->balloonCount, text);
    u->balloonKinds[std::size_t(u->balloonCount)] = kind;
    ++u->balloonCount;
}

void PresenceTags::roomSpeech(LineContext &ctx)
{
    if (ctx.sender == kSystemSpeaker)
        roomChat(ctx); // a system speaker's line is also a notice, then ordinary talk
    if (ignored(ctx) || shunned(ctx))
        return;
    const QByteArray sender = ctx.sender.toByteArray();
    const QByteArray payload = ctx.payload.toByteArray();
    speechTriggers(payload);
    roomEvent(1, payload, sender);
    clientScript("UserTalk.pas", payload, sender);

    if (!payload.startsWith(';')) {
        storeBalloon(slotOf(ctx), payload, 0);
    } else if (m_capture.capturing()) {
        if (m_captureSender.isEmpty() && payload == kCaptureStart) {
            m_captureSender = sender;
            m_capture.clearEditor();
        } else if (!m_captureSender.isEmpty() && sender == m_captureSender) {
            if (payload == kCaptureEnd)
                m_captureSender.clear();
            else
                m_capture.addEditorLine(payload.mid(1));
        }
    }

    chat(joined({"      ", speakableSymbols(sender), ": ", payload}));

    const std::optional<QByteArray> spoken = spokenSender(sender, payload, true);
    if (!spoken)
        return;
    const bool smiley = payload.left(3).toLower() == ":-)" || payload.left(3).toLower() == ":->";
    if (!payload.startsWith(':') || smiley)
        m_speech.speak(*spoken + ": " + payload);
    else
        m_speech.speak(*spoken + " \"thinks\" " + payload);
}

void PresenceTags::roomChat(LineContext &ctx)
{
    const QByteArray payload = ctx.payload.toByteArray();
    speechTriggers(payload);
    m_ctx.local.notices.push(payload); // a 33rd notice is dropped
    if (spokenSender(ctx.sender.toByteArray(), payload, false))
        m_speech.speak("Room Speech " + payload);
}

void PresenceTags::whisper(LineContext &ctx)
{
    if (ignored(ctx) || shunned(ctx))
        return;
    const QByteArray sender = ctx.sender.toByteArray();
    const QByteArray payload = ctx.payload.toByteArray();
    speechTriggers(payload);
    roomEvent(8, payload, sender);
    clientScript("WhisperedTo.pas", payload, sender);
    storeBalloon(slotOf(ctx), payload, 1);
    chat(joined({"w: ", speakableSymbols(sender), ": ", payload}));
    if (const std::optional<QByteArray> spoken = spokenSender(sender, payload, true))
        m_speech.speak(*spoken + " Whispered " + payload);
}

void PresenceTags::page(LineContext &ctx)
{
    const QByteArray text = "** Page from " + ctx.sender.toByteArray() + ": " + ctx.payload.toByteArray();
    chat(text);
    NoticeQueue &notices = m_ctx.local.notices;
    if (notices.push(text)) {
        // Frames on show: a third of a frame per character and ten more, at the notice speed's
        // percentage.
        const int speed = m_ctx.settings.number(Setting::GaugeBar3);
        notices.timer = (int(std::min<qsizetype>(text.size(), kNoticeLength)) / 3 + 10) * speed / 100;
    }
}

void PresenceTags::whisperOff(LineContext &)
{
    chat("You have been dewhispered.");
    m_ctx.local.whispers.clear();
}

void PresenceTags::sendData(LineContext &ctx)
{
    roomEvent(7, ctx.payload.toByteArray(), ctx.sender.toByteArray());
}

// The room asked for wants its password: a masked box asks for it, and the answer goes back with
// the room's name. The password is never written to the chat log or any other log.
void PresenceTags::roomPassword(LineContext &ctx)
{
    const QByteArray room = ctx.payload.toByteArray();
    SessionState &session = m_ctx.session;
    const std::uint32_t generation = session.connectGeneration;
    std::optional<QByteArray> answer =
        m_prompts.askText("Room Passworded", "Enter a password for this room:", true); // nested event loop
    // The box let other lines and ticks run: answer only on the connection that asked.
    if (generation != session.connectGeneration || !session.connected.load())
        return;
    if (!answer)
        return; // Cancel: the room stays shut and nothing is sent
    if (answer->isEmpty())
        answer = QByteArray("_canceled_");
    send("[ENTERPWDRM]", room + "," + *answer);
}

} // namespace qo::connection

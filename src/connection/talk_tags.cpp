// SPDX-License-Identifier: GPL-3.0-or-later
// Talk tags: room speech with script capture, room notices, whispers, pages, the whisper reset,
// script data for the room script and the room password question.
#include "connection/presence_tags.h"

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
    if (!m_hooks.room || !m_hooks.setSpotToStateLocally)
        return;
    const QByteArray lower = payload.toByteArray().toLower();
    for (int spot = 1; spot <= kSpotCount; ++spot) {
        if (m_hooks.room->spotByte(spot, SpotByte::Kind) != 33)
            continue;
        const int target = m_hooks.room->spotByte(spot, SpotByte::Target);
        if (target < 1 || target > kRoomTableSize)
            continue;
        const QByteArray label = m_hooks.room->labelText(target);
        if (label == "*" || label.toLower() == lower)
            m_hooks.setSpotToStateLocally(spot, m_hooks.room->spotByte(spot, SpotByte::TargetValue));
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
    } else if (m_hooks.captureScripts && m_hooks.captureScripts()) {
        if (m_captureSender.isEmpty() && payload == kCaptureStart) {
            m_captureSender = sender;
            if (m_hooks.clearScriptEditor)
                m_hooks.clearScriptEditor();
        } else if (!m_captureSender.isEmpty() && sender == m_captureSender) {
            if (payload == kCaptureEnd)
                m_captureSender.clear();
            else if (m_hooks.addScriptEditorLine)
                m_hooks.addScriptEditorLine(payload.mid(1));
        }
    }

    chat("      " + symbols(sender) + ": " + payload);

    const QByteArray spoken = spokenName(sender);
    if (speechSilenced(spoken, payload, true))
        return;
    const bool smiley = payload.left(3).toLower() == ":-)" || payload.left(3).toLower() == ":->";
    if (!payload.startsWith(':') || smiley)
        say(spoken + ": " + payload);
    else
        say(spoken + " \"thinks\" " + payload);
}

void PresenceTags::roomChat(LineContext &ctx)
{
    const QByteArray payload = ctx.payload.toByteArray();
    speechTriggers(payload);
    if (m_hooks.local)
        m_hooks.local->notices.push(payload); // a 33rd notice is dropped
    const QByteArray spoken = spokenName(ctx.sender.toByteArray());
    if (!speechSilenced(spoken, payload, false))
        say("Room Speech " + payload);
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
    chat("w: " + symbols(sender) + ": " + payload);
    const QByteArray spoken = spokenName(sender);
    if (!speechSilenced(spoken, payload, true))
        say(spoken + " Whispered " + payload);
}

void PresenceTags::page(LineContext &ctx)
{
    const QByteArray text = "** Page from " + ctx.sender.toByteArray() + ": " + ctx.payload.toByteArray();
    chat(text);
    if (!m_hooks.local)
        return;
    if (m_hooks.local->notices.push(text)) {
        const int speed = m_hooks.noticeSpeed ? m_hooks.noticeSpeed() : 50;
        m_hooks.local->notices.timer = (int(std::min<qsizetype>(text.size(), kNoticeLength)) / 3 + 10) * speed / 100;
    }
}

void PresenceTags::whisperOff(LineContext &)
{
    chat("You have been dewhispered.");
    if (m_hooks.local)
        m_hooks.local->whispers.clear();
}

void PresenceTags::sendData(LineContext &ctx)
{
    roomEvent(7, ctx.payload.toByteArray(), ctx.sender.toByteArray());
}

void PresenceTags::roomPassword(LineContext &ctx)
{
    if (!m_hooks.askRoomPassword)
        return;
    const QByteArray room = ctx.payload.toByteArray();
    const std::uint32_t generation = m_session.connectGeneration;
    std::optional<QByteArray> answer = m_hooks.askRoomPassword(); // nested event loop; masked
    // The box let other lines and ticks run: answer only on the connection that asked.
    if (generation != m_session.connectGeneration || !m_session.connected.load())
        return;
    if (!answer || answer->isEmpty())
        answer = QByteArray("_canceled_");
    send("[ENTERPWDRM]", room + "," + *answer);
}

} // namespace qo::connection

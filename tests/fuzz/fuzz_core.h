// SPDX-License-Identifier: GPL-3.0-or-later
// The headless client core the line targets feed: the dispatcher with the presence, talk, AV-state,
// room definition and room-state families over recording fakes of the windows, signed on, in a
// room of 24 users, with AppDir in a temporary folder. One core per input, so no state leaks from
// one input into the next.
#pragma once

#include "connection/client_context.h"
#include "connection/field_length.h"
#include "connection/line_dispatcher.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "connection/room_def_tags.h"
#include "connection/transfer_display.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_presence.h"
#include "support/fakes/scripted_prompts.h"
#include "support/fakes/table_arrivals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace qo::fuzz {

// Qt wants an application object for files and text codecs. AppDir, which the client also makes
// its current folder (the caches are written relative to it), is a folder of our own.
inline void startQt()
{
    static QTemporaryDir home;
    static int argc = 1;
    static char name[] = "qo_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qputenv("QO_HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
}

inline QByteArray frameLine(QByteArrayView sender, QByteArrayView tag, QByteArrayView payload)
{
    const auto field = connection::lengthCodedField(sender);
    return "[SERVER]" + (field ? *field : QByteArray(" ")) + tag.toByteArray() + payload.toByteArray();
}

struct NoRoomActions : connection::RoomDefActions {
    void loadRoom() override {}
    void setSpotStateFromServer(int, int) override {}
    void setSpotsLocally(QByteArrayView) override {}
    void setSpotDelaysLocally(QByteArrayView) override {}
    void clearUserSprite(int, QByteArrayView) override {}
    void clearUserSprites(QByteArrayView) override {}
    void fillRoomEditor(const connection::RoomEditFields &) override {}
    void placeLockIcons(connection::LockIconPlaces) override {}
};

struct NoTransferDisplay : connection::TransferDisplay {
    void setGauge(int, bool) override {}
    void setGaugeMaximum(int) override {}
    void setStatus(const QByteArray &) override {}
};

inline constexpr int kRoomUsers = 24;

struct Core {
    test::ContextFixture c;
    test::PresenceFakes fakes{c.sender};
    test::ScriptedPrompts prompts;
    NoRoomActions actions;
    NoTransferDisplay transfers;
    connection::RoomMediaState media;
    connection::LineDispatcher dispatcher{c.ctx};
    connection::RoomChange change{c.ctx, c.media, c.view};
    connection::PresenceTags presence{c.ctx, c.view, c.media, change, fakes.own, fakes.staff, fakes.speech,
                                      fakes.capture, fakes.services, fakes.prompts};
    connection::RoomDefTags roomDef{c.ctx, media, c.media, c.view, prompts, transfers, actions};
    test::TableArrivals arrivals{c.users};

    Core()
    {
        c.session.serverName = "Fuzz Server";
        c.session.myName = "Me";
        c.session.connected = true;
        c.session.sessionUp = true;
        c.sender.connected = true;
        presence.install(dispatcher);
        roomDef.install(dispatcher);
        arrivals.add(connection::EntryTag::UserInRoom, "Me", "1,id-Me");
        for (int i = 1; i < kRoomUsers; ++i) {
            const QByteArray name = "User" + QByteArray::number(i);
            arrivals.add(connection::EntryTag::UserInRoom, name, "1,id-" + name);
        }
    }
};

} // namespace qo::fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
// A small room for frame tests: the user table, the record and the local state, with helpers that
// put users and spots in it.
#pragma once

#include "connection/room_reset.h"
#include "room/frame_composer.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_frame_host.h"
#include "support/fakes/recording_sender.h"
#include "support/fakes/recording_spot_target.h"

namespace qo::room::test {

// The talk anchor (66, 52) is relative to the wearer, so for a user at (300, 300) a balloon's tip
// lands at (366, 352). A colour with alpha 0 gives a user who is in the room but leaves no mark on
// the picture.
inline avatars::PropRec solidProp(avatars::PlanePixel p, int grid = 5, QByteArrayView id = "SOLID")
{
    avatars::PropRec prop;
    prop.fillPlanes(p);
    prop.setId(id);
    prop.setGridPos(static_cast<std::uint8_t>(grid));
    prop.setAnchor(avatars::Anchor::TalkX, 66);
    prop.setAnchor(avatars::Anchor::TalkY, 52);
    prop.setAnchor(avatars::Anchor::NameY, 80);
    return prop;
}

struct RoomFixture {
    connection::RoomUsers users;
    connection::RoomRec room;
    connection::RoomLocalState local;
    static constexpr std::uint32_t clock = 100000; // the frame's milliseconds
    qo::test::ManualTimers timers;
    qo::test::RecordingChatLog log;
    // The same list as log.lines, not a copy, so lines logged after construction show up here.
    QList<QByteArray> &logged = log.lines;
    qo::test::RecordingFrameHost host;
    qo::test::TestRoomEditor editor;
    qo::test::RecordingSpotTarget spots{room};
    FrameComposer frame{users, room, local, timers, log, host, editor, spots};
    FrameSettings settings;

    RoomFixture()
    {
        // spots is built before frame, so it can be given the frame's address only now that both
        // exist.
        spots.frame = &frame;
        timers.setNow(clock);
        // Must come before the first addUser, which copies blankAv into the new user.
        connection::prepareBlankAv(users.blankAv);
        settings.showNames = false;
        frame.setRoomBackColor(qRgb(0, 0, 0));
    }

    // A user at (x, y) on layer z wearing one prop.
    connection::RoomUserRec &addUser(QByteArrayView name, int x, int y, int z, const avatars::PropRec &prop)
    {
        // Users go in one after another from index 0, so a test can name the fourth one added as
        // user 3.
        const int i = users.lastUserIndex() + 1;
        users.setLastUserIndex(i);
        connection::RoomUserRec &u = users[i];
        // Clears what an earlier user may have left in this slot after the last index was lowered.
        u = connection::RoomUserRec{};
        u.setName(name);
        u.av = users.blankAv;
        u.av.props[0] = prop;
        u.av.frameCount = 1;
        u.x = x;
        u.y = y;
        u.z = z;
        u.entryTime = clock;
        // Parks the sprites left of and above the picture until a test places them.
        u.spriteX.fill(-100);
        u.spriteY.fill(-100);
        return u;
    }

    // Spot `s` showing picture `p` in state 1 at its rectangle.
    void addPictureSpot(int s, int p, QRect r, int z, const QImage &picture, int pictureLayer = 0)
    {
        using namespace connection;
        room.setSpotRect(s, {std::int16_t(r.x()), std::int16_t(r.y()), std::int16_t(r.width()), std::int16_t(r.height())});
        room.setSpotByte(s, SpotByte::State, 1);
        room.setSpotByte(s, SpotByte::Z, static_cast<std::uint8_t>(z));
        room.setSpotByte(s, SpotByte::Kind, 20);
        // The state holds the picture's number, not the picture, so setSpotImage below must store
        // it under the same p, which has to fit a byte.
        room.setStateByte(s, 1, StateByte::Image, static_cast<std::uint8_t>(p));
        room.setStateCoord(s, 1, StateCoord::ImageZ, static_cast<std::int16_t>(pictureLayer));
        frame.setSpotImage(p, picture);
    }

    // Full alpha is forced on because qRgb() gives opaque values, and a plain comparison would
    // otherwise fail on alpha alone.
    QRgb at(int x, int y) const { return frame.workImage().pixel(x, y) | 0xFF000000u; }
    QRgb shown(int x, int y) const { return frame.mainImage().pixel(x, y) | 0xFF000000u; }
};

inline QImage filled(int w, int h, QRgb argb)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(argb);
    return img;
}

} // namespace qo::room::test

// SPDX-License-Identifier: GPL-3.0-or-later
// The own-AV, sprite, drawing, global and record-file routines in the running client, end to
// end: LoggedOn.pas and a room script fetched from the loopback media server on entry, with the
// room's background from the same server. The room script places a sprite, reads a global the
// client script set, draws and reads pixels of the background and of my frame 1, writes and
// reads a quiz record, and reports with SendData; the drawn pixel reaches the room view.
#include "http_media_server.h"
#include "running_client.h"

#include "app/client.h"
#include "app/client_parts.h"
#include "common/record_bytes.h"
#include "room/frame_composer.h"


#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;
using test::waitUntil;

// A room definition with one spot, its background `image` and its room script `script`; the parts
// follow the client's request for them, as a server sends them.
bool sendScriptedRoom(test::TestServer &server, const QByteArray &uid, const QByteArray &image, const QByteArray &script,
                      const QByteArray &name)
{
    QByteArray head = uid + '|' + image + "|7||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN" + script + "|Owner|opw|upw||" + name;
    server.inject(" ", "[RMUL START]", head);
    if (!sent(server, "[REQUESTRMD]" + uid))
        return false;
    server.inject(" ", "[RMULBIT011]", uid + "|N|100|100|200|200|0|0|0|0|0|0|0|0|0|0|");
    server.inject(" ", "[RMULBITEND]", uid);
    return true;
}

QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QByteArray field(int capacity, const QByteArray &text)
{
    QByteArray f(capacity + 1, '\0');
    f[0] = char(text.size());
    f.replace(1, text.size(), text);
    return f;
}

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    rec::setI32(b.data(), 0, v);
    return b;
}

constexpr char kLoggedOn[] = "begin\r\n"
                             "  SetGlobalString('from logon', GetBlobId('none') + ' ' + WhatTheySaid);\r\n"
                             "  WriteAPhraseRec('logon', 0, 'phrase', 'hint', 1, 2);\r\n"
                             "  SetTalk(12, 34);\r\n"
                             "end.\r\n";

constexpr char kRoomScript[] =
    "var R, G, B, A, F, X, Y, T, P, Tries : Integer; RB, GB, BB, AB : Byte; Q, A1, A2, A3, A4, Out : String;\r\n"
    "function Px : String;\r\n"
    "begin Result := IntToStr(RB) + ',' + IntToStr(GB) + ',' + IntToStr(BB) + ',' + IntToStr(AB); end;\r\n"
    "begin\r\n"
    "  if GetRoomEvent = RERoomEnter then begin\r\n"
    "    SpriteXYZ(1, 2, 10, 20, 30);\r\n"
    "    SetGlobalInteger('e2e', 41);\r\n"
    "    Tries := 0;\r\n"
    "    GetImagePixelRGB(0, 0, 0, RB, GB, BB, AB);\r\n"
    "    while (RB <> 1) and (Tries < 200) do begin\r\n"
    "      PauseFor(50); Tries := Tries + 1; GetImagePixelRGB(0, 0, 0, RB, GB, BB, AB);\r\n"
    "    end;\r\n"
    "    Out := IntToStr(GetGlobalInteger('E2E') + 1) + '|' + GetGlobalString('FROM LOGON') + '|' + Px;\r\n"
    "    DrawToImage(0, 5, 6, 10, 20, 30, 128);\r\n"
    "    GetImagePixelRGB(0, 5, 6, RB, GB, BB, AB);\r\n"
    "    Out := Out + '|' + Px;\r\n"
    "    DrawToImage(0, 500, 50, 10, 20, 30, 128);\r\n"
    "    GetImagePixelRGB(0, 500, 50, RB, GB, BB, AB);\r\n"
    "    Out := Out + '|' + Px;\r\n"
    "    F := 1; X := 1; Y := 0; R := 300; G := 2; B := 3; A := 4;\r\n"
    "    SetAVPixel(F, X, Y, R, G, B, A);\r\n"
    "    R := 0; G := 0; B := 0; A := 0;\r\n"
    "    GetAVPixel(F, X, Y, R, G, B, A);\r\n"
    "    Out := Out + '|' + IntToStr(R) + ',' + IntToStr(G) + ',' + IntToStr(B) + ',' + IntToStr(A);\r\n"
    "    WriteAQuizRec('e2e', 0, 'Question?', 'one', 'two', 'three', 'four', 3, 7);\r\n"
    "    if ReadAQuizRec('e2e', 0, Q, A1, A2, A3, A4, T, P) then\r\n"
    "      Out := Out + '|' + Q + A4 + IntToStr(T * 10 + P);\r\n"
    "    SendData(Out);\r\n"
    "  end;\r\n"
    "end.\r\n";

} // namespace

TEST(ScriptPicturesE2e, RoomAndClientScriptsReachSpritesPicturesGlobalsAndRecords)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/libscript.pas", QByteArray(kRoomScript));
    QImage back(200, 100, QImage::Format_ARGB32);
    back.fill(qRgb(1, 2, 3));
    media.serve("/libback.png", png(back));

    test::RunningClient c;
    c.dir.write("Scripts/LoggedOn.pas", kLoggedOn);
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;
    ASSERT_TRUE(sent(server, "[SET TALKXY]12,34"));

    ASSERT_TRUE(sendScriptedRoom(server, "lib1", "libback.png", "libscript", "The Library"));
    ASSERT_TRUE(sent(server, "[SETSPRITE#]1,2@10,20,30"));
    // The global of LoggedOn.pas; the background's pixel once it has loaded; the drawn pixel read
    // back straight; nothing outside the smaller background; my frame's pixel clamped; the record.
    ASSERT_TRUE(sent(server, "[SEND DATA ]42|not found Loopback Test Server|1,2,3,255|10,20,30,128|0,0,0,0|255,2,3,4|"
                             "Question?four37"));
    EXPECT_TRUE(media.requests.contains("/libback.png"));

    const QByteArray record = field(255, "Question?") + field(80, "one") + field(80, "two") + field(80, "three")
                            + field(80, "four") + le32(3) + le32(7);
    EXPECT_EQ(c.dir.read("Scripts/ScriptQuiz-e_e.Dat"), record) << "the name keeps letters only";
    EXPECT_EQ(c.dir.read("Scripts/ScriptQuiz-logon.Dat").size(), 520);

    // The drawn pixel reaches the room view with the next frame: the background is drawn opaque,
    // a smaller one in the middle of the view.
    room::FrameComposer &frame = c.client->frame();
    const QPoint at((room::kViewWidth - 200) / 2 + 5, (room::kViewHeight - 100) / 2 + 6);
    EXPECT_TRUE(waitUntil([&] { return frame.mainImage().pixel(at) == qRgb(10, 20, 30); }, 5000))
        << std::hex << frame.mainImage().pixel(at);
    EXPECT_TRUE(c.client->parts().pictures.changed.none());
}

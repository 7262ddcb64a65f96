// SPDX-License-Identifier: GPL-3.0-or-later
// The own-AV, sprite, drawing and record-file rows: each name once, in its library list, on its
// thread (the waits and the record files on the script thread, the rest handed to the main one).
// Room sprites (SaveRoomBlob too) and drawing are list 2, so client scripts cannot load them.
#include "library_fixture.h"

#include "scripting/routine_table.h"

#include <map>

using namespace qo;
using namespace qo::scripting;
using qo::test::LibraryFixture;

namespace {

// Rows are grouped under the upper-cased name, so a name declared twice shows as two entries
// instead of one hiding the other. A row whose declaration does not parse is left out, and its
// name then fails as not found. The map keeps pointers into routineTable(), so the table has to
// outlive it.
std::map<QByteArray, std::vector<const RoutineRow *>> rowsByName()
{
    std::map<QByteArray, std::vector<const RoutineRow *>> rows;
    for (const RoutineRow &r : routineTable())
        if (auto d = parseDeclaration(r.declaration))
            rows[QByteArray::fromStdString(d->name).toUpper()].push_back(&r);
    return rows;
}

} // namespace

TEST(LibraryLists, OwnAvSpritesDrawingAndRecordRowsSitInTheirLists)
{
    const char *mainList1[] = {"GoNaked", "MyPropsNumber", "AddAVFrame", "ClearAVFrame", "GetAVPixel", "SetAVPixel",
                               "SaveAVFrameToPropSet", "GetAVFrameIDHash", "NotifyAVChange", "SetTalk", "SetThink",
                               "SetSticky", "SetNameY", "SetName", "CreateSpriteByID", "GetBlobId", "SpriteXYZ",
                               "SetSprite", "SpritesXYZ", "SetSprites", "ClearSprites"};
    const char *scriptList1[] = {"Kiss", "Hugs", "Sofa8", "ScurryAll", "Heart", "Circle", "GetMaxQuizRec",
                                 "ReadAQuizRec", "WriteAQuizRec", "GetMaxUserRec", "ReadAUserRec", "WriteAUserRec",
                                 "GetMaxPhraseRec", "ReadAPhraseRec", "WriteAPhraseRec"};
    const char *mainList2[] = {"CreateRoomSpriteByID", "CreateRoomSpriteByName", "CreateRoomSpriteByIDLocal",
                               "RoomSpriteXYZ", "RoomSpritesXYZ", "ClearRoomSprite", "ClearRoomSprites",
                               "RoomSpriteXYZLocal", "RoomSpritesXYZLocal", "ClearRoomSpriteLocal",
                               "ClearRoomSpritesLocal", "GetRoomSpriteBlobNumber", "GetRoomSpriteX", "GetRoomSpriteY",
                               "GetRoomSpriteZ", "RoomSpriteRectCollision", "RoomSpriteCollision", "SaveRoomBlob",
                               "DrawToImage", "BlendWithImage", "GetImagePixelRGB", "DrawRectangle", "DrawLine",
                               "DrawPolygon", "DrawString", "BlobToImage", "BlockToImage", "IconToImage",
                               "ImageToImage", "ImageToClipboard", "ImageRectToProp", "ImagePixelToPropPixel",
                               "ImageRectToRoomBlob", "ReloadRoomImage", "ReloadSpotImage", "ReloadSpotImages"};
    // 21 + 15 + 36 names. The sum guards the arrays themselves: a name lost while editing them
    // would otherwise just go unchecked.
    EXPECT_EQ(std::size(mainList1) + std::size(scriptList1) + std::size(mainList2), 72u);
    const auto rows = rowsByName();
    // An ASSERT in this lambda returns from the lambda alone, so one bad name is reported and the
    // loops go on to the next. The two ASSERTs also protect the lines after them, which
    // dereference the iterator and take entry 0.
    auto check = [&](const char *name, Library list, RunsOn thread) {
        SCOPED_TRACE(name);
        const auto it = rows.find(QByteArray(name).toUpper());
        ASSERT_NE(it, rows.end());
        ASSERT_EQ(it->second.size(), 1u);
        EXPECT_EQ(it->second[0]->list, list);
        EXPECT_EQ(it->second[0]->thread, thread);
    };
    for (const char *n : mainList1)
        check(n, Library::List1, RunsOn::Main);
    for (const char *n : scriptList1)
        check(n, Library::List1, RunsOn::Script);
    for (const char *n : mainList2)
        check(n, Library::List2, RunsOn::Main);
    // The same 36 as the length of mainList2, so a row added to either table without being named
    // above fails here.
    EXPECT_EQ(roomSpriteRoutines().size() + drawingRoutines().size(), 36u);
}

using ClientScriptLists = LibraryFixture;

TEST_F(ClientScriptLists, AClientScriptLoadsListOneAndNotTheRoomSpritesOrDrawing)
{
    // One run that mixes a main-thread routine with a script-thread one. The
    // ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside runClient returns from that
    // helper alone and the test would carry on.
    ASSERT_NO_FATAL_FAILURE(runClient("SpriteXYZ(1, 2, 3, 4, 5); SetGlobalInteger('n', GetMaxQuizRec('x'));"));
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SETSPRITE#]1,2@3,4,5"});
    EXPECT_TRUE(chatLines().isEmpty());
    // Each call gets a script of its own: a failed load gives one log line for the whole script,
    // so a joint script could not show that all three names are refused.
    for (const char *call : {"DrawToImage(0, 1, 1, 1, 1, 1, 1);", "SaveRoomBlob(1, 'x');", "ClearRoomSpritesLocal;"}) {
        SCOPED_TRACE(call);
        ASSERT_NO_FATAL_FAILURE(runClient(call));
        const QByteArrayList log = chatLines();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith("[Client Script Error] : Could not load data: ")) << log[0].constData();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered table of incoming tag tests. Every line passes every row in this order, the index
// order of the protocol; a tag may have more than one row (the nameless-slot step before the talk
// handler, for example), and a handler may rewrite the tag or payload for the rows after it, so
// the table is neither sorted nor a map. A row's position is its handler slot.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qo::connection {

// Defines the constant table of tag texts, each with the kind of comparison it asks for, and finds
// row numbers in it during compilation. TagRow pairs a text with a Match, kTagRows fixes the
// order, and tagRow scans that order to give the named slots at the end. The static_asserts pin
// some of those slots, so an insertion or removal that shifts them stops the build. TagRowIndex
// reads the same table and splits it by Match into rows filed under their tag and rows kept in a
// list apart.
enum class Match : unsigned char {
    // Spaces and punctuation inside the brackets count: row 4, [BASE URL= ], and row 173, which
    // has a space in place of the equals sign, are different tags.
    Exact,       // the 12-character tag equals the row's tag
    // The row's text has 9 characters, so a hash of the whole tag can't find it and TagRowIndex
    // keeps it among the untagged rows. [RMULBIT001] to [RMULBIT006] begin with it too; their own
    // rows, 10 to 15, come before it at 16.
    Prefix,      // the tag begins with the row's text ("[RMULBIT0" + two digits + "]")
    // TagRowIndex finds these rows by tag alone, so a hit from rowsFor doesn't settle the match:
    // the payload still has to be compared.
    WithPayload, // the tag equals and the payload is exactly "ON" or "OFF"
    // Not filed under its tag although the row has one: rowsFor gives an empty list for [WELCOME
    // TO], and the row is reached through untaggedRows.
    Welcome,     // the raw line begins with "[WELCOME TO]"
    Always,      // every line (the room-lock icons)
};

struct TagRow {
    // Views a string literal, which lives as long as the program, so TagRowIndex can keep copies
    // of the view in its slots.
    std::string_view tag;
    Match match;
};

// The length comes from the list, so a new row needs no count changed, but it shifts the slot of
// each row after it. Two tags stand twice: [ROOMSPEACH] in rows 1 and 47, [AV FRAMES ] in rows 2
// and 90. TagRowIndex puts rows with the same tag in one list in table order, so the earlier of a
// pair still comes first.
inline constexpr std::array kTagRows = std::to_array<TagRow>({
    {"[WELCOME TO]", Match::Welcome},
    {"[ROOMSPEACH]", Match::Exact},
    {"[AV FRAMES ]", Match::Exact},
    {"[BASE PORT=]", Match::Exact},
    {"[BASE URL= ]", Match::Exact},
    {"[RM-PARTEND]", Match::Exact},
    {"[RMULBITEND]", Match::Exact},
    {"[UPDATEROOM]", Match::Exact},
    {"[RMUL START]", Match::Exact},
    {"[ROOM-START]", Match::Exact},
    {"[RMULBIT001]", Match::Exact},
    {"[RMULBIT002]", Match::Exact},
    {"[RMULBIT003]", Match::Exact},
    {"[RMULBIT004]", Match::Exact},
    {"[RMULBIT005]", Match::Exact},
    {"[RMULBIT006]", Match::Exact},
    {"[RMULBIT0", Match::Prefix},
    {"[ROOM EDIT ]", Match::Exact},
    {"[LOGGED IN ]", Match::Exact},
    {"[USERINROOM]", Match::Exact},
    {"[ENTERED RM]", Match::Exact},
    {"[LEFT ROOM ]", Match::Exact},
    {"[NEW USER  ]", Match::Exact},
    {"[CONNECT TO]", Match::Exact},
    {"[GOTO ROOM ]", Match::Exact},
    {"[DEBUG     ]", Match::Exact},
    {"[AUTHPASSWD]", Match::Exact},
    {"[SEND DATA ]", Match::Exact},
    {"[RMPASSWORD]", Match::Exact},
    {"[SEND MEDIA]", Match::Exact},
    {"[SIGNED OFF]", Match::Exact},
    {"[QODIRUSAGE]", Match::Exact},
    {"[CACHEUSAGE]", Match::Exact},
    {"[MEDIAUSAGE]", Match::Exact},
    {"[SLOGSUSAGE]", Match::Exact},
    {"[PROPSUSAGE]", Match::Exact},
    {"[TOTALUSAGE]", Match::Exact},
    {"[WHISPER TO]", Match::Exact},
    {"[ROOM CHAT ]", Match::Exact},
    {"[BEGINRULES]", Match::Exact},
    {"[BEGIN NEWS]", Match::Exact},
    {"[ADDTORULES]", Match::Exact},
    {"[ADD TONEWS]", Match::Exact},
    {"[END RULES ]", Match::Exact},
    {"[END NEWS  ]", Match::Exact},
    {"[ROOM COUNT]", Match::Exact},
    {"[DIM ROOM  ]", Match::Exact},
    {"[ROOMSPEACH]", Match::Exact},
    {"[SERVERFULL]", Match::Exact},
    {"[SETSPRITES]", Match::Exact},
    {"[SETSPRITE#]", Match::Exact},
    {"[SETRMSPRTS]", Match::Exact},
    {"[SETRMSPRT#]", Match::Exact},
    {"[CLRRMBLOB#]", Match::Exact},
    {"[CLEARRMBLB]", Match::Exact},
    {"[SET BLOBS ]", Match::Exact},
    {"[SET BLOB# ]", Match::Exact},
    {"[CLEARBLOB#]", Match::Exact},
    {"[CLEARBLOBS]", Match::Exact},
    {"[RMBLBSTART]", Match::Exact},
    {"[BLOB START]", Match::Exact},
    {"[LOADRMBLB#]", Match::Exact},
    {"[LOAD BLOB#]", Match::Exact},
    {"[LABELTEXT=]", Match::Exact},
    {"[LABELRGBAS]", Match::Exact},
    {"[LABEL XYZ=]", Match::Exact},
    {"[LABEL XY =]", Match::Exact},
    {"[SHOW LABEL]", Match::Exact},
    {"[HIDE LABEL]", Match::Exact},
    {"[LABEL URL=]", Match::Exact},
    {"[RMISLOCKED]", Match::Exact},
    {"[RMUNLOCKED]", Match::Exact},
    {"", Match::Always},
    {"[PLAY SOUND]", Match::Exact},
    {"[PLAY MIDI ]", Match::Exact},
    {"[SPOT STATE]", Match::Exact},
    {"[SETSPTDLAS]", Match::Exact},
    {"[SET SPOTS ]", Match::Exact},
    {"[USRPROFILE]", Match::Exact},
    {"[PROPRPSTRT]", Match::Exact},
    {"[PRPPROPBIT]", Match::Exact},
    {"[PROPROPLST]", Match::Exact},
    {"[NO PROFILE]", Match::Exact},
    {"[SNDPROFILE]", Match::Exact},
    {"[SENDPROPRP]", Match::Exact},
    {"[SNDTHEPROP]", Match::Exact},
    {"[SENDAPROP ]", Match::Exact},
    {"[SENDABLOB ]", Match::Exact},
    {"[SENDRBLOB ]", Match::Exact},
    {"[AV FRAME #]", Match::Exact},
    {"[AV FRAMES ]", Match::Exact},
    {"[BADPASSWRD]", Match::Exact},
    {"[SECLEVEL= ]", Match::Exact},
    {"[KICKED YOU]", Match::Exact},
    {"[KILLED YOU]", Match::Exact},
    {"[WHISPEROFF]", Match::Exact},
    {"[PINNED YOU]", Match::Exact},
    {"[UN PINNED ]", Match::Exact},
    {"[GAGGED YOU]", Match::Exact},
    {"[UN GAGGED ]", Match::Exact},
    {"[NAMEGAGGED]", Match::Exact},
    {"[NGAGGEDOFF]", Match::Exact},
    {"[WGAGGEDYOU]", Match::Exact},
    {"[WGAGGEDOFF]", Match::Exact},
    {"[AGAGGEDYOU]", Match::Exact},
    {"[AGAGGEDOFF]", Match::Exact},
    {"[PGAGGEDYOU]", Match::Exact},
    {"[PGAGGEDOFF]", Match::Exact},
    {"[SHUNNEDYOU]", Match::Exact},
    {"[SHUNNEDOFF]", Match::Exact},
    {"[UGAGGEDYOU]", Match::Exact},
    {"[UGAGGEDOFF]", Match::Exact},
    {"[RGAGGEDYOU]", Match::Exact},
    {"[RGAGGEDOFF]", Match::Exact},
    {"[SGAGGEDYOU]", Match::Exact},
    {"[SGAGGEDOFF]", Match::Exact},
    {"[MGAGGEDYOU]", Match::Exact},
    {"[MGAGGEDOFF]", Match::Exact},
    {"[JAILED    ]", Match::Exact},
    {"[UNJAILED  ]", Match::Exact},
    {"[MOVESELFTO]", Match::Exact},
    {"[MOVETOROOM]", Match::Exact},
    {"[MOVE TO XY]", Match::Exact},
    {"[SERVER VER]", Match::Exact},
    {"[PING      ]", Match::Exact},
    {"[STATUS    ]", Match::Exact},
    {"[BLBOFFERED]", Match::Exact},
    {"[AV OFFERED]", Match::Exact},
    {"[PROP-ULING]", Match::Exact},
    {"[NAKED PROP]", Match::Exact},
    {"[SET SCORES]", Match::Exact},
    {"[NAKED     ]", Match::Exact},
    {"[PAGE      ]", Match::Exact},
    {"[MODERATOR ]", Match::Exact},
    {"[ADMINISTER]", Match::Exact},
    {"[CARPENTER ]", Match::Exact},
    {"[REPOWER UP]", Match::Exact},
    {"[EMPOWERED ]", Match::Exact},
    {"[NEMPOWERED]", Match::Exact},
    {"[UPSIDE ON ]", Match::Exact},
    {"[UPSIDE OFF]", Match::Exact},
    {"[SMALL ON  ]", Match::Exact},
    {"[SMALL OFF ]", Match::Exact},
    {"[SCALE     ]", Match::Exact},
    {"[FLIP ON   ]", Match::Exact},
    {"[FLIP OFF  ]", Match::Exact},
    {"[BYEMODE   ]", Match::Exact},
    {"[UNBYEMODE ]", Match::Exact},
    {"[BRB       ]", Match::Exact},
    {"[UNBRB     ]", Match::Exact},
    {"[SET NAME Y]", Match::Exact},
    {"[SET MY Z  ]", Match::Exact},
    {"[SET TALKXY]", Match::Exact},
    {"[SETTHINKXY]", Match::Exact},
    {"[SETSTICKXY]", Match::Exact},
    {"[NAMECHANGE]", Match::Exact},
    {"[CLEARROOMS]", Match::Exact},
    {"[ADD A ROOM]", Match::Exact},
    {"[END ROOMS ]", Match::Exact},
    {"[CLEARUSERS]", Match::Exact},
    {"[ADD A USER]", Match::Exact},
    {"[END USERS ]", Match::Exact},
    {"[SERVERNAME]", Match::Exact},
    {"[DIR SERVER]", Match::Exact},
    {"[DIRSERVER2]", Match::Exact},
    {"[DIRSERVER3]", Match::Exact},
    {"[DIRPIC URL]", Match::Exact},
    {"[DIRDESCURL]", Match::Exact},
    {"[SETQOPORTS]", Match::Exact},
    {"[SERVER PMT]", Match::Exact},
    {"[SET UPAGES]", Match::WithPayload},
    {"[SETULPAGES]", Match::WithPayload},
    {"[SERVER PIN]", Match::Exact},
    {"[BASE URL  ]", Match::Exact},
    {"[ADIRSERVER]", Match::Exact},
    {"[SET OWNER ]", Match::Exact},
    {"[SET ADMIN ]", Match::Exact},
    {"[SET AUTHOR]", Match::Exact},
    {"[SET MODRTR]", Match::Exact},
    {"[SET HOST  ]", Match::Exact},
    {"[SET MEMBER]", Match::Exact},
    {"[BEGINMUSRS]", Match::Exact},
    {"[ADD MUSERS]", Match::Exact},
    {"[END MUSERS]", Match::Exact},
    {"[BEGIN LOG ]", Match::Exact},
    {"[ADD TO LOG]", Match::Exact},
    {"[END LOG   ]", Match::Exact},
    {"[BEGINSTAFF]", Match::Exact},
    {"[ADD STAFF ]", Match::Exact},
    {"[END STAFF ]", Match::Exact},
    {"[PRPHEADDER]", Match::Exact},
    {"[PROPSTART ]", Match::Exact},
    {"[PROPCHUNK ]", Match::Exact},
    {"[PROPFINAL ]", Match::Exact},
    {"[MFILESTART]", Match::Exact},
    {"[MFILECHUNK]", Match::Exact},
    {"[MFILEFINAL]", Match::Exact},
    {"[DFILECHUNK]", Match::Exact},
    {"[END DNLOAD]", Match::Exact},
    {"[BEGINSLOGS]", Match::Exact},
    {"[ADDA SLOGS]", Match::Exact},
    {"[END SLOGS ]", Match::Exact},
    {"[BEGINMEDIA]", Match::Exact},
    {"[ADDA MEDIA]", Match::Exact},
    {"[END MEDIA ]", Match::Exact},
    {"[BEG TOURS ]", Match::Exact},
    {"[ADD TOURS ]", Match::Exact},
    {"[END TOURS ]", Match::Exact},
    {"[BEGIN TOUR]", Match::Exact},
    {"[ADD TOURRM]", Match::Exact},
    {"[END TOURRM]", Match::Exact},
    {"[BEG SOUNDS]", Match::Exact},
    {"[ADDA SOUND]", Match::Exact},
    {"[END SOUNDS]", Match::Exact},
    {"[BEG MIDIS ]", Match::Exact},
    {"[ADD A MIDI]", Match::Exact},
    {"[END MIDIS ]", Match::Exact},
    {"[YOUR NAME ]", Match::Exact},
    {"[NAMEISUSED]", Match::Exact},
});

inline constexpr std::size_t kTagRowCount = kTagRows.size();
// The largest size_t, and so never a valid row; test for it before using a result of tagRow as a
// subscript.
inline constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

// The slot of the `occurrence`-th row (from 0) whose text is `tag`, or kNoRow. The Always row has
// the empty text.
constexpr std::size_t tagRow(std::string_view tag, int occurrence = 0)
{
    for (std::size_t i = 0; i < kTagRows.size(); ++i) {
        // The && leaves occurrence alone on rows with another text. For [ROOMSPEACH] with
        // occurrence 1, row 1 compares 1 with 0 and lowers it to 0, then row 47 compares 0 with 0
        // and is returned.
        if (kTagRows[i].tag == tag && occurrence-- == 0)
            return i;
    }
    // Reached for an unknown text and for an occurrence past the last, such as 2 for [ROOMSPEACH].
    // This is no compile error in itself: a constant built from a misspelt tag simply takes this
    // value.
    return kNoRow;
}

// Slots this file's own code names; later families look theirs up the same way.
inline constexpr std::size_t kWelcomeRow = tagRow("[WELCOME TO]");
inline constexpr std::size_t kNamelessTalkRow = tagRow("[ROOMSPEACH]", 0);
inline constexpr std::size_t kNamelessFramesRow = tagRow("[AV FRAMES ]", 0);
// Occurrence 1 is the second row with this text, slot 47, well after kNamelessTalkRow at slot 1.
inline constexpr std::size_t kTalkRow = tagRow("[ROOMSPEACH]", 1);
inline constexpr std::size_t kLockIconsRow = tagRow("");

static_assert(kWelcomeRow == 0);
static_assert(kNamelessTalkRow == 1 && kNamelessFramesRow == 2);
// A relative check: rows may be added above the pair, but none between [RMUNLOCKED], now 71, and
// the Always row, now 72.
static_assert(kLockIconsRow == tagRow("[RMUNLOCKED]") + 1);
// Ties the last slot, now 218, to [NAMEISUSED], so a row appended below it stops the build until
// this line names the new last tag.
static_assert(tagRow("[NAMEISUSED]") == kTagRowCount - 1);

} // namespace qo::connection

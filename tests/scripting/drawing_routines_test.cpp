// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing rows read the scripts' values and lists and hand them to the room's pictures: Byte
// parameters narrowed, polygon points and pixel strings with bad entries skipped, the Var colour
// of GetImagePixelRGB, and a redraw after each routine. The pictures themselves are the room's
// (tests/room/picture_drawing_test.cpp).
#include "library_fixture.h"

using namespace qo;
using qo::test::LibraryFixture;

namespace {

// Stands in for the room's pictures and writes each drawing call as one line of text: a word for
// the operation, its integers joined by commas, then the colour if there is one. Tests compare
// these lines, so they check what the script library passed on, and in what order, without any
// image being drawn. As calls is an ordinary member, the const pixel() can't append to it and
// shows its arguments through its result instead.
class RecordingPictures final : public scripting::ScriptPictures {
public:
    static QByteArray c(scripting::Rgba v)
    {
        return QByteArray::number(v.r) + ' ' + QByteArray::number(v.g) + ' ' + QByteArray::number(v.b) + ' '
             + QByteArray::number(v.a);
    }
    // Takes 64-bit values so that int arguments and the polygon's 64-bit points go through the
    // same helper without loss; n({1, 0, 5}) gives "1,0,5".
    static QByteArray n(std::initializer_list<qint64> v)
    {
        QByteArrayList parts;
        for (qint64 x : v)
            parts << QByteArray::number(x);
        return parts.join(',');
    }
    void drawPixel(int img, int x, int y, scripting::Rgba v) override { calls << "pixel " + n({img, x, y}) + " " + c(v); }
    void blendPixel(int img, int x, int y, scripting::Rgba v) override { calls << "blend " + n({img, x, y}) + " " + c(v); }
    // Builds the colour from the arguments: image, x and y become red, green and blue, each cut to
    // its low 8 bits, and alpha is a fixed 9. A swapped argument therefore shows up as a swapped
    // channel.
    scripting::Rgba pixel(int img, int x, int y) const override { return {std::uint8_t(img), std::uint8_t(x), std::uint8_t(y), 9}; }
    void fillRectangle(int img, int x, int y, int x2, int y2, scripting::Rgba v) override
    {
        calls << "rect " + n({img, x, y, x2, y2}) + " " + c(v);
    }
    void drawLine(int img, int x, int y, int x2, int y2, scripting::Rgba v) override
    {
        calls << "line " + n({img, x, y, x2, y2}) + " " + c(v);
    }
    // The origin is written beside the points and not added to them, so the text reveals whether
    // the caller had already moved the points by it.
    void drawPolygon(int img, QPoint o, const std::vector<std::pair<std::int64_t, std::int64_t>> &pts, scripting::Rgba v) override
    {
        QByteArray p;
        for (const auto &[x, y] : pts)
            p += ' ' + n({x, y});
        calls << "polygon " + n({img, o.x(), o.y()}) + p + " " + c(v);
    }
    void blobToImage(int img, int blob, int x, int y) override { calls << "blob " + n({img, blob, x, y}); }
    void blockToImage(int img, int block, int x, int y) override { calls << "block " + n({img, block, x, y}); }
    void iconToImage(int img, int icon, int x, int y) override { calls << "icon " + n({img, icon, x, y}); }
    void imageToImage(int d, int x, int y, int s, int sx, int sy, int sx2, int sy2) override
    {
        calls << "copy " + n({d, x, y, s, sx, sy, sx2, sy2});
    }
    void imageToClipboard(int img) override { calls << "clipboard " + n({img}); }
    void imageRectToProp(int img, int x, int y, int x2, int y2) override { calls << "to prop " + n({img, x, y, x2, y2}); }
    void imagePixelToPropPixel(int img, int ix, int iy, int px, int py) override
    {
        calls << "to prop pixel " + n({img, ix, iy, px, py});
    }
    void imageRectToRoomBlob(int img, int b, int x, int y, int x2, int y2) override
    {
        calls << "to blob " + n({img, b, x, y, x2, y2});
    }
    void reloadRoomImage() override { calls << "reload room"; }
    void reloadSpotImage(int i) override { calls << "reload " + n({i}); }

    QByteArrayList calls;
};

} // namespace

class DrawingRoutines : public LibraryFixture {
protected:
    DrawingRoutines() { services->pictures = &pictures; }
    // The pictures member is destroyed before the base fixture, so the host has to be shut down
    // and idle first, and the services' pointer is cleared so that the base teardown can't reach a
    // dead object. A wait that runs out is reported with EXPECT, because ASSERT can't be used in a
    // destructor.
    ~DrawingRoutines() override
    {
        host->shutDown();
        EXPECT_TRUE(host->waitIdle(5000));
        services->pictures = nullptr;
    }
    RecordingPictures pictures;
};

TEST_F(DrawingRoutines, EachRowReadsItsValuesAndRedraws)
{
    struct Case {
        const char *body;
        QByteArrayList calls;
    };
    // A red of 300 arrives as 300 - 256 = 44. Polygon points arrive with the origin added: with
    // origin 10,20 the entry 10,10 becomes 20,30, and 2147483647,1 becomes 2147483657,21, which
    // needs 64 bits. Extreme entries are limited to 1099511627776 either way before the origin 1,1
    // is added, giving 1099511627777 and -1099511627775. Entries with letters, too many numbers or
    // nothing in them are dropped. DrawString needs six numbers an entry, so 7,8,1,1,1 draws
    // nothing, and an alpha of -1 arrives as 255.
    const Case cases[] = {
        {"DrawToImage(0, 5, 6, 300, 2, 3, 255);", {"pixel 0,5,6 44 2 3 255"}},
        {"BlendWithImage(70, -1, 2, 1, 2, 3, 0);", {"blend 70,-1,2 1 2 3 0"}},
        {"DrawRectangle(1, 0, 0, 2147483647, -2147483647, 1, 2, 3, 4);", {"rect 1,0,0,2147483647,-2147483647 1 2 3 4"}},
        {"DrawLine(2, 1, 2, 3, 4, 5, 6, 7, 8);", {"line 2,1,2,3,4 5 6 7 8"}},
        {"DrawPolygon(0, 10, 20, '0,0|10,0|x,5|10,10|3,4,5|2147483647,1', 1, 2, 3, 4);",
         {"polygon 0,10,20 10,20 20,20 20,30 2147483657,21 1 2 3 4"}},
        {"DrawPolygon(0, 1, 1, '9223372036854775807,-9223372036854775808|', 1, 2, 3, 4);",
         {"polygon 0,1,1 1099511627777,-1099511627775 1 2 3 4"}},
        {"DrawString(3, '1,2,300,4,5,-1|bad|7,8,1,1,1|9,9,1,1,1,1');", {"pixel 3,1,2 44 4 5 255", "pixel 3,9,9 1 1 1 1"}},
        {"BlobToImage(0, 65, 1, 2); BlockToImage(1, 112, 3, 4); IconToImage(2, 29, 5, 6);",
         {"blob 0,65,1,2", "block 1,112,3,4", "icon 2,29,5,6"}},
        {"ImageToImage(4, 1, 2, 4, 0, 0, 10, 10); ImageToClipboard(64);", {"copy 4,1,2,4,0,0,10,10", "clipboard 64"}},
        {"ImageRectToProp(0, 1, 2, 3, 4); ImagePixelToPropPixel(0, 1, 2, 223, 224); ImageRectToRoomBlob(0, 7, 1, 2, 3, 4);",
         {"to prop 0,1,2,3,4", "to prop pixel 0,1,2,223,224", "to blob 0,7,1,2,3,4"}},
        {"ReloadRoomImage; ReloadSpotImage(3);", {"reload room", "reload 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // The calls and the redraw count are reset for each row, so that a redraw left over from
        // an earlier row can't satisfy the check below.
        pictures.calls.clear();
        room.redraws = 0;
        ASSERT_NO_FATAL_FAILURE(runRoom(c.body));
        EXPECT_EQ(pictures.calls, c.calls);
        // Any positive count passes, since some rows run several routines in one body.
        EXPECT_GT(room.redraws, 0);
        EXPECT_TRUE(sender.taken().isEmpty()) << "nothing is sent";
        EXPECT_TRUE(chatLines().isEmpty());
    }
    pictures.calls.clear();
    ASSERT_NO_FATAL_FAILURE(runRoom("ReloadSpotImages;"));
    // This has to be an ASSERT, as back() must not be called on an empty list. One script call is
    // expected to fan out into 64 reloads, the last for number 64.
    ASSERT_EQ(pictures.calls.size(), 64);
    EXPECT_EQ(pictures.calls.back(), "reload 64");
}

TEST_F(DrawingRoutines, GetImagePixelRgbFillsItsByteVariables)
{
    // The third argument declares the script's variables. They are Bytes, so the script sends them
    // back as text to make the values visible: 7 and 200 fit, 300 comes back as 44, and 9 is the
    // fixed alpha of the recording pictures.
    ASSERT_NO_FATAL_FAILURE(runRoom("GetImagePixelRGB(7, 200, 300, R, G, B, A);"
                                    "SendData(IntToStr(R) + ',' + IntToStr(G) + ',' + IntToStr(B) + ',' + IntToStr(A));",
                                    "R, G, B, A : Byte"));
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]7,200,44,9"});
}

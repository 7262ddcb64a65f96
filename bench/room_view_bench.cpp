// SPDX-License-Identifier: GPL-3.0-or-later
// The room view's worst dirty frame: 24 users x 16 distinct tile props (384 boxes), 64 spot
// pictures of 256 x 256 with alpha (every fourth bevelled), 30 labels, names, a two-line balloon
// per user and a notice, 1014 x 694. Timed interleaved against a plain QPainter drawing of the
// same scene, after both pictures were checked equal pixel for pixel; prints both sides and
// their ratios, and the resident memory the full room adds. A balloon-only frame (the room below
// the balloons composed already) is timed against the full frame the same way. Pinned to one
// core. Prints figures, asserts nothing.
#include "side_by_side.h"
#include "common/chat_log.h"
#include "common/timers.h"
#include "connection/room_reset.h"
#include "room/balloon_layout.h"
#include "room/balloon_renderer.h"
#include "room/frame_composer.h"
#include "room/mouse_input.h"
#include "room/room_text.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace qo;
using namespace qo::connection;

// An opaque shape with a soft edge, tinted per prop.
avatars::PropRec softProp(int seed, int grid)
{
    avatars::PropRec p;
    p.setId("BENCH" + QByteArray::number(seed));
    p.setGridPos(static_cast<std::uint8_t>(grid));
    const double cx = 80 + (seed * 37) % 64, cy = 80 + (seed * 53) % 64;
    for (int x = 0; x < 224; ++x)
        for (int y = 0; y < 224; ++y) {
            const double d = std::hypot(x - cx, y - cy);
            const int a = d < 50 ? 255 : d < 60 ? static_cast<int>(25.5 * (60 - d)) : 0;
            if (a)
                p.setPixel(x, y, {static_cast<std::uint8_t>(seed * 7), static_cast<std::uint8_t>(x), 90,
                                  static_cast<std::uint8_t>(a)});
        }
    p.setAnchor(avatars::Anchor::TalkX, 150);
    p.setAnchor(avatars::Anchor::TalkY, 60);
    p.setAnchor(avatars::Anchor::NameY, 170);
    return p;
}

QImage spotPicture(int k)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, qRgba(k * 4, x, y, (x + y + k) & 255));
    return img;
}

long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Spot animation of the bench room: states written straight into the record.
struct BenchSpots final : room::SpotAnimationTarget {
    explicit BenchSpots(RoomRec &r) : room(r) {}
    void setSpotState(int spot, int state) override
    {
        room.setSpotByte(spot, SpotByte::State, static_cast<std::uint8_t>(state));
    }
    void requestRedraw() override {}
    void refreshWebSpot(int) override {}
    room::DirectoryRow directoryRow(int) override { return {}; }
    RoomRec &room;
};

// The windows around the frame: nothing to repaint, no editor, no Ctrl; failure texts dropped.
struct BenchWindows final : room::FrameHost, room::SpotEditor, ChatLog {
    void repaint() override {}
    int roomCount() const override { return 24; }
    bool ctrlDown() const override { return false; }
    bool upgradeAnnounced() const override { return false; }
    void setUpgradeIconVisible(bool) override {}
    void setChatInputPointSize(int) override {}
    void showMyPosition(int, int, int) override {}
    bool isVisible() const override { return false; }
    int editedSpot() const override { return -1; }
    void showSpotRect(int, int, int, int) override {}
    bool roomEditMode() const override { return false; }
    void showSpotClampedToZero(bool, bool) override {}
    void addChatLine(QByteArrayView) override {}
};

struct BenchRoom {
    RoomUsers users;
    RoomRec room;
    RoomLocalState local;
    BenchSpots spots{room};
    EventLoopTimers timers;
    BenchWindows windows;
    room::FrameComposer frame{users, room, local, timers, windows, windows, windows, spots};
    room::FrameSettings settings;

    BenchRoom()
    {
        prepareBlankAv(users.blankAv);
        QImage bg(1014, 694, QImage::Format_RGB32);
        bg.fill(qRgb(40, 80, 120));
        frame.setRoomImage(bg);
        for (int s = 1; s <= 64; ++s) {
            room.setSpotRect(s, {std::int16_t((s % 8) * 110), std::int16_t((s / 8) * 70), 256, 256});
            room.setSpotByte(s, SpotByte::State, 1);
            // Every fourth spot bevelled, the three bevel kinds in turn.
            room.setSpotByte(s, SpotByte::Kind, static_cast<std::uint8_t>(s % 4 == 0 ? 211 + (s / 4) % 3 : 20));
            room.setStateByte(s, 1, StateByte::Image, static_cast<std::uint8_t>(s));
            frame.setSpotImage(s, spotPicture(s));
        }
        for (int l = 1; l <= 30; ++l) {
            room.setLabelText(l, "Label number " + QByteArray::number(l));
            room.setLabelByte(l, LabelByte::Visible, 1);
            room.setLabelByte(l, LabelByte::Size, 12);
            room.setLabelByte(l, LabelByte::A, 255);
            room.setLabelByte(l, LabelByte::R, 255);
            room.setLabelX(l, static_cast<std::int16_t>((l % 6) * 160));
            room.setLabelY(l, static_cast<std::int16_t>((l / 6) * 120 + 30));
        }
    }

    // 24 users; `distinct` props each, or all sharing one set of 16.
    void fill(bool distinct)
    {
        std::vector<avatars::PropRec> shared;
        for (int k = 0; k < 16; ++k)
            shared.push_back(softProp(k, 1 + k % 9));
        users.setLastUserIndex(23);
        for (int i = 0; i < 24; ++i) {
            RoomUserRec &u = users[i];
            u.setName("User" + QByteArray::number(i));
            for (int k = 0; k < 16; ++k)
                u.av.props[static_cast<std::size_t>(k)] = distinct ? softProp(i * 16 + k, 1 + k % 9) : shared[k];
            u.av.frameCount = 16;
            u.x = 224 + (i % 6) * 100;
            u.y = 224 + (i / 6) * 40;
            u.z = 0;
        }
    }

    void queueTexts()
    {
        for (int i = 0; i <= users.lastUserIndex(); ++i) {
            users[i].balloonCount = 1;
            users[i].balloonTimer = 0;
            users[i].setBalloon(0, "A balloon of two lines for the benchmark frame");
            users[i].entryTime = timers.now(); // heard from just now: the plates keep their colour
        }
        local.notices.clear();
        local.notices.push("A notice for the benchmark");
    }

    void dirtyFrame()
    {
        queueTexts();
        frame.requestRedraw();
        frame.setFrameReady(true);
        frame.runFrame(settings);
    }

    // Only the balloons and the notice are drawn again; nothing below them asked for a redraw.
    void balloonOnlyFrame()
    {
        queueTexts();
        frame.setFrameReady(true);
        frame.runFrame(settings);
    }
};

// The same scene drawn the plain way: one QPainter on one picture, every picture drawn whole
// from pre-built premultiplied images, texts with drawTextAt, bevels and plates as filled
// rectangles, the balloons' shapes from their layouts. Positions follow the scene's records by
// the same rules as the room view (a prop at the user's point plus 224 per grid step, names
// centred under the AV).
struct Reference {
    QImage target{room::kViewWidth, room::kViewHeight, QImage::Format_RGB32};
    QImage bg;
    struct Picture {
        QPoint at;
        QImage image;
    };
    struct Text {
        QPoint at;
        QString text;
        QColor face;
    };
    struct Span {
        QRect rect;
        QColor colour;
    };
    struct Spot {
        Picture picture;
        std::vector<Span> bevel; // drawn after the picture
    };
    std::vector<Spot> spots;
    std::vector<Picture> boxes;
    std::vector<Text> labels, names;
    std::vector<Span> plates;
    std::vector<room::BalloonLayout> balloons;

    explicit Reference(BenchRoom &r)
    {
        bg = QImage(room::kViewWidth, room::kViewHeight, QImage::Format_RGB32);
        bg.fill(qRgb(40, 80, 120));
        for (int s = 1; s <= 64; ++s) {
            const connection::SpotRect sr = r.room.spotRect(s);
            Spot spot{{QPoint(sr.x, sr.y), spotPicture(s).convertToFormat(QImage::Format_ARGB32_Premultiplied)}, {}};
            const int kind = r.room.spotByte(s, SpotByte::Kind);
            if (kind >= 211 && kind <= 213)
                spot.bevel = bevel(kind, sr.x, sr.y, sr.w, sr.h);
            spots.push_back(std::move(spot));
        }
        static constexpr int kGridDx[10] = {0, -224, 0, 224, -224, 0, 224, -224, 0, 224};
        static constexpr int kGridDy[10] = {0, -224, -224, -224, 0, 0, 0, 224, 224, 224};
        for (int i = 0; i < 24; ++i)
            for (int k = 0; k < 16; ++k) {
                const avatars::PropRec &prop = r.users[i].av.props[static_cast<std::size_t>(k)];
                boxes.push_back({QPoint(r.users[i].x + kGridDx[prop.gridPos()], r.users[i].y + kGridDy[prop.gridPos()]),
                                 room::buildPropBox(prop, {})});
            }
        for (int l = 1; l <= 30; ++l)
            labels.push_back({QPoint(r.room.labelX(l), r.room.labelY(l)), QString::fromLatin1(r.room.labelText(l)),
                              QColor(r.room.labelByte(l, LabelByte::R), r.room.labelByte(l, LabelByte::G),
                                     r.room.labelByte(l, LabelByte::B))});
        const QFontMetrics nameMetrics(room::RoomFonts::font(10));
        for (int i = 0; i < 24; ++i) {
            const RoomUserRec &u = r.users[i];
            const QString name = QString::fromLatin1(u.name);
            const int w = nameMetrics.horizontalAdvance(name);
            const int nameY = u.y + u.av.props[0].anchor(avatars::Anchor::NameY);
            plates.push_back({QRect(u.x + 110 - w / 2, nameY + 2, 4 + 2 * (w / 2), 14),
                              QColor(100, 100, 128)});
            names.push_back({QPoint(u.x + 112 - w / 2, nameY), name, Qt::white});
        }
        room::FontMeasure m(room::RoomFonts::font(13));
        struct NoTarget final : room::BalloonTarget {
            void balloonDrawn() override {}
            void setChatInputPointSize(int) override {}
        } target;
        room::BalloonRenderer renderer(target);
        balloons.push_back(room::layoutNotice("A notice for the benchmark", room::kNormalBalloons, m,
                                              QSize(room::kViewWidth, room::kViewHeight)));
        for (int i = 0; i < 24; ++i)
            balloons.push_back(*renderer.talkLayout(r.users, false, {}, i, r.users[i].balloons[0], 0,
                                                    QSize(room::kViewWidth, room::kViewHeight)));
    }

    // Outer and inner line of each side, lighter at top and left for 211, darker for 212 and 213.
    static std::vector<Span> bevel(int kind, int x, int y, int w, int h)
    {
        const QColor light(196, 196, 196), mid(92, 92, 92), dark(64, 64, 64);
        const QColor outerTopLeft[3] = {light, mid, light}, innerTopLeft[3] = {light, dark, dark};
        const QColor outerBottomRight[3] = {mid, dark, dark}, innerBottomRight[3] = {mid, light, mid};
        const int k = kind - 211;
        return {{QRect(x, y, w, 1), outerTopLeft[k]},
                {QRect(x + 1, y + 1, w - 2, 1), innerTopLeft[k]},
                {QRect(x, y, 1, h), outerTopLeft[k]},
                {QRect(x + 1, y + 1, 1, h - 2), innerTopLeft[k]},
                {QRect(x + w, y, 1, h), outerBottomRight[k]},
                {QRect(x + w - 1, y + 1, 1, h - 2), innerBottomRight[k]},
                {QRect(x + 1, y + h, w, 1), outerBottomRight[k]},
                {QRect(x, y + h - 1, w, 1), innerBottomRight[k]}};
    }

    void draw()
    {
        QPainter p(&target);
        p.drawImage(0, 0, bg);
        for (const Spot &s : spots) {
            p.drawImage(s.picture.at, s.picture.image);
            for (const Span &line : s.bevel)
                p.fillRect(line.rect, line.colour);
        }
        p.setFont(room::RoomFonts::font(12));
        for (const Text &l : labels) {
            room::drawTextAt(p, l.at.x() + 1, l.at.y() + 1, l.text, Qt::black);
            room::drawTextAt(p, l.at.x(), l.at.y(), l.text, l.face);
        }
        for (const Picture &b : boxes)
            p.drawImage(b.at, b.image);
        p.setFont(room::RoomFonts::font(10));
        for (std::size_t k = 0; k < names.size(); ++k) {
            p.fillRect(plates[k].rect, plates[k].colour);
            room::drawTextAt(p, names[k].at.x() + 1, names[k].at.y() + 1, names[k].text, Qt::black);
            room::drawTextAt(p, names[k].at.x(), names[k].at.y(), names[k].text, names[k].face);
        }
        for (const room::BalloonLayout &b : balloons)
            room::BalloonRenderer::paint(p, b, room::RoomFonts::font(13));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
};

// Pixels where two pictures differ (of the same size), and the rectangle holding them.
struct Difference {
    long pixels = 0;
    QRect where;
};
Difference differenceOf(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u)) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    return d;
}

BenchRoom *g_room = nullptr;
Reference *g_reference = nullptr;

void BM_DirtyFrame(benchmark::State &state)
{
    for (auto _ : state)
        g_room->dirtyFrame();
}
BENCHMARK(BM_DirtyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainQPainterReference(benchmark::State &state)
{
    for (auto _ : state)
        g_reference->draw();
}
BENCHMARK(BM_PlainQPainterReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each its own function, for a profiler's toggle (valgrind --toggle-collect=*profiled*).
[[gnu::noinline]] void profiledFrames(int n)
{
    for (int k = 0; k < n; ++k)
        g_room->dirtyFrame();
}

[[gnu::noinline]] void profiledReference(int n)
{
    for (int k = 0; k < n; ++k)
        g_reference->draw();
}

} // namespace

int main(int argc, char **argv)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    room::RoomFonts::ensureLoaded();

    // Memory: the room without users after a warm-up frame, then the full room.
    {
        BenchRoom shared;
        shared.dirtyFrame();
        const long before = residentBytes();
        shared.fill(false);
        shared.dirtyFrame();
        std::printf("resident growth, 24 users in the same 16 props: %.1f MB (limit %.1f MB plus records)\n",
                    (residentBytes() - before) / 1e6, 2.2 * 16 * 200802 / 1e6);
    }
    auto roomPtr = std::make_unique<BenchRoom>();
    roomPtr->dirtyFrame();
    const long before = residentBytes();
    roomPtr->fill(true);
    roomPtr->dirtyFrame();
    std::printf("resident growth, 24 users x 16 distinct props: %.1f MB (limit %.1f MB)\n",
                (residentBytes() - before) / 1e6, 2.2 * 384 * 200802 / 1e6);
    Reference reference(*roomPtr);
    g_room = roomPtr.get();
    g_reference = &reference;
    // For a profiler: QO_BENCH_PROFILE_FRAMES=n runs n full frames and n plain drawings alone.
    if (const int frames = qEnvironmentVariableIntValue("QO_BENCH_PROFILE_FRAMES"); frames > 0) {
        g_room->dirtyFrame();
        profiledFrames(frames);
        profiledReference(frames);
        return 0;
    }

    g_room->dirtyFrame();
    g_reference->draw();
    const Difference d = differenceOf(g_room->frame.mainImage(), g_reference->target);
    if (d.pixels != 0) {
        std::printf("full room frame: %ld pixels differ from the plain QPainter drawing, within (%d, %d) %d x %d\n",
                    d.pixels, d.where.x(), d.where.y(), d.where.width(), d.where.height());
    } else {
        const qo::bench::SideBySide full = qo::bench::timeSideBySide([] { g_room->dirtyFrame(); },
                                                                     [] { g_reference->draw(); }, 1);
        qo::bench::printSideBySideTimes("full room frame", full, 1, "plain QPainter, same pixels");
    }
    g_room->dirtyFrame();
    const QImage composed = g_room->frame.mainImage().copy();
    g_room->balloonOnlyFrame();
    if (g_room->frame.mainImage() != composed) {
        std::printf("balloon-only frame: the picture differs from the full frame's\n");
    } else {
        const qo::bench::SideBySide layered = qo::bench::timeSideBySide([] { g_room->balloonOnlyFrame(); },
                                                                        [] { g_room->dirtyFrame(); }, 1);
        qo::bench::printSideBySideTimes("balloon-only frame", layered, 1, "full room frame");
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The sprite animations: Sofa8, ScurryAll, Heart and Circle.
#include "scripting/sprite_animations.h"

#include "scripting/routine_adapter.h"
#include "scripting/sprite_routines.h"

#include <array>
#include <cmath>

namespace qo::scripting {

namespace {

using namespace std::chrono_literals;

// Plays four timed sprite animations for scripts. Each script routine wraps its environment in
// RunSteps and hands over to a run function that knows only ScriptSteps: work on the host services
// goes through step, waiting through pause. The pictures are offered first, then the pointer is
// read once, and from that fixed point the sprite positions are computed as text and sent. Heart
// and Circle share one frame loop and differ in the function that builds a frame and in the gap
// between frames.
QByteArray entry(int n, int b, int x, int y, int z)
{
    return QByteArray::number(n) + ',' + QByteArray::number(b) + ',' + QByteArray::number(x) + ','
         + QByteArray::number(y) + ',' + QByteArray::number(z) + '|';
}

struct Pointer {
    int x = 0, y = 0;
};

// The lambda writes through a shared pointer, so its target stays alive however long the step
// keeps the lambda. The return line reads that target straight away, so step must have run the
// lambda before it comes back; otherwise the answer would be 0, 0.
Pointer pointer(ScriptSteps &steps)
{
    auto at = std::make_shared<Pointer>();
    steps.step([at](HostServices &s) { *at = {s.roomView().mouseX(), s.roomView().mouseY()}; });
    return *at;
}

// Pictures 1..4 offered in the order 1, 3, 2, 4.
void offerFour(ScriptSteps &steps, const QByteArray &blobs)
{
    const QList<QByteArray> names = animationBlobNames(blobs);
    steps.step([names](HostServices &s) {
        // Picture numbers count from 1 and the name list from 0, hence b - 1.
        for (int b : {1, 3, 2, 4})
            createSpriteByName(s, names[b - 1], b);
        s.roomView().requestRedraw();
    });
}

void frames(ScriptSteps &steps, const QByteArray &blobs, QByteArray (*frame)(int, int, int), std::chrono::milliseconds gap)
{
    offerFour(steps, blobs);
    steps.pause(2000ms);
    // The pointer is read once, after the pause, so the figure stays where the pointer was then,
    // even if it moves during the 16 frames.
    const Pointer p = pointer(steps);
    for (int f = 1; f <= 16; ++f) {
        // Only the pictures change from frame to frame: both frame functions place sprite n at the
        // same spot for each f, so the motion seen is pictures travelling round a still outline.
        const QByteArray list = frame(f, p.x - 32, p.y - 32);
        steps.step([list](HostServices &s) { spritesXyz(s, list); });
        steps.pause(gap);
    }
    steps.step([](HostServices &s) { clearSprites(s); });
}

void sofa8(const ScriptEnv &e, QByteArray s1)
{
    RunSteps steps(e);
    runSofa8(steps, s1);
}

void scurryAll(const ScriptEnv &e, int direction, QByteArray blob)
{
    RunSteps steps(e);
    runScurryAll(steps, direction, blob);
}

void heart(const ScriptEnv &e, QByteArray blobs)
{
    RunSteps steps(e);
    runHeart(steps, blobs);
}

void circle(const ScriptEnv &e, QByteArray blobs)
{
    RunSteps steps(e);
    runCircle(steps, blobs);
}

constexpr auto L1 = Library::List1;

// These rows use onScript, while the single-step sprite routines use onMain: the pauses here
// belong on the script thread, and only the short steps are handed off.
constexpr RoutineRow kRows[] = {
    onScript<&sofa8>("Procedure Sofa8(S1: string)", L1),
    onScript<&scurryAll>("Procedure ScurryAll(Direction : Integer; Blob : String)", L1),
    onScript<&heart>("Procedure Heart(Blobs : String)", L1),
    onScript<&circle>("Procedure Circle(Blobs : String)", L1),
};

} // namespace

// Repeated blanks give empty words, which are dropped before counting. "a" gives a, a, a, a; "a b"
// gives a, b, a, b; "a b c" gives a, b, c, b. With no words all four names are empty. Words after
// the fourth are ignored. b3 is settled before b2 because b2 falls back on it.
QList<QByteArray> animationBlobNames(const QByteArray &blobs)
{
    QList<QByteArray> w = blobs.split(' ');
    w.removeIf([](const QByteArray &b) { return b.isEmpty(); });
    const QByteArray b1 = w.value(0);
    const QByteArray b3 = w.size() > 2 ? w[2] : b1;
    const QByteArray b2 = w.size() > 1 ? w[1] : b3;
    const QByteArray b4 = w.size() > 3 ? w[3] : b2;
    return {b1, b2, b3, b4};
}

// Returns 24 entries, two for each pair. The frame number must not be negative, as f % 4 is used
// as an index; it selects only the pictures, never the positions.
QByteArray heartFrame(int f, int x0, int y0)
{
    // The twelve mirror pairs: pair p is sprites 2p - 1 (the minus side) and 2p.
    struct Pair {
        int dx1, dy1, dx2, dy2;
    };
    // Pair 1 lies on the centre line, 110 above and 170 below the centre; the other eleven share
    // one Y and have opposite X offsets.
    static constexpr std::array<Pair, 12> kPairs{{{0, -110, 0, 170},
                                                  {-30, 140, 30, 140},
                                                  {-60, 110, 60, 110},
                                                  {-90, 85, 90, 85},
                                                  {-120, 60, 120, 60},
                                                  {-140, 25, 140, 25},
                                                  {-150, -20, 150, -20},
                                                  {-150, -70, 150, -70},
                                                  {-140, -120, 140, -120},
                                                  {-108, -155, 108, -155},
                                                  {-70, -160, 70, -160},
                                                  {-30, -140, 30, -140}}};
    // The four slots by f mod 4 = 0, 1, 2, 3.
    static constexpr std::array<std::array<int, 4>, 4> kRotation{{{2, 3, 4, 1}, {1, 2, 3, 4}, {4, 1, 2, 3}, {3, 4, 1, 2}}};
    const std::array<int, 4> &rot = kRotation[std::size_t(f % 4)];
    QByteArray list;
    for (int p = 1; p <= 12; ++p) {
        const Pair &pair = kPairs[std::size_t(p - 1)];
        // The four slots repeat along the pairs, so pairs 1, 5 and 9 show the same picture. In
        // frame 1 the row is 1, 2, 3, 4 and picture 1 is on pair 1; in frame 2 the row is 4, 1, 2,
        // 3 and it has moved on to pair 2.
        const int b = rot[std::size_t((p - 1) % 4)];
        list += entry(2 * p - 1, b, x0 + pair.dx1, y0 + pair.dy1, 255);
        list += entry(2 * p, b, x0 + pair.dx2, y0 + pair.dy2, 255);
    }
    return list;
}

// Sprites 1 to 32 lie on a circle of radius 132, and 32 radians go round it about five times.
// Sprite 1 is at cos 1 * 132 = 71.3 and sin 1 * 132 = 111.1, so at x0 + 71, y0 + 111. In frame 1
// its picture is kBlob[2], which is 4.
QByteArray circleFrame(int f, int x0, int y0)
{
    static constexpr std::array<int, 4> kBlob{2, 1, 4, 3}; // by (f + k) mod 4 = 0, 1, 2, 3
    QByteArray list;
    for (int k = 1; k <= 32; ++k) {
        // The angle is k radians, not k/32 of a turn; trunc rounds toward zero.
        const int x = x0 + int(std::trunc(std::cos(double(k)) * 132));
        const int y = y0 + int(std::trunc(std::sin(double(k)) * 132));
        list += entry(k, kBlob[std::size_t((f + k) % 4)], x, y, 255);
    }
    return list;
}

void runSofa8(ScriptSteps &steps, const QByteArray &s1)
{
    steps.step([s1](HostServices &s) {
        for (int b = 1; b <= 8; ++b)
            createSpriteByName(s, s1 + QByteArray::number(b), b);
    });
    const Pointer p = pointer(steps);
    QByteArray list;
    for (int c = 0; c <= 11; ++c) {
        // Each column shows a picture and the next one below it. The upper pictures run 1, 3, 5,
        // then 3 and 5 in turn for columns 3 to 10, then 7, so pictures 1, 2 and 7, 8 appear only
        // at the two ends.
        int first = 0;
        if (c <= 2)
            first = 2 * c + 1; // 1, 3, 5
        else if (c == 11)
            first = 7;
        else
            first = c % 2 == 1 ? 3 : 5;
        // X does not depend on the pointer: the columns run from 11 to 11 + 64 * 11 = 715.
        const int x = 11 + 64 * c;
        list += entry(2 * c + 1, first, x, p.y, 0);
        list += entry(2 * c + 2, first + 1, x, p.y + 64, 0);
    }
    // Both rows go out as one list of 24 sprites, and they are not cleared at the end.
    steps.step([list](HostServices &s) { spritesXyz(s, list); });
}

void runScurryAll(ScriptSteps &steps, int direction, const QByteArray &blob)
{
    steps.step([blob](HostServices &s) { createSpriteByName(s, blob, 1); });
    steps.pause(3000ms);
    const Pointer p = pointer(steps);
    const int x0 = p.x - 32, y0 = p.y - 32;
    // Keypad directions: the step of each coordinate per 32 pixels.
    static constexpr std::array<std::array<int, 2>, 10> kDirs{
        {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
    // This test also keeps the index inside kDirs for whatever number a script passes.
    const bool places = direction >= 1 && direction <= 9 && direction != 5;
    for (int i = 0; i <= 32; ++i) {
        if (places) {
            const auto &d = kDirs[std::size_t(direction)];
            // Each position is worked out from the start, not from the last one. Direction 9 is
            // {1, -1}, so i = 2 gives x0 + 64, y0 - 64; i = 0 shows the sprite at the start and i
            // = 32 puts it 1024 pixels away.
            const int x = x0 + d[0] * 32 * i, y = y0 + d[1] * 32 * i;
            steps.step([x, y](HostServices &s) { spriteXyz(s, 1, 1, x, y, 0); });
        }
        steps.pause(200ms);
    }
    steps.step([](HostServices &s) { clearSprite(s, 1); });
}

// With the 2 s wait, the pauses add up to 8.4 s for Heart and 6.8 s for Circle.
void runHeart(ScriptSteps &steps, const QByteArray &blobs) { frames(steps, blobs, &heartFrame, 400ms); }
void runCircle(ScriptSteps &steps, const QByteArray &blobs) { frames(steps, blobs, &circleFrame, 300ms); }

std::span<const RoutineRow> spriteAnimationRoutines() { return kRows; }

} // namespace qo::scripting

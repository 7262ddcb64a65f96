// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor on a full room (64 spots, every list part present): the 71 definition lines
// built from one snapshot, and the fold and show of the shown elements; the restore's look-up of an
// ID missing from a 2,000-record prop set; and the main thread's longest stall while a 64 MiB room
// package is copied and zipped.
#include "avatars/prop_record.h"
#include "avatars/prop_set_file.h"
#include "common/chat_log.h"
#include "common/prompts.h"
#include "tools/room_definition_lines.h"
#include "tools/room_editor_model.h"
#include "tools/room_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qo;

namespace {

// Fills the room by its setters, with spots, avatars and props counted from 1 but states from 0.
// Names and numbers are derived from the index, so the spots differ from one another.
connection::RoomRec fullRoom()
{
    connection::RoomRec room;
    room.setUid("00ABCDEF271226083000123");
    room.setAvCount(32);
    room.setArrivalAv(1);
    for (int i = 1; i <= 64; ++i) {
        room.setUrl(i, "http://example.invalid/" + QByteArray::number(i));
        room.setLabelText(i, "label " + QByteArray::number(i));
        room.setImageName(i, "picture" + QByteArray::number(i) + ".png");
        room.setMediaName(i, "sound" + QByteArray::number(i) + ".wav");
        // The second coordinate is negative, so spot 5 has {5, -5, 40, 40} and signed values are
        // covered too.
        room.setSpotRect(i, {std::int16_t(i), std::int16_t(-i), 40, 40});
        // Both ends are included, which makes 201 states per spot. The largest delay is 200 * 7 =
        // 1400 and the lowest coordinate -200, so both fit their 16-bit types.
        for (int s = 0; s <= 200; ++s) {
            room.setStateWord(i, s, connection::StateWord::Delay, std::uint16_t(s * 7));
            room.setStateCoord(i, s, connection::StateCoord::ImageX, std::int16_t(-s));
        }
    }
    // 32 avatars with 16 props each give 512 entries, all with the same 16-character ID.
    for (int av = 1; av <= 32; ++av)
        for (int p = 1; p <= 16; ++p)
            room.setRoomAvPropId(av, p, "0123456789ABCDEF");
    return room;
}

// Questions are answered with no or with nothing at once, so the model cannot stop the bench to
// wait for a user.
class SilentPrompts : public Prompts {
public:
    bool askYesNo(const QString &) override { return false; }
    std::optional<QByteArray> askText(const QByteArray &, const QByteArray &, bool, const QByteArray &) override
    {
        return std::nullopt;
    }
    std::optional<QString> askSavePath(const QString &, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> askOpenPath(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void showMessage(const QString &) override {}
};

void FullRoomLinesBuilt(benchmark::State &state)
{
    const connection::RoomRec room = fullRoom();
    for (auto _ : state) {
        auto lines = tools::definitionLines(room);
        benchmark::DoNotOptimize(lines);
    }
    // The target is only text in the report; a slower run does not fail.
    state.SetLabel("71 lines; target under 5 ms");
}
BENCHMARK(FullRoomLinesBuilt)->Unit(benchmark::kMillisecond);

void FoldAndShow(benchmark::State &state)
{
    SilentPrompts prompts;
    tools::RoomEditorModel model(prompts);
    // The room is assigned through the reference that room() returns, before the loop, so filling
    // it is not timed.
    model.room() = fullRoom();
    for (auto _ : state) {
        model.showRecord(1);
        benchmark::DoNotOptimize(model.fold());
    }
    state.SetLabel("64-spot room; target under 2 ms");
}
BENCHMARK(FoldAndShow)->Unit(benchmark::kMillisecond);

// A set of 2,000 records written sparsely: only each record's ID is stored, the pictures are holes.
void MissingIdInLargeSet(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.vps"));
    {
        // The inner block ends the file's life, which closes and flushes it before the set is
        // opened for reading.
        QFile f(path);
        // The file gets its full length first, so the last record is complete although only its ID
        // is written.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(2000) * avatars::kPropRecSize)) {
            state.SkipWithError("cannot write the set");
            return;
        }
        for (int i = 0; i < 2000; ++i) {
            // The IDs run from 1000000000000000 to 1000000000001999, all 16 digits long. The one
            // searched for has the same length and matches none of them, so no record can end the
            // search early.
            const QByteArray id = QByteArray::number(1000000000000000LL + i);
            // Record i starts at i times the record size and the ID lies at a fixed offset within
            // it: first a length byte, here 16, then the characters.
            f.seek(qint64(i) * avatars::kPropRecSize + avatars::kPropLayout.id);
            f.putChar(char(id.size()));
            f.write(id);
        }
    }
    const avatars::PropSetFile set(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(set.findById("9999999999999999"));
    state.SetLabel("2,000 records; target under 20 ms");
}
BENCHMARK(MissingIdInLargeSet)->Unit(benchmark::kMillisecond);

class DroppedLines : public ChatLog {
public:
    void addChatLine(QByteArrayView) override {}
};

// The main thread ticks every millisecond while the worker packs; the longest gap is the stall.
void PackageStall(benchmark::State &state)
{
    QTemporaryDir dir;
    tools::PackagePlan plan;
    plan.archive = dir.filePath(QStringLiteral("room.zip"));
    plan.tempFolder = dir.filePath(QStringLiteral("ziptemp"));
    QDir().mkpath(plan.tempFolder);
    plan.qorName = QStringLiteral("room.qor");
    plan.qor = QByteArray(229440, '\0');
    // 4 MiB, written 16 times for the 64 MiB in total. It may start uninitialised because
    // fillRange overwrites all of it for each file. Random data hardly compresses, so the zip step
    // cannot shrink its output to almost nothing.
    QByteArray chunk(4 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (int i = 0; i < 16; ++i) {
        rng.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        const QString name = QStringLiteral("media%1.wav").arg(i);
        QFile f(dir.filePath(name));
        // A short write counts as a failure too, since the package would then be smaller than the
        // label says.
        if (!f.open(QIODevice::WriteOnly) || f.write(chunk) != chunk.size()) {
            state.SkipWithError("cannot write the media");
            return;
        }
        plan.copies.append({f.fileName(), name});
    }
    DroppedLines chat;
    for (auto _ : state) {
        // Each pass starts without an archive from an earlier one.
        QFile::remove(plan.archive);
        tools::RoomPackage package(chat);
        QEventLoop loop;
        // Connected before the start, so the signal that ends the loop cannot be missed.
        QObject::connect(&package, &tools::RoomPackage::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(1);
        // Each tick measures the time since the one before: ticks at 3 ms and 40 ms make a gap of
        // 37 ms. The timer fires on the main thread, so a blocked thread shows up as a late tick.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        // The clock starts before the package does, so time that start() itself spends on the main
        // thread falls into the first gap.
        clock.start();
        tick.start();
        package.start(plan);
        loop.exec();
        state.counters["longest_stall_ms"] = double(longest);
    }
    state.SetLabel("64 MiB; target: longest main-thread stall under 50 ms");
}
BENCHMARK(PackageStall)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The package bench needs an event loop for the worker's lines.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The benchmark library has taken out the arguments it knows; anything left over ends the
    // program with status 1 before a bench runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

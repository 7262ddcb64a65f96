// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor on a full room (64 spots, every list part present): the 71 definition lines
// built from one snapshot, and the fold and show of the shown elements.
#include "common/prompts.h"
#include "tools/room_definition_lines.h"
#include "tools/room_editor_model.h"

#include <benchmark/benchmark.h>

using namespace qo;

namespace {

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
        room.setSpotRect(i, {std::int16_t(i), std::int16_t(-i), 40, 40});
        for (int s = 0; s <= 200; ++s) {
            room.setStateWord(i, s, connection::StateWord::Delay, std::uint16_t(s * 7));
            room.setStateCoord(i, s, connection::StateCoord::ImageX, std::int16_t(-s));
        }
    }
    for (int av = 1; av <= 32; ++av)
        for (int p = 1; p <= 16; ++p)
            room.setRoomAvPropId(av, p, "0123456789ABCDEF");
    return room;
}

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
    state.SetLabel("71 lines; target under 5 ms");
}
BENCHMARK(FullRoomLinesBuilt)->Unit(benchmark::kMillisecond);

void FoldAndShow(benchmark::State &state)
{
    SilentPrompts prompts;
    tools::RoomEditorModel model(prompts);
    model.room() = fullRoom();
    for (auto _ : state) {
        model.showRecord(1);
        benchmark::DoNotOptimize(model.fold());
    }
    state.SetLabel("64-spot room; target under 2 ms");
}
BENCHMARK(FoldAndShow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

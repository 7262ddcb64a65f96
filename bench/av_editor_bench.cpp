// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's heaviest steps, without painting: one brush step with both Apply toggles up
// (undo point, block, both mask passes), a flood fill over the whole picture, the 20th corner of
// a polygon and a "To Props" append. Times are per step, in microseconds.
#include "avatars/editor/av_editor.h"

#include <QTemporaryDir>
#include <cmath>
#include <benchmark/benchmark.h>

using namespace qo::avatars;

namespace {

class NoHost final : public AvEditorHost {
public:
    void addChatLine(QByteArrayView) override {}
    QByteArray newPropId() override { return "BENCH" + QByteArray::number(++n); }
    QString activePropSetPath() const override { return path; }
    void propSetAppended(const QString &, int) override {}
    void enterChatLine(const QByteArray &) override {}
    std::optional<QByteArray> chatLineKeyUp(bool, bool, bool, bool) override { return std::nullopt; }
    void showImporter() override {}
    void openTutorial() override {}
    QString path;
    int n = 0;
};

class NoChooser final : public PictureChooser {
public:
    std::optional<ChosenFile> openPicture(const char *, const QString &) override { return std::nullopt; }
    std::optional<ChosenFile> savePicture(const char *, const QString &) override { return std::nullopt; }
    bool confirmOverwrite(const QString &) override { return false; }
    bool askYesNo(const QString &) override { return false; }
    void showMessage(const QString &) override {}
};

struct Editor {
    QTemporaryDir dir;
    NoHost host;
    NoChooser chooser;
    AvEditor editor{host, chooser, dir.path()};
};

void BM_BrushStepBothTogglesUp(benchmark::State &state)
{
    Editor e;
    // Both up cannot be chosen through the toggles; the mask is set directly for the worst case.
    e.editor.tools.mask = {false, false};
    int x = 0;
    for (auto _ : state) {
        e.editor.tools.press(3 * (x++ % 224), 300, MouseButton::Left);
        e.editor.tools.release(0, 0, MouseButton::Other);
    }
}
BENCHMARK(BM_BrushStepBothTogglesUp)->Unit(benchmark::kMicrosecond);

void BM_WholePictureFill(benchmark::State &state)
{
    Editor e;
    e.editor.chooseTool(ToolMode::Fill);
    int n = 0;
    for (auto _ : state) {
        e.editor.colour.red = ++n % 2 ? 255 : 0;
        e.editor.tools.press(10, 10, MouseButton::Left);
        e.editor.tools.release(10, 10, MouseButton::Left);
    }
}
BENCHMARK(BM_WholePictureFill)->Unit(benchmark::kMicrosecond);

void BM_TwentiethPolygonCorner(benchmark::State &state)
{
    Editor e;
    e.editor.chooseTool(ToolMode::Polygon);
    for (auto _ : state) {
        state.PauseTiming();
        e.editor.tools.restartPolygon();
        for (int k = 0; k < 19; ++k) {
            const int x = 3 * (112 + int(100 * std::cos(k * 0.33))), y = 3 * (112 + int(100 * std::sin(k * 0.33)));
            e.editor.tools.press(x, y, MouseButton::Left);
            e.editor.tools.release(x, y, MouseButton::Left);
        }
        state.ResumeTiming();
        e.editor.tools.press(3 * 20, 3 * 200, MouseButton::Left);
        e.editor.tools.release(3 * 20, 3 * 200, MouseButton::Left);
    }
}
BENCHMARK(BM_TwentiethPolygonCorner)->Unit(benchmark::kMicrosecond);

void BM_ToPropsAppend(benchmark::State &state)
{
    Editor e;
    e.host.path = e.dir.filePath(QStringLiteral("bench.vps"));
    for (auto _ : state)
        e.editor.toProps();
}
BENCHMARK(BM_ToPropsAppend)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();

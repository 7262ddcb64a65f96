// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor on a 10,000-line script: loading it into the window's text control, Find All
// of a word on every line, building the lines Send Script To Logs says, and counting the lines.
#include "scripting/script_editor_text.h"
#include "scripting/ui/script_editor_form.h"

#include <Qsci/qsciscintilla.h>
#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using namespace qo::scripting;

// Two opening lines, 9,997 Talk statements and a closing "end." without a line break make exactly
// 10,000 lines, numbered in the text from 0 to 9996. Lines are separated by CR LF.
QString bigScript()
{
    QString text = QStringLiteral("Program big;\r\nbegin\r\n");
    for (int i = 0; i < 9997; ++i)
        text += QStringLiteral("  Talk('line %1 of the script');\r\n").arg(i);
    text += QStringLiteral("end.");
    return text;
}

// A host whose actions do nothing, so the benchmarks time only the editor's side. Message lines
// are the exception: they are kept because BM_FindAllOnEveryLine passes them on to the form.
// sayInRoom reports every line as sent.
struct Idle final : ScriptEditorHost {
    QByteArrayList messages;
    void compile(const QByteArray &, const QByteArray &) override {}
    void run(const QByteArray &, const QByteArray &) override {}
    void clearMessages() override { messages.clear(); }
    void addMessages(const QByteArrayList &lines) override { messages << lines; }
    Said sayInRoom(const QByteArray &, QString *) override { return Said::Sent; }
    void chatLine(const QByteArray &) override {}
    std::optional<QString> roomScriptPath(bool *) override { return std::nullopt; }
    QString scriptsFolder() const override { return {}; }
    void openWebPage(const QByteArray &) override {}
    void enterChatLine(const QByteArray &) override {}
    std::optional<QByteArray> chatKeyUp(int, bool, bool, bool) override { return std::nullopt; }
};

void BM_LoadIntoTheEditor(benchmark::State &state)
{
    Idle host;
    qo::scripting::ui::ScriptEditorForm form(host, nullptr);
    const QString text = bigScript();
    // Only the first pass fills an empty control; later passes replace a full 10,000-line text, so
    // the figure includes dropping the old one.
    for (auto _ : state)
        form.scriptEditor()->setText(text);
}
BENCHMARK(BM_LoadIntoTheEditor)->Unit(benchmark::kMillisecond);

void BM_FindAllOnEveryLine(benchmark::State &state)
{
    Idle host;
    qo::scripting::ui::ScriptEditorForm form(host, nullptr);
    form.scriptEditor()->setText(bigScript());
    for (auto _ : state) {
        form.model().searchTextChanged();
        form.model().findAll(QStringLiteral("talk"));
        form.showMessages(host.messages);
        // Emptied after showing, so that no pass displays lines gathered by an earlier one.
        host.messages.clear();
    }
}
BENCHMARK(BM_FindAllOnEveryLine)->Unit(benchmark::kMillisecond);

// Times splitting the text and building the lines together. BM_LineCount runs the same split
// alone, so the gap between the two figures is roughly the cost of sendLines.
void BM_SendLines(benchmark::State &state)
{
    const QString text = bigScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(sendLines(scriptLines(text)));
}
BENCHMARK(BM_SendLines)->Unit(benchmark::kMillisecond);

void BM_LineCount(benchmark::State &state)
{
    const QString text = bigScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(scriptLines(text).size());
}
BENCHMARK(BM_LineCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin; offscreen
    // lets the form exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

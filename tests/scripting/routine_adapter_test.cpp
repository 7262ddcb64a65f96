// SPDX-License-Identifier: GPL-3.0-or-later
// The template adapters through the engine: arguments, results and Var parameters cross both on
// the script thread and through the hand-off to the main thread.
#include "scripting/main_thread_call.h"
#include "scripting/routine_adapter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace qo;
using namespace qo::scripting;

namespace {

// Changes its three Var parameters so that a lost copy in either direction shows. With 20, "a",
// "x" and 2.0 it gives 41, "a!" and "y".
void bump(const ScriptEnv &, Var<int> &i, Var<QByteArray> &s, Var<char> &c, double scale)
{
    EXPECT_TRUE(onMainThread());
    i.value = int(i.value * scale) + 1;
    s.value += "!";
    c.value = char(c.value + 1);
}

// Mixes the arguments with a value from the run's own environment, so the result also shows that
// the right run was current.
QByteArray join(const ScriptEnv &e, QByteArray a, int n, bool flag)
{
    return a + QByteArray::number(n) + (flag ? "T" : "F") + e.run().who;
}

// An empty error means success only if loaded is true, since a run that did not load is not
// executed.
struct Result {
    std::optional<script::RunError> error;
    bool loaded = false;
};

// Compiles and runs `source` on a thread of its own with the two test routines, the main thread
// serving hand-offs meanwhile.
Result runOnScriptThread(const std::string &source)
{
    constexpr RoutineRow rows[] = {
        onMain<&bump>("Procedure Bump(Var I : Integer; Var S : String; Var C : Char; F : Double)", Library::List1),
        onScript<&join>("Function Join(A : String; N : Integer; B : Boolean) : String", Library::List1),
    };
    script::Compiler compiler;
    // The compiler must know the declarations before it compiles a source that calls them.
    for (const RoutineRow &r : rows)
        EXPECT_TRUE(compiler.addDeclaration(r.declaration));
    EXPECT_TRUE(compiler.compile(source)) << compiler.messages().front().toString();
    script::Bindings bindings;
    // The environment is looked up at the time of the call, on the script thread, where the worker
    // has set it.
    bindings.add("Bump", [a = rows[0].adapter](script::HostCall &c) { a(ScriptEnv::current(), c); });
    bindings.add("Join", [a = rows[1].adapter](script::HostCall &c) { a(ScriptEnv::current(), c); });

    auto ctx = std::make_shared<RunContext>();
    ctx->data.who = "W";
    ctx->services = std::make_shared<HostServices>();
    Result result;
    std::atomic<bool> done{false};
    // Captures the locals by reference, which holds because the join comes before they go out of
    // scope.
    std::thread worker([&] {
        ScriptEnv::setCurrent(ctx);
        script::Run run(compiler.program(), bindings, {});
        result.loaded = run.loaded();
        if (run.loaded())
            result.error = run.execute(*ctx->cancel);
        ScriptEnv::setCurrent(nullptr);
        done = true;
    });
    // The main thread has to process events here, because Bump waits for it; a bare join would
    // block both threads.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The join also makes the worker's writes to result visible before it is returned.
    worker.join();
    return result;
}

} // namespace

TEST(RoutineAdapter, VarParametersAndResultsCrossTheHandOff)
{
    // The script compares the values itself and raises the wrong text as its error, so a failure
    // prints what really came back.
    const Result r = runOnScriptThread(
        "var i : Integer; s : String; c : Char; t : String;\n"
        "begin\n"
        "  i := 20; s := 'a'; c := 'x';\n"
        "  Bump(i, s, c, 2.0);\n"
        "  t := Join(s, i, c = 'y');\n"
        "  if t <> 'a!41TW' then RaiseException(erCustomError, t);\n"
        "end.");
    ASSERT_TRUE(r.loaded);
    EXPECT_FALSE(r.error) << r.error->text();
}

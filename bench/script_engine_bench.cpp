// SPDX-License-Identifier: GPL-3.0-or-later
// The script engine against Lua 5.4 on four programs (a counting loop, recursion, string appends,
// a quicksort), plus the compile of a generated 2,000-line script with 240 host declarations.
// After the Google Benchmark figures it prints one line per program: both times, timed interleaved,
// and the min and median of their ratio.
#include "scripting/engine/engine.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace qo::script;

// One program written in both languages. The Pascal text hands its result to Print, the Lua text
// returns it as a string, and both must equal expect.
struct Pair
{
    const char *name;
    const char *pascal;
    const char *lua;
    const char *expect;
};

// The expected values follow from the programs: the loop adds 0 to 99, which is 4950, 100,000
// times, giving 495000000. The quicksort fills its array from the same recurrence on both sides
// (1, then 149, then 11249), so both sort identical data. The append program grows one string in
// Pascal but joins a table in Lua.
const Pair kPairs[] = {
    {"loop", "var I, S: Integer; begin S := 0; for I := 1 to 10000000 do S := S + I mod 100; Print(IntToStr(S)); end.",
     "local s = 0 for i = 1, 10000000 do s = s + i % 100 end return tostring(s)", "495000000"},
    {"fib", "function Fib(N: Integer): Integer; begin if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2); end;"
            " begin Print(IntToStr(Fib(27))); end.",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return tostring(fib(27))", "196418"},
    {"append", "var I: Integer; S: String; begin for I := 0 to 99999 do S := S + Chr(65 + I mod 26); Print(IntToStr(Length(S))); end.",
     "local t = {} for i = 0, 99999 do t[#t + 1] = string.char(65 + i % 26) end local s = table.concat(t) return tostring(#s)",
     "100000"},
    {"quicksort",
     "var A: array of Integer; I, X: Integer; Ok: Boolean;\n"
     "procedure Sort(L, R: Integer); var I, J, P, T: Integer; begin I := L; J := R; P := A[(L + R) div 2];\n"
     "  repeat while A[I] < P do I := I + 1; while A[J] > P do J := J - 1;\n"
     "    if I <= J then begin T := A[I]; A[I] := A[J]; A[J] := T; I := I + 1; J := J - 1; end; until I > J;\n"
     "  if L < J then Sort(L, J); if I < R then Sort(I, R); end;\n"
     "begin SetLength(A, 10000); X := 1; for I := 0 to 9999 do begin X := (X * 75 + 74) mod 65537; A[I] := X; end;\n"
     "  Sort(0, 9999); Ok := True; for I := 1 to 9999 do if A[I - 1] > A[I] then Ok := False;\n"
     "  if Ok then Print('sorted') else Print('unsorted'); end.",
     "local a = {} local x = 1 for i = 0, 9999 do x = (x * 75 + 74) % 65537 a[i] = x end\n"
     "local function sort(l, r) local i, j = l, r local p = a[(l + r) // 2]\n"
     "  repeat while a[i] < p do i = i + 1 end while a[j] > p do j = j - 1 end\n"
     "    if i <= j then a[i], a[j] = a[j], a[i] i = i + 1 j = j - 1 end until i > j\n"
     "  if l < j then sort(l, j) end if i < r then sort(i, r) end end\n"
     "sort(0, 9999) for i = 1, 9999 do if a[i - 1] > a[i] then return 'unsorted' end end return 'sorted'",
     "sorted"},
};

// Compiles against a SYSTEM unit that declares just Print; runPascal supplies its implementation
// under the same name. On failure the first message goes to stderr and the result is null. The
// program is shared and const, so one compile serves many runs.
std::shared_ptr<const Program> compilePascal(const std::string &src)
{
    Compiler c;
    c.setUnitCallback([](Compiler &cc, const std::string &unit) {
        if (unit != "SYSTEM") return false;
        cc.addDeclaration("Procedure Print(S : String)");
        return true;
    });
    if (!c.compile(src)) {
        std::fprintf(stderr, "%s\n", c.messages().empty() ? "compile failed" : c.messages()[0].toString().c_str());
        return nullptr;
    }
    return c.program();
}

// Builds fresh bindings and a fresh Run for each call, so no state carries over between
// iterations. Each Print overwrites out, so the last printed text is the result. A runtime error
// comes back as text starting with "error: ", which matches no expected value.
std::string runPascal(const std::shared_ptr<const Program> &prog)
{
    std::string out;
    Bindings b;
    b.add("Print", [&](HostCall &c) { out = c.str(0); });
    Run r(prog, b, {});
    CancelToken cancel;
    if (auto e = r.execute(cancel)) return "error: " + e->text();
    return out;
}

// Each call opens a new state, loads the standard libraries, then parses and runs the source, so
// all of that is part of the Lua time.
std::string runLua(const char *src)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    std::string out;
    // The string belongs to the Lua state, so it is copied into out before lua_close. On an error
    // the top of the stack holds the message; a value with no string form gives "lua error".
    if (luaL_dostring(L, src) == LUA_OK && lua_isstring(L, -1)) out = lua_tostring(L, -1);
    else out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "lua error";
    lua_close(L);
    return out;
}

void BM_Pascal(benchmark::State &state, const Pair *p)
{
    // Compiled once outside the timed loop, so the figure covers binding and running only.
    auto prog = compilePascal(p->pascal);
    for (auto _ : state) benchmark::DoNotOptimize(runPascal(prog));
}

void BM_Lua(benchmark::State &state, const Pair *p)
{
    for (auto _ : state) benchmark::DoNotOptimize(runLua(p->lua));
}

// Each of the 222 procedures takes nine lines, 1,998 in all; with the declaration line and the
// three-line main block that makes 2,002. The procedures call H0 to H221, which must be among the
// names BM_CompileLarge declares. The main block calls none of them, as the script is only
// compiled.
std::string generatedScript()
{
    std::string src = "var G: Integer; S: String;\n";
    for (int k = 0; k < 222; ++k) {
        src += "procedure P" + std::to_string(k) + "(X: Integer; const T: String);\nvar I: Integer;\nbegin\n"
               "  for I := 1 to X do begin\n    G := G + I * 2;\n    S := S + T;\n  end;\n"
               "  if G > 100 then H" + std::to_string(k % 240) + "(G, 'x');\nend;\n";
    }
    src += "begin\n  G := 0;\nend.\n";
    return src;
}

void BM_CompileLarge(benchmark::State &state)
{
    std::string src = generatedScript();
    for (auto _ : state) {
        // A new Compiler per pass, so parsing the 240 host declarations is timed along with the
        // script.
        Compiler c;
        c.setUnitCallback([](Compiler &cc, const std::string &unit) {
            if (unit != "SYSTEM") return false;
            for (int k = 0; k < 240; ++k) cc.addDeclaration("Procedure H" + std::to_string(k) + "(X : Integer; S : String)");
            return true;
        });
        if (!c.compile(src)) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError(c.messages().empty() ? "compile failed" : c.messages()[0].toString().c_str());
            return;
        }
    }
    state.counters["lines"] = double(std::count(src.begin(), src.end(), '\n'));
}

} // namespace

int main(int argc, char **argv)
{
    for (const Pair &p : kPairs) {
        // p is a reference, so &p points into kPairs, which outlives the registered benchmarks; a
        // copy in the loop variable would leave them a dangling pointer.
        benchmark::RegisterBenchmark((std::string("Pascal/") + p.name).c_str(), BM_Pascal, &p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Lua/") + p.name).c_str(), BM_Lua, &p)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("CompileGenerated2000Lines", BM_CompileLarge)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both sides interleaved in one process, each checked for the expected result first.
    std::printf("\n");
    for (const Pair &p : kPairs) {
        auto prog = compilePascal(p.pascal);
        // compilePascal has already printed the reason.
        if (!prog) return 1;
        const std::string a = runPascal(prog), b = runLua(p.lua);
        // Checked before timing, so a ratio is printed only for a program both engines got right.
        // The first mismatch ends the process with exit code 1, leaving the remaining programs
        // untimed.
        if (a != p.expect || b != p.expect) {
            std::printf("%-10s MISMATCH: engine %s, lua %s, expected %s\n", p.name, a.c_str(), b.c_str(), p.expect);
            return 1;
        }
        // The Pascal side reuses the program compiled above, while the Lua side parses its source
        // on every call, as in the separate benchmarks.
        const qo::bench::SideBySide s = qo::bench::timeSideBySide([&] { benchmark::DoNotOptimize(runPascal(prog)); },
                                                                  [&] { benchmark::DoNotOptimize(runLua(p.lua)); }, 1, 21);
        qo::bench::printSideBySideTimes(p.name, s, 1, "Lua 5.4");
    }
    return 0;
}

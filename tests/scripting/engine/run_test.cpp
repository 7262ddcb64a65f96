// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time behaviour: errors with procedure and line, imports checked at load, the room profile,
// cancel, the memory budget and call-depth bound, and one program run by several threads.
#include "script_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qo::script::test {
namespace {

// Small scripts go through Harness, and the tests check what comes back in the Outcome: the first
// compile message, whether the program loaded, the run-time error and the printed text. Most tests
// call Harness::run, which compiles, loads and runs in one step. A few compile once and build a
// Run themselves, to use other options or to load one program several times. The later tests feed
// the compiler cut-off, random and very large sources, and bound the random runs with a step cap
// and a memory budget.
struct ErrCase
{
    const char *name;
    const char *source;
    ErrorCode code;
    // 0 is the main block. A declared routine is numbered by its order in the source, so B,
    // declared after A, is 2.
    int proc;
    int line;
    // Compared for equality, so it has to include the detail after the colon, such as the index in
    // "Out of range: 3".
    const char *text;
};

class RunErrors : public ::testing::TestWithParam<ErrCase>
{
};

TEST_P(RunErrors, CodeProcedureAndLine)
{
    Harness h;
    Outcome o = h.run(GetParam().source);
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    // An ASSERT, because the checks below dereference the optional and must not run when it is
    // empty.
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, GetParam().code);
    EXPECT_EQ(o.error->proc, GetParam().proc);
    EXPECT_EQ(o.error->line, GetParam().line);
    EXPECT_EQ(o.error->text(), GetParam().text);
}

// Expected lines follow from the "\n" marks in each source, so moving a break changes the row's
// line. The index cases sit just past the end: S[3] of a two-character string, which counts from
// 1, and A[2] of a two-element dynamic array, which counts from 0.
const ErrCase kErrors[] = {
    {"DivByZeroMain", "var I: Integer;\nbegin\n  I := 0;\n  I := 5 div I;\nend.", ErrorCode::DivisionByZero, 0, 4, "Division by zero"},
    {"InSecondRoutine", "procedure A; begin end;\nprocedure B;\nvar X: array[1..2] of Integer; I: Integer;\nbegin\n  I := 3;\n  X[I] := 1;\nend;\nbegin A; B; end.", ErrorCode::OutOfRange, 2, 6, "Out of range: 3"},
    {"StringIndex", "var S: String;\nbegin S := 'ab';\n Print(S[3]); end.", ErrorCode::OutOfRange, 0, 3, "Out of range: 3"},
    {"NilObject", "var L: TStringList;\nbegin\n  L.Add('x');\nend.", ErrorCode::NilObject, 0, 3, "Nil or freed object used"},
    {"FreedObject", "var L: TStringList;\nbegin\n  L := TStringList.Create; L.Free;\n  L.Add('x');\nend.", ErrorCode::NilObject, 0, 4, "Nil or freed object used"},
    {"BadStrToInt", "begin\n  Print(IntToStr(StrToInt('12x')));\nend.", ErrorCode::ConvertError, 0, 2, "'12x' is not a valid integer value"},
    {"HugeSetLength", "var A: array of Integer;\nbegin\n  SetLength(A, 2000000000);\nend.", ErrorCode::OutOfMemory, 0, 3, "Out of memory"},
    {"DynIndex", "var A: array of Integer;\nbegin\n  SetLength(A, 2);\n  A[2] := 1;\nend.", ErrorCode::OutOfRange, 0, 4, "Out of range: 2"},
    {"UncaughtRaise", "begin\n  raise Exception.Create('bad thing');\nend.", ErrorCode::Exception, 0, 2, "bad thing"},
    {"ListIndex", "var L: TStringList;\nbegin L := TStringList.Create;\n  Print(L[0]);\nend.", ErrorCode::OutOfRange, 0, 3, "Out of range: List index out of bounds (0)"},
};
// The generator uses the row's name as the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engine, RunErrors, ::testing::ValuesIn(kErrors),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(HostRoutines, ThrowingRoutineBecomesRunError)
{
    Harness h;
    // The compiler checks calls against this declaration, while the binding below supplies the
    // code; the two meet by name when the program loads.
    h.declarations = {"Function ReadAQuizRec(FName : string; I : Integer) : Boolean"};
    h.bindings.add("ReadAQuizRec", [](HostCall &) { throw std::runtime_error("I/O error 103"); });
    Outcome o = h.run("begin\n  if ReadAQuizRec('x', 1) then Print('y');\nend.");
    // The C++ exception has to end as an error of the run: its what() text becomes the message,
    // and the line is that of the script's call.
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, ErrorCode::HostError);
    EXPECT_EQ(o.error->text(), "I/O error 103");
    EXPECT_EQ(o.error->line, 2);
}

TEST(Imports, MissingRoutineFailsAtLoadNamingIt)
{
    Harness h;
    h.declarations = {"Procedure SendData(S : String)", "Procedure Talk(S : string)"};
    h.bindings.add("Talk", [](HostCall &) {});
    Outcome o = h.run("begin Talk('a'); SendData('x'); end.");
    // Compiling needs only the declaration of SendData, so it succeeds. The absent binding shows
    // up at load, before any script code runs.
    ASSERT_TRUE(o.compiled);
    EXPECT_FALSE(o.loaded);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, ErrorCode::UnknownRoutine);
    EXPECT_NE(o.error->text().find("SendData"), std::string::npos);
    // Declared but never called: nothing to bind.
    Outcome ok = h.run("begin Talk('a'); end.");
    EXPECT_TRUE(ok.loaded);
    EXPECT_FALSE(ok.error);
}

TEST(Profiles, RoomScriptsHaveNoFiles)
{
    Harness h;
    // Harness uses this field both for the compiler and, in run(), for the RunOptions.
    h.profile = Profile::Room;
    std::string first;
    EXPECT_FALSE(h.compile("var F: TFileStream; begin end.", &first));
    // Column 8 is where the type name starts, after the seven characters of "var F: ".
    EXPECT_EQ(first, "[Error] (1:8): Unknown identifier 'TFileStream'");
    // TStringList itself is known to room scripts, as the run below shows; only its file methods
    // are unknown.
    EXPECT_FALSE(h.compile("var L: TStringList; begin L := TStringList.Create; L.LoadFromFile('a.txt'); end.", &first));
    EXPECT_NE(first.find("Unknown identifier 'LoadFromFile'"), std::string::npos);
    EXPECT_FALSE(h.compile("var M: TMemoryStream; begin M := TMemoryStream.Create; M.SaveToFile('a'); end.", &first));
    Outcome o = h.run("var L: TStringList; begin L := TStringList.Create; L.Add('ok'); Print(L[0]); end.");
    EXPECT_EQ(o.output, "ok\n");

    // A full-profile program that uses files does not load into a room run.
    Harness full;
    auto prog = full.compile("var L: TStringList; begin L := TStringList.Create; L.SaveToFile('x.txt'); end.");
    ASSERT_TRUE(prog);
    // Run is built directly here because Harness::run would compile and load under one and the
    // same profile.
    RunOptions opts;
    opts.profile = Profile::Room;
    qo::script::Run r(prog, full.bindings, opts);
    EXPECT_FALSE(r.loaded());
    EXPECT_EQ(r.loadError().code, ErrorCode::ProfileViolation);
}

TEST(Files, NamesStayInsideTheRoot)
{
    // The process id keeps test processes that run side by side out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("qo_engine_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sub");
    Harness h;
    h.options.fileRoot = root.string();
    // Saved with a backslash and loaded with a slash: both names must reach the same file under
    // the root.
    Outcome o = h.run("var L: TStringList; begin L := TStringList.Create; L.Add('one'); L.SaveToFile('sub\\a.txt');"
                      " L.Clear; L.LoadFromFile('sub/a.txt'); Print(L.Text); end.");
    ASSERT_FALSE(o.error) << o.error->text();
    // Text ends its one line with "\r\n", and the harness's Print adds the final "\n".
    EXPECT_EQ(o.output, "one\r\n\n");
    // A step up, an absolute path, a climb through a directory that exists (sub/.. is the root,
    // the next .. leaves it) and a step up written with a backslash.
    for (const char *bad : {"../x.txt", "/etc/passwd", "sub/../../x", "..\\x"}) {
        Outcome b = h.run(std::string("var L: TStringList; begin L := TStringList.Create; L.LoadFromFile('") + bad + "'); end.");
        ASSERT_TRUE(b.error) << bad;
        EXPECT_EQ(b.error->code, ErrorCode::FileError) << bad;
    }
    // Read asks for 10 bytes of a 3-byte file, so S gets just "xyz"; Size then adds the "3".
    Outcome fs = h.run("var F: TFileStream; S: String; begin F := TFileStream.Create('b.bin', fmCreate); F.Write('xyz', 3); F.Free;"
                       " F := TFileStream.Create('b.bin', fmOpenRead); F.Read(S, 10); Print(S + IntToStr(F.Size)); end.");
    ASSERT_FALSE(fs.error) << fs.error->text();
    EXPECT_EQ(fs.output, "xyz3\n");
    std::filesystem::remove_all(root);
}

// SaveToFile replaces a file whole: a run killed at any point of the write leaves the file as it
// was or as the run wrote it, with its permission bits; a finished write leaves nothing beside it.
TEST(Files, SaveToFileIsItsOldOrItsNewWholeSelfAfterAKill)
{
    auto root = std::filesystem::temp_directory_path() / ("qo_engine_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const auto file = root / "big.txt";
    // 8 << 20 is 8388608 characters, which makes the save long enough for a kill to land inside
    // it.
    constexpr int kSize = 8 << 20;
    auto save = [&](char c) {
        Harness h;
        h.options.fileRoot = root.string();
        return h.run(std::string("var L: TStringList; begin L := TStringList.Create; L.Text := StringOfChar('") + c
                     + "', " + std::to_string(kSize) + "); L.SaveToFile('big.txt'); end.");
    };
    // The text is one line, and saving ends it with "\r\n", so a whole file is kSize + 2 bytes.
    auto whole = [&](char c) { return std::string(kSize, c) + "\r\n"; };
    auto read = [&] {
        // Binary mode keeps "\r\n" as written and lets the comparison see every byte.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome first = save('A');
    ASSERT_FALSE(first.error) << first.error->text();
    // Set once, on the first file. The later saves replace that file, so the bits survive only if
    // each save carries them over.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    ASSERT_EQ(read(), whole('A'));

    // A child that saves; killed `after` its start unless that is negative.
    auto saveInChild = [&](char c, std::chrono::microseconds after) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            // The child has a copy of the whole test process. It leaves through _exit, so no exit
            // handlers or test teardown run a second time.
            Outcome o = save(c);
            ::_exit(o.error ? 1 : 0);
        }
        // A failed fork gives -1, and kill with -1 would signal every process this user may
        // signal, hence the check for a positive id.
        if (child > 0 && after.count() >= 0) {
            std::this_thread::sleep_for(after);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Measured after waitpid, so the time covers the child's whole life, from fork to exit.
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    };
    // How long a whole save takes here, so the kills spread over all of it.
    const auto took = saveInChild('a', std::chrono::microseconds(-1));
    // The last content known to be complete; a killed save has to leave the file equal to this or
    // to the new text.
    std::string now = whole('a');
    ASSERT_EQ(read(), now);
    int cut = 0;
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        // Rounds 0 to 23 use 'B' to 'Y', so each round's content differs from all earlier ones,
        // and 'Z' is left for the final save.
        const char c = char('B' + round);
        // Delays grow from 0 in round 0 to the full measured time in round 20 and 23/20 of it in
        // round 23, so kills fall before, during and around the end of a save.
        saveInChild(c, took * round / (kRounds - 4));
        const std::string after = read();
        if (after == whole(c))
            now = after;
        else
            ++cut;
        // If the new text is not there in full, `now` still holds the old one, so a short or mixed
        // file fails here.
        ASSERT_EQ(after, now) << "round " << round << ": " << after.size() << " bytes";
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0640));
    }
    EXPECT_GT(cut, 0); // some kill landed before the rename
    // A killed save may leave a partial file beside the target. Starting from an empty directory
    // makes the count below speak for the finished save alone.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Outcome last = save('Z');
    ASSERT_FALSE(last.error) << last.error->text();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
    std::filesystem::remove_all(root);
}

// Runs the script on the calling thread while a second thread cancels it after the given delay.
Outcome runCancelled(Harness &h, const std::string &src, std::chrono::milliseconds after)
{
    CancelToken cancel;
    std::thread stopper([&] {
        std::this_thread::sleep_for(after);
        cancel.cancel();
    });
    Outcome o = h.run(src, cancel);
    // The stopper refers to the local token, so it must finish before this function returns. A run
    // that ends early still waits here for the rest of the delay.
    stopper.join();
    return o;
}

TEST(Cancel, StopsLoopsRecursionAndSleeps)
{
    Harness h;
    h.declarations = {"Procedure PauseFor(ms : Cardinal)"};
    // The wait goes through HostCall::sleep, which a cancel can cut short; a plain thread sleep
    // would hold the run for the full minute.
    h.bindings.add("PauseFor", [](HostCall &c) { c.sleep(std::chrono::milliseconds(c.integer(0))); });
    // The fourth program swallows errors at each level and then calls itself again, and the last
    // one loops around an empty handler. Both would run on if `except` could catch a cancel or a
    // stack overflow.
    const char *sources[] = {
        "begin while true do ; end.",
        "begin repeat until false; end.",
        "var I: Integer; begin for I := 0 to MaxInt do ; end.",
        "procedure P; begin try P; except end; P; end; begin while true do P; end.",
        "begin PauseFor(60000); end.",
        "begin while true do try except end; end.",
    };
    for (const char *s : sources) {
        auto start = std::chrono::steady_clock::now();
        Outcome o = runCancelled(h, s, std::chrono::milliseconds(50));
        auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(o.error) << s;
        bool recursion = std::string(s).find("procedure") != std::string::npos;
        if (!recursion) {
            EXPECT_EQ(o.error->code, ErrorCode::Cancelled) << s;
        } else {
            // The recursion may use up the call depth before the 50 ms are over, so either end is
            // right.
            EXPECT_TRUE(o.error->code == ErrorCode::Cancelled || o.error->code == ErrorCode::StackOverflow) << s;
        }
        // Far above the 50 ms delay to allow for a slow machine, yet well below the 60 seconds
        // that PauseFor asks for.
        EXPECT_LT(took, std::chrono::seconds(10)) << s;
    }
}

TEST(Cancel, StepCapEndsARunWithoutAToken)
{
    Harness h;
    h.options.stepCap = 10000;
    Outcome o = h.run("var I: Integer; begin try while true do I := I + 1; except Print('caught'); end; end.");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, ErrorCode::Cancelled);
    // Reaching the cap reports Cancelled and skips the script's `except`, so 'caught' is not
    // printed.
    EXPECT_EQ(o.output, "");
    // The same cap applies, but the count starts anew with each run; 100 empty rounds stay below
    // 10000.
    Outcome ok = h.run("var I: Integer; begin for I := 1 to 100 do ; Print('done'); end.");
    EXPECT_FALSE(ok.error);
}

TEST(Limits, RecursionIsStackOverflowNotACrash)
{
    Harness h;
    // Nothing in the script ends this recursion, and the token that Harness::run makes is never
    // cancelled, so the engine's own depth bound has to stop it.
    Outcome o = h.run("procedure P(N: Integer); begin P(N + 1); end;\nbegin\n  try P(0); except Print('caught'); end;\nend.");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->text(), "Stack overflow");
    EXPECT_EQ(o.output, ""); // except does not catch it
}

TEST(Limits, MemoryBudgetEndsRunawayGrowth)
{
    Harness h;
    h.options.memoryBudget = size_t(8) << 20;
    // Four ways to outgrow 8 MiB: a string that doubles (2^23 characters already equal the
    // 8388608-byte budget), many small list entries, an array that doubles, and one request far
    // over the limit.
    const char *sources[] = {
        "var S: String; begin S := 'x'; try while true do S := S + S; except Print('caught'); end; end.",
        "var L: TStringList; begin L := TStringList.Create; while true do L.Add('some text to fill the list'); end.",
        "var A: array of String; I: Integer; begin I := 1; while true do begin SetLength(A, I); I := I * 2; end; end.",
        "var S: String; begin S := StringOfChar('a', 100000000); end.",
    };
    for (const char *s : sources) {
        Outcome o = h.run(s);
        ASSERT_TRUE(o.error) << s;
        EXPECT_EQ(o.error->text(), "Out of memory") << s;
        EXPECT_EQ(o.output, "") << s;
    }
    // The budget is given back as values die: a loop of short-lived strings runs to its end.
    Outcome ok = h.run("var I: Integer; S: String; begin for I := 1 to 20000 do S := StringOfChar('a', 1000); Print('done'); end.");
    // The loop makes 20000 * 1000 = 20000000 characters in all, more than twice the budget, so it
    // succeeds only if replaced strings are given back.
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(ok.output, "done\n");
}

TEST(Threads, OneProgramOnEightThreads)
{
    Harness h;
    auto prog = h.compile(
        "var I, S: Integer; T: String; L: TStringList;\n"
        "function Fib(N: Integer): Integer; begin if N < 2 then Result := N else Result := Fib(N-1) + Fib(N-2); end;\n"
        "begin L := TStringList.Create; for I := 1 to 2000 do begin S := S + I mod 7; T := T + Chr(65 + I mod 26); end;\n"
        "  L.Add(T); Print(IntToStr(S + Fib(15) + Length(L[0]))); end.");
    ASSERT_TRUE(prog);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k) {
                std::string out;
                // Each round has its own bindings, output, run and token; the threads share just
                // the compiled program and the atomic counter.
                Bindings b;
                b.add("Print", [&](HostCall &c) { out += c.str(0); });
                qo::script::Run r(prog, b, {});
                CancelToken cancel;
                // execute returns an empty optional on success. This Print adds no line break, so
                // the text is compared bare.
                if (r.loaded() && !r.execute(cancel) && out == "8610") ++good;
            }
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(good.load(), 40);
}

TEST(Loads, EachLoadHasFreshGlobals)
{
    Harness h;
    // N is never set, so printing 1 relies on globals starting at zero.
    auto prog = h.compile("var N: Integer; begin N := N + 1; Print(IntToStr(N)); end.");
    ASSERT_TRUE(prog);
    for (int k = 0; k < 2; ++k) {
        // Print appends to h.output, and only Harness::run clears it, so a loop that builds Run
        // itself must do so.
        h.output.clear();
        qo::script::Run r(prog, h.bindings, {});
        CancelToken c;
        EXPECT_FALSE(r.execute(c));
        // A second load that kept the first one's globals would print 2.
        EXPECT_EQ(h.output, "1\n");
    }
}

// Every prefix of a longer sample compiles to a program or to messages, without crash or hang.
TEST(Robustness, EveryPrefixOfASampleCompiles)
{
    std::string sample = "program Sample;\nuses System;\nconst Max = 10; Name = 'q';\ntype TP = record X, Y: Integer; S: String; end;\n"
                         "  TDay = (Mon, Tue);\nvar A: array[1..Max] of TP; D: array of Integer; I, J: Integer; S: String; L: TStringList;\n";
    // 25 functions of 8 lines each give the 200 lines checked at the end.
    for (int k = 0; k < 25; ++k) {
        sample += "function F" + std::to_string(k) + "(var X: Integer; const T: String): Boolean;\nvar K: Integer;\nbegin\n"
                  "  { comment } (* another *) // line\n  K := X * 2 + Length(T);\n"
                  "  case K of 1..3: X := 1; else X := K mod 7; end;\n  Result := (K > 3) and not (T = '');\nend;\n";
    }
    sample += "begin\n  L := TStringList.Create;\n  try\n    for I := 1 to Max do begin A[I].X := I; S := S + Chr(65 + I); end;\n"
              "  except\n    on E: Exception do Print(E.Message);\n  end;\n  SetLength(D, 3);\n  if F1(J, 'ab') then Print(Format('%d', [J]));\nend.\n";
    Harness h;
    // The whole sample must compile first; then each error below comes from the cut and not from
    // the sample.
    ASSERT_TRUE(h.compile(sample));
    int lines = 0;
    // The bound stops at size - 2, the prefix ending in "end" without its dot. One character more
    // would be the complete program, which compiles.
    for (size_t n = 0; n + 1 < sample.size(); ++n) {
        if (sample[n] == '\n') ++lines;
        std::string first;
        auto prog = h.compile(sample.substr(0, n), &first);
        EXPECT_FALSE(prog) << n;
        // rfind with position 0 looks only at the start, so this checks that the message begins
        // with "[Error] (".
        EXPECT_EQ(first.rfind("[Error] (", 0), 0u) << n;
    }
    EXPECT_GE(lines, 200);
}

// Random token sequences: each compiles to messages or to a program that runs to an end (a small
// budget and a step cap bound it) without a crash.
TEST(Robustness, RandomTokenSoupNeverCrashes)
{
    const char *vocab[] = {"begin", "end", ";", "var", "I", ":", "Integer", ":=", "1", "+", "(", ")", "if", "then",
                           "else", "while", "do", "for", "to", "S", "String", "'a'", "[", "]", "..", ",", "procedure",
                           "P", "function", "F", "Result", "try", "except", "finally", "raise", "case", "of", "record",
                           "array", "Length", "Copy", "Print", "not", "and", "div", "=", "<", ".", "TStringList",
                           "Create", "Free", "nil", "exit", "break", "repeat", "until", "#13", "$FF", "2.5", "set",
                           "type", "T", "A", "const", "in", "Chr", "Ord", "Exception", "SetLength", "Inc", "{x}"};
    // A fixed seed gives the same numbers on each run, so a failing source can be made again.
    std::mt19937 rng(12345);
    Harness h;
    h.options.memoryBudget = size_t(4) << 20;
    h.options.stepCap = 20000;
    int compiled = 0;
    for (int k = 0; k < 3000; ++k) {
        // Odd rounds start inside a main block with variables declared, and every third round gets
        // a closing "end.". Round 3 has both, which gives short token runs a better chance to
        // compile.
        std::string src = k % 2 ? "var I: Integer; S: String; A: array of Integer; begin " : "";
        int n = 1 + int(rng() % 40);
        // The space after each token keeps neighbours such as "begin" and "end" from joining into
        // one word.
        for (int t = 0; t < n; ++t) src += std::string(vocab[rng() % (sizeof vocab / sizeof vocab[0])]) + " ";
        if (k % 3 == 0) src += "end.";
        // A run-time error is a fine result here; only the form of a compile message is checked.
        Outcome o = h.run(src);
        if (o.compiled) ++compiled;
        else EXPECT_EQ(o.firstMessage.rfind("[Error] (", 0), 0u) << src;
    }
    // Without one compiled source, the test would have exercised nothing past the compiler.
    EXPECT_GT(compiled, 0);
}

// Random valid programs: they compile, and their runs end with output or a run-time error, never a
// crash, whatever mix of loops, handlers, strings and arrays they hold.
class ProgramGenerator
{
public:
    explicit ProgramGenerator(unsigned seed) : m_rng(seed) {}
    std::string program()
    {
        // F halves its argument until it is 3 or less, so its recursion stays shallow: F(20) goes
        // through 10 and 5 to 2 and returns 2 + 3 = 5. A gets 5 elements to match the `mod 5` in
        // the generated indexes.
        std::string src = "var I, J, K: Integer; S: String; A: array of Integer; L: TStringList;\n"
                          "function F(X: Integer): Integer; begin if X > 3 then Result := F(X div 2) + 1 else Result := X; end;\n"
                          "begin SetLength(A, 5); L := TStringList.Create;\n";
        for (int k = 0; k < 8; ++k) src += statement(3) + ";\n";
        return src + "Print(IntToStr(I) + S); end.";
    }

private:
    // Gives 0 to n - 1. The remainder is taken unsigned, so it can't be negative. Callers pass the
    // length of the table they index, so a new entry in a table needs its count changed too.
    int pick(int n) { return int(m_rng() % unsigned(n)); }
    std::string intExpr(int d)
    {
        const char *leaf[] = {"I", "J", "K", "3", "0", "-7", "Length(S)", "A[I mod 5]", "L.Count", "F(J)", "Ord('a')"};
        // Depth 0 has to give a leaf, which ends the recursion; above it one pick in three does.
        // intExpr(2) therefore holds at most 4 leaves.
        if (d <= 0 || pick(3) == 0) return leaf[pick(11)];
        const char *op[] = {" + ", " - ", " * ", " div ", " mod ", " and ", " xor "};
        // The parentheses keep the generated grouping whatever the precedence of the operators.
        return "(" + intExpr(d - 1) + op[pick(7)] + intExpr(d - 1) + ")";
    }
    std::string strExpr(int d)
    {
        const char *leaf[] = {"S", "'ab'", "IntToStr(I)", "Copy(S, J, 2)", "Chr(65 + K mod 26)", "UpperCase(S)"};
        if (d <= 0 || pick(2) == 0) return leaf[pick(6)];
        return strExpr(d - 1) + " + " + strExpr(d - 1);
    }
    std::string cond(int d) { return intExpr(d) + (pick(2) ? " < " : " = ") + intExpr(d); }
    std::string statement(int d)
    {
        // At depth 0 only the first four cases can come up. They hold no nested statement, so
        // generation ends; otherwise 10 falls to the default.
        switch (d <= 0 ? pick(4) : pick(11)) {
        case 0: return "I := " + intExpr(2);
        case 1: return "J := " + intExpr(2);
        // The length test stops S from doubling without end. With S at 199 characters and four
        // leaves at most, the result is no longer than 796.
        case 2: return "if Length(S) < 200 then S := " + strExpr(2);
        case 3: return "A[" + intExpr(1) + " mod 5] := " + intExpr(1);
        case 4: return "if " + cond(1) + " then " + statement(d - 1) + " else " + statement(d - 1);
        case 5: return "for K := 1 to 5 do " + statement(d - 1);
        // K := 0 from case 9 may be nested in here and keep K below 20, so this loop can rely on
        // the step cap to end.
        case 6: return "while K < 20 do begin K := K + 1; " + statement(d - 1) + " end";
        case 7: return "try " + statement(d - 1) + "; " + statement(d - 1) + " except I := Ord(ExceptionType) end";
        case 8: return "try " + statement(d - 1) + " finally J := J + 1 end";
        case 9: return "case I mod 4 of 0: " + statement(d - 1) + "; 1..2: K := 0; else S := '' end";
        default: return "L.Add(" + strExpr(1) + ")";
        }
    }
    std::mt19937 m_rng;
};

TEST(Robustness, RandomProgramsRunToAnEnd)
{
    Harness h;
    h.options.memoryBudget = size_t(8) << 20;
    h.options.stepCap = 200000;
    ProgramGenerator gen(777);
    int clean = 0;
    for (int k = 0; k < 300; ++k) {
        std::string src = gen.program();
        Outcome o = h.run(src);
        if (!o.compiled) { // a constant division by zero is a compile error, as it should be
            EXPECT_NE(o.firstMessage.find("Division by zero"), std::string::npos) << o.firstMessage << "\n" << src;
            continue;
        }
        // Errors such as a bad index or a spent budget are expected from random code;
        // InvalidOperation is the one code that fails the test.
        if (!o.error) ++clean;
        else EXPECT_NE(o.error->code, ErrorCode::InvalidOperation) << o.error->text() << "\n" << src;
    }
    EXPECT_GT(clean, 0);
}

TEST(Robustness, LargeSourceCompiles)
{
    std::string src = "var I: Integer;\nbegin\n";
    // The numbers 0 to 99 add up to 4950 and come round 500 times, which gives the 2475000
    // expected below.
    for (int k = 0; k < 50000; ++k) src += "  I := I + " + std::to_string(k % 100) + ";\n";
    src += "  Print(IntToStr(I));\nend.";
    Harness h;
    Outcome o = h.run(src);
    ASSERT_TRUE(o.compiled) << o.firstMessage;
    EXPECT_EQ(o.output, "2475000\n");
}

} // namespace
} // namespace qo::script::test

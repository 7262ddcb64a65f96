// SPDX-License-Identifier: GPL-3.0-or-later
// Public interface of the Pascal-dialect script engine: compile a source into an immutable Program,
// bind host routines by name, load and run it with a cancel token, a memory budget and a call-depth
// bound. Nothing here depends on the client; the engine has no globals, so any number of compilers
// and runs may work on as many threads at once. A Program is shared by std::shared_ptr<const Program>
// and may be run by several threads at the same time; every load makes fresh globals.
//
// Typical use by a host:
//
//     qo::script::Compiler c(qo::script::Profile::Room);
//     c.setUnitCallback([&](qo::script::Compiler &cc, const std::string &unit) {
//         if (unit != "SYSTEM") return false;          // any other unit fails, naming it
//         for (auto &d : list1) cc.addDeclaration(d); // host routines, as declaration text
//         return true;
//     });
//     if (!c.compile(source)) report(c.messages());    // first message is the first error
//     auto program = c.program();
//
//     qo::script::Bindings b;                           // may capture one run's event data
//     b.add("Talk", [&](qo::script::HostCall &call) { send(call.str(0)); });
//     b.add("PauseFor", [](qo::script::HostCall &call) {
//         call.sleep(std::chrono::milliseconds(call.integer(0))); // a cancel ends the wait
//     });
//     qo::script::RunOptions opts;
//     opts.profile = qo::script::Profile::Room;
//     qo::script::CancelToken cancel;                    // cancel() from any thread stops the run
//     qo::script::Run run(program, b, opts);             // checks the import table
//     if (!run.loaded()) report(run.loadError().text()); // names the missing routine
//     else if (auto err = run.execute(cancel))
//         report(err->text() + " in " + std::to_string(err->proc) + " at " + std::to_string(err->line));
//
// Compile-time names: the engine's SYSTEM unit (types, constants, the class library, string, number
// and date routines, Format) is always there; host declarations added in the unit callback come
// before it, so a host "Procedure Inc(Var I : Integer)" replaces the engine's own Inc.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qo::script {

// Full: client scripts and the editor check. Room: downloaded room scripts; no TFileStream and no
// LoadFromFile/SaveToFile, neither declared (naming them fails to compile) nor runnable.
enum class Profile { Full, Room };

struct Message
{
    enum class Kind { Error, Warning, Hint };
    Kind kind = Kind::Error;
    int line = 1; // from 1
    int col = 1;  // from 1, in bytes
    std::string text;
    // "[Error] (L:C): text", "[Warning] (L:C): text", "[Hint] (L:C): text".
    std::string toString() const;
};

class Program; // opaque, immutable once built

class Compiler
{
public:
    // Called for every unit a script uses, "SYSTEM" (upper-cased) first and always. The callback
    // adds the host's declarations for it and answers true; false makes the compile fail with an
    // error naming the unit. Without a callback only SYSTEM is known. The engine's own standard
    // types, class library and date/time routines are always part of SYSTEM.
    using UnitCallback = std::function<bool(Compiler &, const std::string &unitUpper)>;

    explicit Compiler(Profile profile = Profile::Full);
    ~Compiler();
    Compiler(const Compiler &) = delete;
    Compiler &operator=(const Compiler &) = delete;

    void setUnitCallback(UnitCallback cb);

    // Declares one host routine from text such as "Function GetUserID (UsersName : String) :
    // String" or "Procedure Inc(Var I : Integer);". Call it from the unit callback (or before
    // compile). Bound by name at load, ignoring case. Returns false and records an error message
    // when the text does not parse.
    bool addDeclaration(std::string_view text);

    // Compiles one source. A compile stops at its first error, which is then the first message.
    // An empty source or one that ends early gives "Unexpected end of file" in that message.
    bool compile(std::string_view source);

    const std::vector<Message> &messages() const;
    // The program of the last successful compile, else null.
    std::shared_ptr<const Program> program() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Run-time error codes; text() turns code and parameter into the message.
enum class ErrorCode : int {
    None = 0,
    Exception = 1,        // raised by the script (param: the message)
    DivisionByZero = 2,
    OutOfRange = 3,       // index or range (param: detail)
    NilObject = 4,        // nil or freed object used
    ConvertError = 5,     // text that is not a number or date (param: the message)
    OutOfMemory = 6,      // memory budget passed
    StackOverflow = 7,    // call-depth bound passed
    Cancelled = 8,        // the cancel token stopped the run
    HostError = 9,        // a host routine threw (param: its text)
    FileError = 10,       // stream or file access (param: detail)
    InvalidOperation = 11,
    UnknownRoutine = 12,  // load: a host routine is not bound (param: its name)
    ProfileViolation = 13, // load: the program needs files the profile does not allow
    TypeMismatch = 14     // a value that cannot convert (param: detail)
};

// The kinds a script sees: the values of the dialect's enumeration TIFException, in its order
// (ExceptionType answers one, RaiseException and ExceptionToString take one).
enum class ExceptionKind : int {
    NoError, CannotImport, InvalidType, InternalError, InvalidHeader, InvalidOpcode,
    InvalidOpcodeParameter, NoMainProc, OutOfGlobalVarsRange, OutOfProcRange, OutOfRange,
    OutOfStackRange, TypeMismatch, UnexpectedEof, VersionError, DivideByZero, MathError,
    CouldNotCallProc, OutOfRecordRange, OutOfMemory, Exception, NullPointerException,
    NullVariantError, InterfaceNotSupported, CustomError,
    Last_ = CustomError
};
// The kind a run-time error of the given code reports.
ExceptionKind kindOfCode(ErrorCode code);
// The text ExceptionToString gives for a kind and its parameter.
std::string kindText(ExceptionKind kind, const std::string &param);

// A failed load or run. The host reports it as text() + " in " + proc + " at " + line. OutOfMemory,
// StackOverflow and Cancelled pass every except and finally block of the script; the others can be
// caught by the script (ExceptionType, ExceptionParam, ExceptionProc, ExceptionPos read them).
struct RunError
{
    ErrorCode code = ErrorCode::None;
    std::string param;
    int proc = 0; // 0 the main block, then the script's routines in order of declaration
    int line = 0; // source line, from 1; 0 when not known (load errors)
    // Set when the script named the kind (RaiseException); otherwise the kind follows the code.
    std::optional<ExceptionKind> raisedKind = std::nullopt;
    ExceptionKind kind() const { return raisedKind ? *raisedKind : kindOfCode(code); }
    std::string text() const; // code and param as text
};
std::string errorText(ErrorCode code, const std::string &param);

// Thrown by a host routine to end the run with a run-time error of its own text. Any other
// std::exception thrown by a host routine ends it with ErrorCode::HostError and what().
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Stops a run: the VM reads it at every backward jump (each loop iteration, also of an empty
// `while true do ;`) and at every call, so every loop and every recursion notices it; it also ends
// sleepFor (HostCall::sleep) at once. Neither `except` nor `finally` blocks run for a cancelled run.
// One token may stop several runs; it is never reset.
class CancelToken
{
public:
    void cancel();
    bool cancelled() const noexcept { return m_flag.load(std::memory_order_relaxed); }
    // Sleeps up to ms milliseconds; false when cancelled (before or during the wait).
    bool sleepFor(std::chrono::milliseconds ms);
    const std::atomic<bool> &flag() const noexcept { return m_flag; }

private:
    std::atomic<bool> m_flag{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

class RunState;

// The view a host routine has of one call: arguments by position (0 first), in the types of the
// routine's declaration, and the result. Strings are byte strings (Windows-1252 in this client).
// Writing to a var parameter writes the caller's variable, narrowed to the declared type (an Integer
// wraps at 32 bits, a Byte keeps its low byte). Getters on a var parameter read its current value.
// A HostCall lives for one call only; the routine runs on the run's own thread.
class HostCall
{
public:
    size_t argCount() const { return m_argc; }
    int64_t integer(size_t i) const;   // any ordinal parameter (Integer, Word, Byte, Char, Boolean...)
    double real(size_t i) const;
    bool boolean(size_t i) const { return integer(i) != 0; }
    std::string str(size_t i) const;   // String or Char parameter
    void setInteger(size_t i, int64_t v); // var parameter; narrowed to the parameter's type
    void setReal(size_t i, double v);
    void setStr(size_t i, std::string_view v);
    void returnInteger(int64_t v);     // also Boolean, Char, Word...
    void returnReal(double v);
    void returnStr(std::string_view v);
    // Sleeps on the run's cancel token; false when the run was cancelled.
    bool sleep(std::chrono::milliseconds ms);
    bool cancelled() const;

private:
    friend class RunState;
    HostCall() = default;
    RunState *m_run = nullptr;
    const void *m_decl = nullptr;
    void *m_args = nullptr;
    void *m_result = nullptr;
    size_t m_argc = 0;
};

using HostRoutine = std::function<void(HostCall &)>;

// Host routines by name, compared ignoring case. Immutable once handed to runs; may be shared.
class Bindings
{
public:
    void add(std::string_view name, HostRoutine fn);
    const HostRoutine *find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, HostRoutine>> m_routines; // upper-cased names, sorted
};

struct RunOptions
{
    Profile profile = Profile::Full;
    size_t memoryBudget = size_t(64) << 20; // bytes over strings, arrays, objects and frames
    // Nested script calls before "Stack overflow"; frames are charged to the budget as well, so a
    // small budget stops a descent sooner.
    int maxCallDepth = 200000;
    uint64_t stepCap = 0;                    // back-edges and calls before a cancel; 0 = none
    // Folder that relative file names of the class library resolve in (full profile only);
    // names stay inside it: "\" is read as "/", absolute names and ".." are refused.
    std::string fileRoot = ".";
    // Short date format for DateToStr/StrToDate, e.g. "dd/mm/yyyy".
    std::string shortDateFormat = "dd/mm/yyyy";
};

// One load of a program: checks the import table against the bindings, makes fresh globals, and
// runs the main block. A Run belongs to the thread that executes it; run one Program on several
// threads by giving each its own Run. The Bindings must outlive the Run.
class Run
{
public:
    Run(std::shared_ptr<const Program> program, const Bindings &bindings, RunOptions options);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool loaded() const;
    const RunError &loadError() const; // text() names the missing routine
    // Runs the main block; nullopt on success. A second call runs on the globals the first left.
    std::optional<RunError> execute(CancelToken &cancel);

private:
    std::unique_ptr<RunState> m_state;
    RunError m_loadError;
};

} // namespace qo::script

// SPDX-License-Identifier: GPL-3.0-or-later
// Public interface glue: messages, error texts, cancel token, bindings, host calls, runs.
#include "scripting/engine/engine.h"

#include "scripting/engine/library.h"
#include "scripting/engine/program.h"
#include "scripting/engine/vm.h"

#include <algorithm>
#include <cmath>

namespace qo::script {

std::string Message::toString() const
{
    const char *k = kind == Kind::Error ? "[Error]" : kind == Kind::Warning ? "[Warning]" : "[Hint]";
    return std::string(k) + " (" + std::to_string(line) + ":" + std::to_string(col) + "): " + text;
}

// The text follows the code alone. Where the parameter is optional, an empty one leaves out the
// colon as well, so OutOfRange gives "Out of range" or "Out of range: 7". ConvertError and
// HostError return the parameter as it stands, so an empty one gives an empty text.
std::string errorText(ErrorCode code, const std::string &param)
{
    switch (code) {
    case ErrorCode::None: return "No error";
    case ErrorCode::Exception: return param.empty() ? "Exception" : param;
    case ErrorCode::DivisionByZero: return "Division by zero";
    case ErrorCode::OutOfRange: return param.empty() ? "Out of range" : "Out of range: " + param;
    case ErrorCode::NilObject: return "Nil or freed object used";
    case ErrorCode::ConvertError: return param;
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::StackOverflow: return "Stack overflow";
    case ErrorCode::Cancelled: return param.empty() ? "Script stopped" : "Script stopped: " + param;
    case ErrorCode::HostError: return param;
    case ErrorCode::FileError: return "File error: " + param;
    case ErrorCode::InvalidOperation: return "Invalid operation: " + param;
    case ErrorCode::UnknownRoutine: return "Unknown host routine: " + param;
    case ErrorCode::ProfileViolation: return "Not allowed in room scripts: " + param;
    case ErrorCode::TypeMismatch: return param.empty() ? "Type mismatch" : "Type mismatch: " + param;
    }
    // Each enumerator returns above, so only a number cast to ErrorCode from outside the list gets
    // here. With no default label the compiler can warn when a new code has no text.
    return "Unknown error";
}

// Several codes may share one kind, so a kind cannot be turned back into its code: UnknownRoutine
// and ProfileViolation both become CannotImport.
ExceptionKind kindOfCode(ErrorCode code)
{
    switch (code) {
    case ErrorCode::None: return ExceptionKind::NoError;
    case ErrorCode::DivisionByZero: return ExceptionKind::DivideByZero;
    case ErrorCode::OutOfRange: return ExceptionKind::OutOfRange;
    case ErrorCode::NilObject: return ExceptionKind::NullPointerException;
    case ErrorCode::OutOfMemory: return ExceptionKind::OutOfMemory;
    case ErrorCode::StackOverflow: return ExceptionKind::OutOfStackRange;
    case ErrorCode::TypeMismatch: return ExceptionKind::TypeMismatch;
    case ErrorCode::InvalidOperation: return ExceptionKind::InternalError;
    case ErrorCode::UnknownRoutine: case ErrorCode::ProfileViolation: return ExceptionKind::CannotImport;
    // Exception, ConvertError, Cancelled, HostError and FileError end here, as would a newly added
    // code that has no case of its own.
    default: return ExceptionKind::Exception;
    }
}

std::string kindText(ExceptionKind kind, const std::string &param)
{
    // Adds the parameter only when there is one: "Math error" for an empty parameter, "Math error:
    // x" for "x". Kinds that do not go through it, such as InvalidHeader, drop their parameter.
    auto with = [&](const char *text) { return param.empty() ? std::string(text) : std::string(text) + ": " + param; };
    switch (kind) {
    case ExceptionKind::NoError: return "No error";
    case ExceptionKind::CannotImport: return with("Cannot import");
    case ExceptionKind::InvalidType: return with("Invalid type");
    case ExceptionKind::InternalError: return with("Internal error");
    case ExceptionKind::InvalidHeader: return "Invalid header";
    case ExceptionKind::InvalidOpcode: return "Invalid opcode";
    case ExceptionKind::InvalidOpcodeParameter: return "Invalid opcode parameter";
    case ExceptionKind::NoMainProc: return "No main procedure";
    case ExceptionKind::OutOfGlobalVarsRange: return "Out of global variables range";
    case ExceptionKind::OutOfProcRange: return "Out of procedure range";
    // Taken from errorText so that a raised kind and a run-time error read the same; TypeMismatch
    // does likewise.
    case ExceptionKind::OutOfRange: return errorText(ErrorCode::OutOfRange, param);
    case ExceptionKind::OutOfStackRange: return "Stack overflow";
    case ExceptionKind::TypeMismatch: return errorText(ErrorCode::TypeMismatch, param);
    case ExceptionKind::UnexpectedEof: return "Unexpected end of file";
    case ExceptionKind::VersionError: return "Version error";
    case ExceptionKind::DivideByZero: return "Division by zero";
    case ExceptionKind::MathError: return with("Math error");
    case ExceptionKind::CouldNotCallProc: return with("Could not call procedure");
    case ExceptionKind::OutOfRecordRange: return "Out of record fields range";
    case ExceptionKind::OutOfMemory: return "Out of memory";
    case ExceptionKind::Exception: return param.empty() ? "Exception" : param;
    case ExceptionKind::NullPointerException: return "Nil or freed object used";
    case ExceptionKind::NullVariantError: return "Null variant";
    case ExceptionKind::InterfaceNotSupported: return "Interface not supported";
    case ExceptionKind::CustomError: return param;
    }
    return "Unknown error";
}

// A kind named by the script wins over the code. The two can differ in wording: InvalidOperation
// with "x" reads "Invalid operation: x", while a raised InternalError with "x" reads "Internal
// error: x".
std::string RunError::text() const { return raisedKind ? kindText(*raisedKind, param) : errorText(code, param); }

void CancelToken::cancel()
{
    {
        // The flag is set under the mutex that sleepFor holds while it tests it. Without the lock,
        // a cancel could fall between a sleeper's test and its wait, the notification would be
        // lost and the sleep would run its full time.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_flag.store(true, std::memory_order_relaxed);
    }
    // Wakes all sleepers, since one token may serve several runs; the lock is already released, so
    // they need not block on it.
    m_cv.notify_all();
}

bool CancelToken::sleepFor(std::chrono::milliseconds ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns the last value of the predicate, hence the negation: true means the time
    // ran out, false means cancelled. The predicate is tested before waiting, so a token cancelled
    // earlier returns at once, and a spurious wakeup goes back to waiting.
    return !m_cv.wait_for(lock, ms, [this] { return m_flag.load(std::memory_order_relaxed); });
}

// Keeps the vector sorted by upper-cased name, which the binary search in find relies on. Adding a
// name again, in whatever case, replaces the earlier routine.
void Bindings::add(std::string_view name, HostRoutine fn)
{
    std::string up = upper(name);
    auto it = std::lower_bound(m_routines.begin(), m_routines.end(), up,
                               [](const auto &e, const std::string &k) { return e.first < k; });
    if (it != m_routines.end() && it->first == up) it->second = std::move(fn);
    else m_routines.insert(it, {up, std::move(fn)});
}

// The pointer leads into the vector, so a later add may leave it dangling. The ordering must stay
// the same as in add.
const HostRoutine *Bindings::find(std::string_view name) const
{
    std::string up = upper(name);
    auto it = std::lower_bound(m_routines.begin(), m_routines.end(), up,
                               [](const auto &e, const std::string &k) { return e.first < k; });
    return it != m_routines.end() && it->first == up ? &it->second : nullptr;
}

namespace {
const Import &importOf(const void *d) { return *static_cast<const Import *>(d); }
// For a var parameter the slot holds the address of the caller's variable, so the reference
// returned is that variable itself and the setters write straight to it. The index is not checked
// here; callers compare it with m_argc first.
Value &argOf(void *args, const void *decl, size_t i)
{
    Value *a = static_cast<Value *>(args);
    if (importOf(decl).byRef[i]) return *a[i].addr;
    return a[i];
}
// Keeps the low bits that the type holds, then reads them as signed or unsigned: 300 as Byte gives
// 44, 200 as ShortInt gives -56, 4294967301 as Integer gives 5. Boolean becomes 0 or 1, and kinds
// not listed pass unchanged.
int64_t narrow(TK k, int64_t v)
{
    switch (k) {
    case TK::Integer: return int32_t(uint32_t(v));
    case TK::Cardinal: return int64_t(uint32_t(v));
    case TK::Byte: case TK::Char: return int64_t(uint8_t(v));
    case TK::Word: return int64_t(uint16_t(v));
    case TK::ShortInt: return int8_t(uint8_t(v));
    case TK::SmallInt: return int16_t(uint16_t(v));
    case TK::Boolean: return v != 0;
    default: return v;
    }
}
} // namespace

int64_t HostCall::integer(size_t i) const
{
    if (i >= m_argc) throw HostError("argument index out of range");
    const Value &v = argOf(m_args, m_decl, i);
    // A Double argument is rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. setReal
    // and returnReal truncate instead.
    if (importOf(m_decl).params[i] == TK::Double) return int64_t(std::llround(v.d));
    return v.i;
}

double HostCall::real(size_t i) const
{
    if (i >= m_argc) throw HostError("argument index out of range");
    const Value &v = argOf(m_args, m_decl, i);
    return importOf(m_decl).params[i] == TK::Double ? v.d : double(v.i);
}

std::string HostCall::str(size_t i) const
{
    if (i >= m_argc) throw HostError("argument index out of range");
    const Value &v = argOf(m_args, m_decl, i);
    TK k = importOf(m_decl).params[i];
    if (k == TK::Char) return std::string(1, char(v.i));
    if (k == TK::String) return std::string(strOf(v));
    // std::to_string writes six decimals, so 1.5 becomes "1.500000".
    if (k == TK::Double) return std::to_string(v.d);
    return std::to_string(v.i);
}

void HostCall::setInteger(size_t i, int64_t v)
{
    // The range test must come first, because byRef is indexed by the same i.
    if (i >= m_argc || !importOf(m_decl).byRef[i]) throw HostError("not a var parameter");
    Value &t = argOf(m_args, m_decl, i);
    TK k = importOf(m_decl).params[i];
    if (k == TK::Double) t.d = double(v);
    else t.i = narrow(k, v);
}

void HostCall::setReal(size_t i, double v)
{
    if (i >= m_argc || !importOf(m_decl).byRef[i]) throw HostError("not a var parameter");
    Value &t = argOf(m_args, m_decl, i);
    // The fraction is cut off, so -2.9 stores -2. Converting a NaN, an infinity or a value beyond
    // 64 bits to int64_t is undefined in C++, so these store 0; the bound 9e18 lies just below
    // 2^63, about 9.22e18.
    if (importOf(m_decl).params[i] == TK::Double) t.d = v;
    else t.i = narrow(importOf(m_decl).params[i], std::isfinite(v) && std::fabs(v) < 9e18 ? int64_t(v) : 0);
}

void HostCall::setStr(size_t i, std::string_view v)
{
    if (i >= m_argc || !importOf(m_decl).byRef[i]) throw HostError("not a var parameter");
    Value &t = argOf(m_args, m_decl, i);
    TK k = importOf(m_decl).params[i];
    // A Char takes the first byte, or 0 from an empty text; the unsigned cast keeps bytes above
    // 127 from turning negative.
    if (k == TK::Char) t.i = v.empty() ? 0 : static_cast<unsigned char>(v[0]);
    else if (k == TK::String) t = m_run->str(std::string(v));
    else throw HostError("not a string parameter");
}

// Converts to the declared result type, so a routine declared to return a String gets the decimal
// text, and 42 arrives as "42".
void HostCall::returnInteger(int64_t v)
{
    Value &r = *static_cast<Value *>(m_result);
    TK k = importOf(m_decl).result;
    if (k == TK::Double) r.d = double(v);
    else if (k == TK::String) r = m_run->str(std::to_string(v));
    else r.i = narrow(k, v);
}

void HostCall::returnReal(double v)
{
    Value &r = *static_cast<Value *>(m_result);
    TK k = importOf(m_decl).result;
    if (k == TK::Double) r.d = v;
    else if (k == TK::String) r = m_run->str(std::to_string(v));
    else r.i = narrow(k, std::isfinite(v) && std::fabs(v) < 9e18 ? int64_t(v) : 0);
}

// Unlike the numeric returns, this does not convert to other types: a routine declared with a
// numeric result raises HostError.
void HostCall::returnStr(std::string_view v)
{
    Value &r = *static_cast<Value *>(m_result);
    TK k = importOf(m_decl).result;
    if (k == TK::Char) r.i = v.empty() ? 0 : static_cast<unsigned char>(v[0]);
    else if (k == TK::String) r = m_run->str(std::string(v));
    else throw HostError("the routine does not return a string");
}

bool HostCall::sleep(std::chrono::milliseconds ms)
{
    CancelToken *c = m_run->cancelToken();
    // With no token on the run there is nothing to wait on, so it returns true at once without
    // pausing.
    return c ? c->sleepFor(ms) : true;
}

bool HostCall::cancelled() const
{
    CancelToken *c = m_run->cancelToken();
    return c && c->cancelled();
}

Run::Run(std::shared_ptr<const Program> program, const Bindings &bindings, RunOptions options)
{
    if (!program) {
        m_loadError = {ErrorCode::InvalidOperation, "no program", 0, 0};
        return;
    }
    auto st = std::make_unique<RunState>(std::move(program), bindings, std::move(options), m_loadError);
    // The state is kept only when loading succeeded, so a non-null m_state is what loaded() and
    // execute() go by. Otherwise it is destroyed here and m_loadError, which was passed to it,
    // remains to tell why.
    if (st->ok()) m_state = std::move(st);
}

// Defined here because RunState is only declared in engine.h, and destroying the unique_ptr needs
// the complete type.
Run::~Run() = default;

bool Run::loaded() const { return m_state != nullptr; }
const RunError &Run::loadError() const { return m_loadError; }

std::optional<RunError> Run::execute(CancelToken &cancel)
{
    // Executing a Run that did not load reports the load error again and runs nothing.
    if (!m_state) return m_loadError;
    return m_state->execute(cancel);
}

} // namespace qo::script

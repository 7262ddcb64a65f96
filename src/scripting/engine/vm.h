// SPDX-License-Identifier: GPL-3.0-or-later
// The VM: one RunState per load of a program, holding its globals, value stack, call frames,
// handlers and budget. Nothing in it is shared with another run.
#pragma once

#include "scripting/engine/engine.h"
#include "scripting/engine/program.h"
#include "scripting/engine/value.h"

#include <memory>
#include <string>
#include <vector>

namespace qo::script {

// A run-time error on its way up the VM. Uncatchable ones (budget, depth, cancel) pass every
// except and finally block.
struct ScriptError
{
    ErrorCode code;
    std::string param;
    std::optional<ExceptionKind> kind = std::nullopt; // named by the script's RaiseException
    bool uncatchable() const
    {
        return code == ErrorCode::OutOfMemory || code == ErrorCode::StackOverflow || code == ErrorCode::Cancelled;
    }
};
[[noreturn]] void raise(ErrorCode code, std::string param = {});

class RunState
{
public:
    RunState(std::shared_ptr<const Program> program, const Bindings &bindings, RunOptions options,
             RunError &loadError);
    ~RunState();
    bool ok() const { return m_ok; }
    std::optional<RunError> execute(CancelToken &cancel);

    // for natives and HostCall
    Budget &budget() { return m_budget; }
    Value str(std::string s) { return makeStr(m_budget, std::move(s)); }
    Value makeDefault(int init);
    const RunOptions &options() const { return m_options; }
    CancelToken *cancelToken() { return m_cancel; }
    // The error being handled by the innermost except block, if any.
    const RunError *currentError() const { return m_handled.empty() ? nullptr : &m_handled.back(); }
    void callHost(size_t import, Value *args, Value &result);

private:
    struct Frame
    {
        const Proc *proc;
        int procIndex;
        const uint32_t *retPc; // in the caller
        Value *base;
        int link; // frame index of the lexically enclosing routine, -1 for none
    };
    struct Handler
    {
        bool finally;
        uint32_t target;
        size_t frame;
        Value *sp;
    };
    struct Pending
    {
        bool error = false;
        RunError info;
    };

    struct Resume
    {
        Value *sp;
        uint32_t target; // in the code of the frame on top
    };

    void run();
    Resume enterHandler(RunError info, Value *sp);
    void growFrames(); // raises "Stack overflow" past the depth cap or the budget
    Value *frameBase(int depth);
    void unwindTo(size_t frame, Value *&sp);
    void clearRange(Value *from, Value *to);

    std::shared_ptr<const Program> m_program;
    RunOptions m_options;
    Budget m_budget;
    bool m_ok = false;
    std::vector<Value> m_constants;
    std::vector<Value> m_globals;
    std::unique_ptr<Value[]> m_stack;
    size_t m_stackSlots = 0;
    Value *m_stackHigh = nullptr; // one past the highest slot any frame of this run may have used
    static constexpr size_t kFirstFrames = 256;
    std::vector<Frame> m_frames;
    std::vector<Handler> m_handlers;
    std::vector<Pending> m_pending;
    std::vector<RunError> m_handled;
    std::vector<const HostRoutine *> m_hosts;
    CancelToken *m_cancel = nullptr;
    uint64_t m_steps = 0;
};

} // namespace qo::script

// SPDX-License-Identifier: GPL-3.0-or-later
// A run's state around the VM loop: loading a program (imports bound, stack, globals and constants
// charged), the call-frame table charged as it grows, handlers found for an error on its way up,
// and the release of everything in a fixed order. The loop itself is in vm.cpp.
#include "scripting/engine/vm.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>

namespace qo::script {

void raise(ErrorCode code, std::string param) { throw ScriptError{code, std::move(param)}; }

namespace {

constexpr size_t kStackSlots = size_t(1) << 17;

// Stacks of the default size (2 MiB) are kept for the next run: a fresh one costs its pages and
// two passes over every slot, more than the compile of a short script. A stack is handed back
// clean (every slot zero and without a reference), so the next run takes it as new.
struct StackPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Value[]>> free;
};
constexpr size_t kPooledStacks = 2;

StackPool &stackPool()
{
    static StackPool pool;
    return pool;
}

std::unique_ptr<Value[]> takeStack(size_t slots)
{
    if (slots == kStackSlots) {
        StackPool &pool = stackPool();
        std::lock_guard lock(pool.mutex);
        if (!pool.free.empty()) {
            std::unique_ptr<Value[]> s = std::move(pool.free.back());
            pool.free.pop_back();
            return s;
        }
    }
    return std::unique_ptr<Value[]>(new Value[slots]);
}

void giveBackStack(std::unique_ptr<Value[]> stack, size_t slots)
{
    if (slots != kStackSlots)
        return;
    StackPool &pool = stackPool();
    std::lock_guard lock(pool.mutex);
    if (pool.free.size() < kPooledStacks)
        pool.free.push_back(std::move(stack));
}

} // namespace

RunState::RunState(std::shared_ptr<const Program> program, const Bindings &bindings, RunOptions options,
                   RunError &loadError)
    : m_program(std::move(program)), m_options(std::move(options)), m_budget(m_options.memoryBudget)
{
    const Program &p = *m_program;
    // A program compiled for the full profile may load into a room run only when it touches no
    // file: the room profile has no file routines bound.
    if (m_options.profile == Profile::Room && p.usesFiles) {
        loadError = {ErrorCode::ProfileViolation, "file access", 0, 0};
        return;
    }
    for (const Import &imp : p.imports) {
        const HostRoutine *fn = bindings.find(imp.name);
        if (!fn) {
            loadError = {ErrorCode::UnknownRoutine, imp.name, 0, 0};
            return;
        }
        m_hosts.push_back(fn);
    }
    try {
        m_stackSlots = kStackSlots;
        for (const Proc &pr : p.procs) m_stackSlots = std::max(m_stackSlots, size_t(pr.nslots + pr.maxStack) * 2 + 64);
        m_budget.charge(checkedMul(m_stackSlots, sizeof(Value)));
        m_stack = takeStack(m_stackSlots);
        m_stackHigh = m_stack.get();
        m_budget.charge(checkedMul(size_t(p.nglobals), sizeof(Value)));
        // Constants are the program's own, like its code: they take nothing from the data budget.
        // A constant string is never changed in place, as its slot here keeps it shared.
        m_constants.resize(p.constants.size());
        for (size_t k = 0; k < p.constants.size(); ++k) {
            const Constant &c = p.constants[k];
            if (c.kind == Constant::Kind::Int) m_constants[k].i = c.i;
            else if (c.kind == Constant::Kind::Real) m_constants[k].d = c.d;
            else if (!c.s.empty()) m_constants[k].r = Ref(new StrObj(nullptr, c.s));
        }
        m_globals.resize(size_t(p.nglobals));
        for (auto [slot, init] : p.globalInits) m_globals[size_t(slot)] = makeDefault(init);
    } catch (const ScriptError &e) {
        loadError = {e.code, e.param, 0, 0};
        return;
    }
    try {
        growFrames();
    } catch (const ScriptError &) {
        loadError = {ErrorCode::OutOfMemory, {}, 0, 0};
        return;
    }
    m_ok = true;
}

void RunState::growFrames()
{
    // Frames are charged to the budget as their table grows, so the budget bounds the depth as
    // well as the fixed cap does.
    const size_t cap = m_frames.capacity();
    const size_t limit = size_t(std::max(m_options.maxCallDepth, 0)) + 1;
    const size_t want = std::min(limit, std::max<size_t>(kFirstFrames, cap * 2));
    if (want <= cap) raise(ErrorCode::StackOverflow);
    const size_t bytes = (want - cap) * sizeof(Frame);
    if (bytes > m_budget.limit() - m_budget.used()) raise(ErrorCode::StackOverflow);
    m_budget.charge(bytes);
    m_frames.reserve(want);
}

RunState::~RunState()
{
    // Release in a fixed order so objects die while the budget still exists.
    m_pending.clear();
    m_handled.clear();
    // Slots above the highest frame were never written.
    if (m_stack) {
        clearRange(m_stack.get(), std::min(m_stackHigh, m_stack.get() + m_stackSlots));
        giveBackStack(std::move(m_stack), m_stackSlots);
    }
    m_globals.clear();
    m_constants.clear();
}

Value RunState::makeDefault(int init)
{
    Value v;
    if (init < 0) return v;
    const TypeInit &ti = m_program->inits[size_t(init)];
    auto *a = new ArrObj(&m_budget, size_t(ti.count));
    v.r = Ref(a);
    for (size_t k = 0; k < size_t(ti.count); ++k) {
        int e = ti.record ? ti.fieldInits[k] : ti.elemInit;
        if (e >= 0) a->m_elems[k] = makeDefault(e);
    }
    return v;
}

void RunState::clearRange(Value *from, Value *to)
{
    for (Value *v = from; v < to; ++v) {
        v->r.reset();
        v->i = 0;
    }
}

Value *RunState::frameBase(int depth)
{
    int idx = int(m_frames.size()) - 1;
    for (int k = 0; k < depth; ++k) idx = m_frames[size_t(idx)].link;
    return m_frames[size_t(idx)].base;
}

void RunState::unwindTo(size_t frame, Value *&sp)
{
    while (m_frames.size() - 1 > frame) {
        clearRange(m_frames.back().base, sp);
        sp = m_frames.back().base;
        m_frames.pop_back();
    }
}

std::optional<RunError> RunState::execute(CancelToken &cancel)
{
    if (!m_ok) return RunError{ErrorCode::InvalidOperation, "not loaded", 0, 0};
    m_cancel = &cancel;
    m_steps = m_options.stepCap ? m_options.stepCap : UINT64_MAX;
    try {
        run();
    } catch (const RunError &e) {
        m_cancel = nullptr;
        return e;
    }
    m_cancel = nullptr;
    return std::nullopt;
}

void RunState::callHost(size_t import, Value *args, Value &result)
{
    const Import &imp = m_program->imports[import];
    HostCall call;
    call.m_run = this;
    call.m_decl = &imp;
    call.m_args = args;
    call.m_result = &result;
    call.m_argc = imp.params.size();
    try {
        (*m_hosts[import])(call);
    } catch (const ScriptError &) {
        throw;
    } catch (const HostError &e) {
        raise(ErrorCode::HostError, e.what());
    } catch (const std::bad_alloc &) {
        raise(ErrorCode::OutOfMemory);
    } catch (const std::exception &e) {
        raise(ErrorCode::HostError, e.what());
    }
    if (m_cancel && m_cancel->cancelled()) raise(ErrorCode::Cancelled);
}

// Jumps to the innermost handler, or ends the run when there is none or the error passes every
// handler (budget, depth, cancel).
RunState::Resume RunState::enterHandler(RunError info, Value *sp)
{
    bool uncatchable = info.code == ErrorCode::OutOfMemory || info.code == ErrorCode::StackOverflow ||
                       info.code == ErrorCode::Cancelled;
    if (uncatchable || m_handlers.empty()) {
        unwindTo(0, sp);
        clearRange(m_frames[0].base, sp);
        m_frames.clear();
        m_handlers.clear();
        m_pending.clear();
        m_handled.clear();
        throw info;
    }
    Handler h = m_handlers.back();
    m_handlers.pop_back();
    unwindTo(h.frame, sp);
    clearRange(h.sp, sp);
    if (h.finally) m_pending.push_back(Pending{true, std::move(info)});
    else m_handled.push_back(std::move(info));
    return Resume{h.sp, h.target};
}

} // namespace qo::script

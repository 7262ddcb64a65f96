// SPDX-License-Identifier: GPL-3.0-or-later
// The script host's threads, their reports and the room script's code.
#include "scripting/script_host.h"

#include "common/file_names.h"
#include "scripting/client_script_finder.h"
#include "scripting/main_thread_call.h"
#include "scripting/routine_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qo::scripting {

// Compiles and runs scripts on detached threads and brings their reports back to the main thread.
// launch() registers a RunContext here and starts the thread; its body compiles or executes, then
// posts results through toMain(), which drops them once the services are detached. The host and
// its threads share this state, so it outlives the host while a thread still works. Room scripts
// take two steps: startCompileRoomScript stores the program, and runRoomScript starts a run of it
// for an event. Runs are stopped through their cancel tokens, not by joining threads.
struct ScriptHost::Core {
    std::shared_ptr<HostServices> services;
    std::vector<std::string> declarations; // list 1, then list 2: every compile gets both
    script::Bindings clientBindings;      // list 1
    script::Bindings roomBindings;        // lists 1 and 2

    mutable std::mutex mutex; // guards runs and roomCode
    // A context is here from just before its thread starts until its body has ended, so a
    // cancelled run stays listed while it winds down.
    std::vector<std::shared_ptr<RunContext>> runs;
    std::shared_ptr<const script::Program> roomCode; // replaced and read whole
    // Set by shutDown and not cleared again; from then on launch starts no thread.
    std::atomic<bool> stop{false};

    // Main thread only.
    std::uint64_t roomGeneration = 0;
    // Set once a "busy" line is written and cleared when a room run ends, so a burst of dropped
    // events writes one line.
    bool busyNoted = false;
    QByteArrayList editor;
    std::function<void()> editorChanged;
};

namespace {

using Core = ScriptHost::Core;
using CorePtr = std::shared_ptr<Core>;

// A room script may use at most this much memory per run; with the cap of runs that bounds what a
// downloaded script can take.
constexpr std::size_t kRoomMemoryBudget = std::size_t(16) << 20;

// The routine looks up its run when it is called, through the calling thread's context. One
// binding can therefore serve several runs at the same time.
script::HostRoutine bind(const RoutineRow &row)
{
    return [adapter = row.adapter](script::HostCall &call) {
        const ScriptEnv env = ScriptEnv::current();
        if (!env.valid())
            throw script::HostError("not on a script thread");
        adapter(env, call);
    };
}

void toMain(const CorePtr &core, std::function<void(Core &)> fn)
{
    // The task holds its own reference to the core, since the host may be gone when it is
    // delivered. For the same reason `detached` is tested at delivery and not when posting.
    postToMainThread([core, fn = std::move(fn)] {
        if (!core->services->detached.load())
            fn(*core);
    });
}

// Writes are guarded one by one: a failing writer loses that line only.
void chat(const CorePtr &core, QByteArrayList lines)
{
    toMain(core, [lines = std::move(lines)](Core &c) {
        for (const QByteArray &l : lines) {
            try {
                c.services->chatLine(l);
            } catch (...) {
            }
        }
    });
}

void notifyEditor(Core &c)
{
    // The listener may be empty. What it throws is swallowed, so it reaches neither the posted
    // task nor the caller that changed the list.
    if (c.editorChanged) {
        try {
            c.editorChanged();
        } catch (...) {
        }
    }
}

void editor(const CorePtr &core, QByteArrayList lines)
{
    toMain(core, [lines = std::move(lines)](Core &c) {
        c.editor.append(lines);
        notifyEditor(c);
    });
}

QByteArray bytes(const std::string &s) { return QByteArray::fromStdString(s); }

QByteArray runErrorText(const script::RunError &e)
{
    return bytes(e.text()) + " in " + QByteArray::number(e.proc) + " at " + QByteArray::number(e.line);
}

std::unique_ptr<script::Compiler> makeCompiler(const Core &core, script::Profile profile)
{
    auto c = std::make_unique<script::Compiler>(profile);
    // The callback keeps a plain reference to the core, so the compiler must not outlive it; the
    // callers hold a CorePtr for as long as they use the compiler. Both lists are declared for
    // each profile, although a client run gets bindings for list 1 alone.
    c->setUnitCallback([&core](script::Compiler &cc, const std::string &unit) {
        if (unit != "SYSTEM")
            return false; // the engine reports the unit as undeclared
        for (const std::string &d : core.declarations)
            cc.addDeclaration(d);
        return true;
    });
    return c;
}

QByteArrayList messageTexts(const script::Compiler &c)
{
    QByteArrayList out;
    for (const script::Message &m : c.messages())
        out.append(bytes(m.toString()));
    return out;
}

QByteArrayList prefixed(const QByteArray &prefix, const QByteArrayList &lines)
{
    QByteArrayList out;
    for (const QByteArray &l : lines)
        out.append(prefix + l);
    return out;
}

// A run stopped by its cancel (room exit, new room, close) reports nothing.
bool stoppedByHost(const RunContext &ctx, const script::RunError &e)
{
    // The token is tested as well as the code, because a run may fail with some other error after
    // its cancel was set.
    return ctx.cancel->cancelled() || e.code == script::ErrorCode::Cancelled;
}

void clientRun(const CorePtr &core, RunContext &ctx, const QByteArray &source)
{
    auto compiler = makeCompiler(*core, script::Profile::Full);
    const bool ok = compiler->compile(std::string_view(source.constData(), std::size_t(source.size())));
    // Taken before `ok` is tested, since a successful compile may also leave messages to show.
    const QByteArrayList messages = messageTexts(*compiler);
    if (!ok) {
        // An empty or cut file stays silent.
        if (!messages.isEmpty() && messages.first().contains("Unexpected end of file"))
            return;
        chat(core, QByteArrayList{"Failed when compiling"} + prefixed("[Client Script]", messages));
        editor(core, messages);
        return;
    }
    if (!messages.isEmpty()) {
        chat(core, messages);
        editor(core, messages);
    }
    auto program = compiler->program();
    // The program is all the run needs, so the compiler's memory is released before a script that
    // may run for long.
    compiler.reset();
    if (!program) {
        chat(core, {"[Error] : Could not get data"});
        return;
    }
    script::RunOptions options;
    options.profile = script::Profile::Full;
    // With an empty appDir the option keeps its default.
    if (!core->services->appDir.isEmpty())
        options.fileRoot = core->services->appDir.toStdString();
    script::Run run(program, core->clientBindings, options);
    if (!run.loaded()) {
        chat(core, {"[Client Script Error] : Could not load data: " + bytes(run.loadError().text())});
        return;
    }
    // Blocks this thread until the script ends or is cancelled; a normal end gives no error.
    if (auto err = run.execute(*ctx.cancel); err && !stoppedByHost(ctx, *err))
        chat(core, {"[Client Runtime Error] : " + runErrorText(*err)});
}

// Starts from a program that is already compiled. It shares ownership of it, so roomBuilt can drop
// roomCode while this run still uses the code.
void roomRun(const CorePtr &core, RunContext &ctx, std::shared_ptr<const script::Program> program)
{
    script::RunOptions options;
    options.profile = script::Profile::Room;
    options.memoryBudget = kRoomMemoryBudget;
    script::Run run(std::move(program), core->roomBindings, options);
    if (!run.loaded()) {
        chat(core, {"[Room Script Error] : Could not load data: " + bytes(run.loadError().text())});
        return;
    }
    if (auto err = run.execute(*ctx.cancel); err && !stoppedByHost(ctx, *err))
        chat(core, {"[Room Script Runtime Error] : " + runErrorText(*err)});
}

void compileOnly(const CorePtr &core, const QByteArray &source)
{
    auto compiler = makeCompiler(*core, script::Profile::Full);
    const bool ok = compiler->compile(std::string_view(source.constData(), std::size_t(source.size())));
    const QByteArrayList messages = messageTexts(*compiler);
    if (ok) {
        // The messages go first so that "Compiled." is the last line in the editor's list. A
        // failed compile puts its headline first and also writes to the chat.
        editor(core, messages);
        if (!compiler->program())
            chat(core, {"[Error] : Could not get data"});
        else
            editor(core, {"Compiled."});
        return;
    }
    editor(core, QByteArrayList{"Compile Failed."} + messages);
    chat(core, QByteArrayList{"Compile Failed."} + messages);
}

} // namespace

// The declarations and bindings are filled before any thread can start and are not changed
// afterwards, which is why the threads read them without the mutex.
ScriptHost::ScriptHost(std::shared_ptr<HostServices> services)
    : m_services(std::move(services)), m_core(std::make_shared<Core>())
{
    Core &c = *m_core;
    c.services = m_services;
    // The outer loop sorts by list while keeping the table's order inside each: rows of lists 2,
    // 1, 2 named a, b, c are declared as b, a, c.
    for (Library list : {Library::List1, Library::List2})
        for (const RoutineRow &row : routineTable())
            if (row.list == list)
                c.declarations.emplace_back(row.declaration);
    for (const RoutineRow &row : routineTable()) {
        const auto parsed = parseDeclaration(row.declaration);
        if (!parsed)
            continue; // the table's test keeps every text readable
        c.roomBindings.add(parsed->name, bind(row));
        if (row.list == Library::List1)
            c.clientBindings.add(parsed->name, bind(row));
    }
}

// Does not wait for the threads. shutDown cancels their runs first; `detached` then makes tasks
// still queued, and hand-offs not yet begun, do nothing.
ScriptHost::~ScriptHost()
{
    shutDown();
    m_services->detached = true;
}

void ScriptHost::setEventData(const QByteArray &arg, const QByteArray &who)
{
    // These fields hold the latest event only. A run works on the copies in its RunData, so a
    // later event does not change what it sees.
    scriptArgString = arg;
    whatTheySaid = arg;
    whoSpoke = who;
}

namespace {

void launch(const CorePtr &core, const std::shared_ptr<HostServices> &services, RunData data,
            std::function<void(const CorePtr &, RunContext &)> body)
{
    if (core->stop.load())
        return;
    auto ctx = std::make_shared<RunContext>();
    ctx->data = std::move(data);
    ctx->services = services;
    {
        // Registered before the thread exists, so the run can be counted and cancelled from its
        // first moment.
        std::lock_guard lock(core->mutex);
        core->runs.push_back(ctx);
    }
    // Removes this one context by pointer, whether the thread has finished or could not be
    // started.
    auto forget = [core, ctx] {
        std::lock_guard lock(core->mutex);
        core->runs.erase(std::remove(core->runs.begin(), core->runs.end(), ctx), core->runs.end());
    };
    try {
        std::thread([core, ctx, body = std::move(body), forget] {
            ScriptEnv::setCurrent(ctx);
            try {
                body(core, *ctx);
            } catch (...) {
                // Nothing a run throws may end the process; its reports are already queued.
            }
            ScriptEnv::setCurrent(nullptr);
            // The run leaves the list before busyNoted is cleared, so its place is already free
            // when the next busy line may be written.
            forget();
            if (ctx->data.kind == ThreadKind::Room)
                toMain(core, [](Core &c) { c.busyNoted = false; });
        }).detach();
    } catch (const std::system_error &) {
        forget(); // no thread: nothing runs and nothing is reported
    }
}

} // namespace

bool ScriptHost::runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &who,
                                     const QByteArray &extra)
{
    // Without a text the method returns before it touches the messages, memo1 or the event data.
    // True means that the run was handed to launch, not that it compiled or finished.
    const auto text = loadClientScript(m_services->path(QString::fromLatin1(names::kScriptsDir)), name);
    if (!text)
        return false;
    clearEditorMessages();
    memo1.clear();
    runClientScript(*text, arg, who, extra);
    return true;
}

void ScriptHost::runClientScript(const QByteArray &source, const QByteArray &arg, const QByteArray &who,
                                 const QByteArray &extra)
{
    memo1 = source;
    setEventData(arg, who);
    // The thread gets its own copy of the source, as memo1 may be replaced while it compiles.
    launch(m_core, m_services, RunData{ThreadKind::Client, 0, arg, who, extra},
           [source](const CorePtr &core, RunContext &ctx) { clientRun(core, ctx, source); });
}

// The event number and data are recorded even when no run follows, be it for want of code, a full
// cap or a shut-down host.
void ScriptHost::runRoomScript(int eventNumber, const QByteArray &arg, const QByteArray &who, const QByteArray &extra)
{
    roomEventNumber = eventNumber;
    setEventData(arg, who);
    Core &c = *m_core;
    if (c.stop.load())
        return;
    std::shared_ptr<const script::Program> program;
    {
        // The program is taken under the same lock that cancels the older runs. The run for event
        // 6 is launched later and so is not cancelled itself. The lock must end with this block,
        // because activeRoomRuns locks the same mutex, which is not recursive.
        std::lock_guard lock(c.mutex);
        program = c.roomCode;
        if (eventNumber == 6) // leaving: the runs of the room being left end first
            for (const auto &r : c.runs)
                if (r->data.kind == ThreadKind::Room)
                    r->cancel->cancel();
    }
    if (!program)
        return;
    // Cancelled runs do not count. With a cap of 4 and four runs active, event 6 cancels them all,
    // the count is 0 and the leaving event still gets its run.
    if (activeRoomRuns() >= m_roomRunCap) {
        if (!c.busyNoted)
            m_services->chatLine("Room script busy: event " + QByteArray::number(eventNumber) + " dropped.");
        c.busyNoted = true;
        return;
    }
    launch(m_core, m_services, RunData{ThreadKind::Room, eventNumber, arg, who, extra},
           [program](const CorePtr &core, RunContext &ctx) { roomRun(core, ctx, program); });
}

void ScriptHost::startCompileRoomScript(const QByteArray &scriptText, std::function<void(bool ok)> compiled)
{
    roomScriptMemo = scriptText;
    roomEventNumber = 0;
    // Remembered to recognise a late result: if the compile starts at generation 3 and roomBuilt
    // makes it 4, `finish` drops the code and does not call `compiled`.
    const std::uint64_t generation = m_core->roomGeneration;
    auto finish = [generation, compiled = std::move(compiled)](Core &c, std::shared_ptr<const script::Program> code) {
        if (c.stop.load() || generation != c.roomGeneration)
            return; // the room changed while compiling: this code belongs to no room
        const bool ok = code != nullptr;
        // A failed compile leaves roomCode as it was and calls `compiled` with false.
        if (ok) {
            std::lock_guard lock(c.mutex);
            c.roomCode = std::move(code);
        }
        if (compiled)
            compiled(ok);
    };
    // The kind is CompileRoom, not Room, so this thread takes no place under the run cap and
    // roomBuilt does not cancel it; the generation test deals with its result instead.
    launch(m_core, m_services, RunData{ThreadKind::CompileRoom, 0, {}, {}, {}},
           [scriptText, finish](const CorePtr &core, RunContext &) {
               auto compiler = makeCompiler(*core, script::Profile::Room);
               const bool ok = compiler->compile(
                   std::string_view(scriptText.constData(), std::size_t(scriptText.size())));
               std::shared_ptr<const script::Program> code;
               if (!ok) {
                   chat(core, QByteArrayList{"Compile Failed."} + prefixed("[Room Script]", messageTexts(*compiler)));
               } else {
                   code = compiler->program();
                   if (!code)
                       chat(core, {"[Error] : Could not get data"});
               }
               // Posted to the main thread because roomGeneration is used there without a lock.
               toMain(core, [finish, code](Core &c) { finish(c, code); });
           });
}

void ScriptHost::startCompileOnlyScript(const QByteArray &source)
{
    // The event data stay untouched, since nothing is run.
    memo1 = source;
    launch(m_core, m_services, RunData{ThreadKind::CompileOnly, 0, {}, {}, {}},
           [source](const CorePtr &core, RunContext &) { compileOnly(core, source); });
}

void ScriptHost::clearNamedGlobals() { m_services->globals.clearAll(); }

void ScriptHost::roomBuilt()
{
    Core &c = *m_core;
    // The new generation outdates compiles still under way, the reset drops the finished code, and
    // the cancels stop the old room's runs. All three are needed, or a script of the former room
    // could act in the new one.
    ++c.roomGeneration;
    m_services->visit.next(); // the room scripts' caps start anew
    std::lock_guard lock(c.mutex);
    c.roomCode.reset();
    for (const auto &r : c.runs)
        if (r->data.kind == ThreadKind::Room)
            r->cancel->cancel();
}

void ScriptHost::shutDown()
{
    Core &c = *m_core;
    // Set before the cancel loop, so that no run is added after the loop has passed. A second call
    // does no harm, and the destructor makes one.
    c.stop = true;
    std::lock_guard lock(c.mutex);
    for (const auto &r : c.runs)
        r->cancel->cancel();
}

bool ScriptHost::isShutDown() const { return m_core->stop.load(); }

bool ScriptHost::hasRoomCode() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->roomCode != nullptr;
}

// Counts threads of every kind, including cancelled runs that have not ended yet; activeRoomRuns
// leaves those out.
int ScriptHost::activeRuns() const
{
    std::lock_guard lock(m_core->mutex);
    return int(m_core->runs.size());
}

int ScriptHost::activeRoomRuns() const
{
    std::lock_guard lock(m_core->mutex);
    return int(std::count_if(m_core->runs.begin(), m_core->runs.end(), [](const auto &r) {
        return r->data.kind == ThreadKind::Room && !r->cancel->cancelled();
    }));
}

bool ScriptHost::waitIdle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Call this on the main thread. Events must be handled while waiting, because a run inside
        // onMain waits for this very thread and would otherwise not end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (activeRuns() == 0) {
            // Reports queued by the last runs are delivered before the answer.
            QCoreApplication::processEvents();
            return true;
        }
        // Tested after a full pass, so even a wait of 0 ms handles events and checks the runs
        // once.
        if (timer.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Refers to the live list, so its content changes with later reports and clears.
const QByteArrayList &ScriptHost::editorMessages() const { return m_core->editor; }
void ScriptHost::clearEditorMessages()
{
    m_core->editor.clear();
    notifyEditor(*m_core);
}

void ScriptHost::addEditorMessages(const QByteArrayList &lines)
{
    // Changes the list at once instead of posting as editor() does, so it belongs on the main
    // thread.
    m_core->editor.append(lines);
    notifyEditor(*m_core);
}

// Replaces the former listener; an empty function turns the notices off.
void ScriptHost::setEditorListener(std::function<void()> changed) { m_core->editorChanged = std::move(changed); }

} // namespace qo::scripting

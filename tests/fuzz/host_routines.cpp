// SPDX-License-Identifier: GPL-3.0-or-later
// The host routines of the script library called with any arguments through the registration
// table: the input's first two bytes pick a row, the rest gives one value per parameter (an
// integer of four bytes, a Boolean or Char of one, a string of a length byte and that many
// characters). A small script declares the row, fills a variable per parameter and calls it, as a
// room script would, on this thread with the headless client state behind the services; the
// windows' parts the services may lack are null, as the host allows. A watchdog cancels the run
// after a moment, so the waits end.
#include "fuzz_core.h"

#include "scripting/engine/engine.h"
#include "scripting/host_services.h"
#include "scripting/routine_table.h"
#include "scripting/script_env.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

using namespace qo;
using namespace qo::scripting;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQt();
    return 0;
}

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int32_t integer()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return static_cast<std::int32_t>(v);
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A string as a script writes it: '' or the characters as #nn codes joined.
std::string stringLiteral(Bytes &in)
{
    const int length = in.byte() % 80;
    if (length == 0)
        return "''";
    std::string out;
    for (int i = 0; i < length; ++i)
        out += "#" + std::to_string(in.byte());
    return out;
}

// The declared type names of the parameters, in order: "(A, B : Integer; Var R : Byte)" gives
// Integer, Integer, Byte. A Var parameter takes a variable of exactly its type.
std::vector<std::string> declaredTypes(std::string_view declaration)
{
    std::vector<std::string> out;
    const std::size_t open = declaration.find('(');
    const std::size_t close = declaration.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return out;
    std::string_view list = declaration.substr(open + 1, close - open - 1);
    while (!list.empty()) {
        const std::size_t semi = list.find(';');
        const std::string_view group = list.substr(0, semi);
        list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
        const std::size_t colon = group.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string type(group.substr(colon + 1));
        type.erase(0, type.find_first_not_of(' '));
        type.erase(type.find_last_not_of(' ') + 1);
        const std::size_t names = std::count(group.begin(), group.begin() + std::ptrdiff_t(colon), ',') + 1;
        out.insert(out.end(), names, type);
    }
    return out;
}

const char *typeName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer: return "Integer";
    case ValueKind::Boolean: return "Boolean";
    case ValueKind::Real: return "Double";
    case ValueKind::String: return "String";
    case ValueKind::Char: return "Char";
    case ValueKind::None: break;
    }
    return "Integer";
}

std::string valueLiteral(ValueKind kind, Bytes &in)
{
    switch (kind) {
    case ValueKind::Boolean: return in.byte() % 2 ? "True" : "False";
    case ValueKind::Char: return "#" + std::to_string(in.byte());
    case ValueKind::String: return stringLiteral(in);
    case ValueKind::Real:
    case ValueKind::Integer:
    case ValueKind::None: break;
    }
    const std::int32_t v = in.integer();
    // The most negative value is written as a difference: its digits alone exceed Integer.
    return v == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(v);
}

// Cancels the run unless it ended within the moment.
class Watchdog {
public:
    explicit Watchdog(script::CancelToken &token)
        : m_thread([this, &token] {
              std::unique_lock lock(m_mutex);
              if (!m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }))
                  token.cancel();
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir appDir;
    const std::vector<RoutineRow> &table = routineTable();
    Bytes in(data, size);
    const std::size_t pick = (std::size_t(in.byte()) << 8 | in.byte()) % table.size();
    const RoutineRow &row = table[pick];
    const std::optional<ParsedDeclaration> decl = parseDeclaration(row.declaration);
    if (!decl)
        std::abort(); // every row's declaration reads

    std::string vars = "var";
    std::string body;
    std::string args;
    const std::vector<std::string> types = declaredTypes(row.declaration);
    for (std::size_t i = 0; i < decl->params.size(); ++i) {
        const std::string name = "v" + std::to_string(i);
        const ValueKind kind = decl->params[i].kind;
        const bool declared = decl->params[i].byRef && i < types.size();
        vars += " " + name + " : " + (declared ? types[i] : std::string(typeName(kind))) + ";";
        if (declared && kind == ValueKind::Integer) // through an Integer, as narrowing takes it
            body += "  n := " + valueLiteral(kind, in) + ";\n  " + name + " := n;\n";
        else
            body += "  " + name + " := " + valueLiteral(kind, in) + ";\n";
        args += (i ? ", " : "") + name;
    }
    vars += " n : Integer;";
    std::string call = decl->name + (args.empty() ? "" : "(" + args + ")");
    if (decl->result.kind != ValueKind::None) {
        vars += std::string(" r : ") + typeName(decl->result.kind) + ";";
        call = "r := " + call;
    }
    const std::string source = vars + "\n" + "begin\n" + body + "  " + call + ";\nend.";

    script::Compiler compiler(script::Profile::Room);
    if (!compiler.addDeclaration(row.declaration))
        std::abort();
    if (!compiler.compile(source)) {
        // The script is built from the declaration and must compile.
        std::fprintf(stderr, "%s\n%s\n%s\n", std::string(row.declaration).c_str(), source.c_str(),
                     compiler.messages().empty() ? "" : compiler.messages().front().toString().c_str());
        std::abort();
    }
    script::Bindings bindings;
    bindings.add(decl->name, [adapter = row.adapter](script::HostCall &c) { adapter(ScriptEnv::current(), c); });

    fuzz::Core core;
    auto ctx = std::make_shared<RunContext>();
    ctx->data.kind = ThreadKind::Room;
    ctx->data.who = "User1";
    ctx->services = std::make_shared<HostServices>();
    HostServices &s = *ctx->services;
    s.chat = &core.c.chat;
    s.sender = &core.c.sender;
    s.currentRoom = &core.c.room;
    s.users = &core.c.users;
    s.session = &core.c.session;
    s.local = &core.c.local;
    s.settings = &core.c.settings;
    s.appDir = appDir.path();

    script::RunOptions options;
    options.profile = script::Profile::Room;
    options.memoryBudget = std::size_t(4) << 20;
    options.maxCallDepth = 64;
    options.stepCap = 20000;
    ScriptEnv::setCurrent(ctx);
    {
        Watchdog watchdog(*ctx->cancel);
        script::Run run(compiler.program(), bindings, options);
        if (run.loaded())
            (void)run.execute(*ctx->cancel);
    }
    ScriptEnv::setCurrent(nullptr);
    core.c.timers.advance(1000);
    return 0;
}

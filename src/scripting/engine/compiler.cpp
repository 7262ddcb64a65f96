// SPDX-License-Identifier: GPL-3.0-or-later
// Compiler front: host declarations, the unit callback and the message list around the parser.
#include "scripting/engine/engine.h"

#include "scripting/engine/library.h"
#include "scripting/engine/parser.h"

namespace qo::script {

// Holds the state behind the compiler's public methods and runs one compilation. Host routines
// enter through addDeclaration, either before compile or from the unit callback while compile
// runs, and land in hosts, with hostIndex mapping the uppercase name to the position. compile
// resets what the last run left, asks for the unit SYSTEM, then hands the source and the
// declarations to the parser. A failed compile leaves program empty and its errors in messages.
struct Compiler::Impl
{
    Profile profile;
    UnitCallback unitCallback;
    std::vector<Message> messages;
    std::shared_ptr<const Program> program;
    // Host declarations live as long as the compiler; their types live in types.
    std::deque<Type> types;
    std::deque<Signature> sigs;
    std::vector<HostDecl> hosts;
    std::unordered_map<std::string, int> hostIndex;
    bool inCompile = false;
    size_t persistent = 0; // declarations added outside compile() stay for every compile
};

Compiler::Compiler(Profile profile) : m_impl(std::make_unique<Impl>()) { m_impl->profile = profile; }
Compiler::~Compiler() = default;

void Compiler::setUnitCallback(UnitCallback cb) { m_impl->unitCallback = std::move(cb); }

const std::vector<Message> &Compiler::messages() const { return m_impl->messages; }
std::shared_ptr<const Program> Compiler::program() const { return m_impl->program; }

namespace {
const Type *resolveLibraryType(std::string_view up, const void *)
{
    return library().findType(up);
}
} // namespace

bool Compiler::addDeclaration(std::string_view text)
{
    std::string err;
    int col = 1;
    auto sig = parseSignature(text, &resolveLibraryType, nullptr, err, col);
    if (!sig) {
        m_impl->messages.push_back({Message::Kind::Error, 1, col, "Bad declaration '" + std::string(text) + "': " + err});
        return false;
    }
    std::string up = upper(sig->name);
    auto it = m_impl->hostIndex.find(up);
    if (it != m_impl->hostIndex.end()) {
        // A redeclared name keeps its position, so an index already taken from hostIndex still
        // leads to it.
        m_impl->hosts[size_t(it->second)].sig = std::move(*sig);
    } else {
        m_impl->hostIndex[up] = int(m_impl->hosts.size());
        m_impl->hosts.push_back(HostDecl{std::move(*sig), -1});
        if (!m_impl->inCompile) m_impl->persistent = m_impl->hosts.size();
    }
    return true;
}

bool Compiler::compile(std::string_view source)
{
    Impl &d = *m_impl;
    d.messages.clear();
    d.program.reset();
    d.types.clear(); // the last program kept none of them: it holds no pointer into the compiler
    // Cuts off what the callback declared during the last compile. The index is rebuilt because it
    // may still name the removed entries.
    d.hosts.resize(d.persistent);
    d.hostIndex.clear();
    for (size_t k = 0; k < d.hosts.size(); ++k) d.hostIndex[upper(d.hosts[k].sig.name)] = int(k);
    d.inCompile = true;
    struct Done { bool &f; ~Done() { f = false; } } done{d.inCompile};
    if (d.unitCallback && !d.unitCallback(*this, "SYSTEM")) {
        d.messages.push_back({Message::Kind::Error, 1, 1, "Unknown unit 'SYSTEM'"});
        return false;
    }
    // The callback may return true although one of its declarations failed to parse; that error
    // stops the compile too.
    for (const Message &m : d.messages)
        if (m.kind == Message::Kind::Error) return false;
    // Persistent declarations carry over between compiles, so import goes back to the -1 that new
    // entries start with.
    for (HostDecl &h : d.hosts) h.import = -1;
    try {
        Parser p(source, d.profile, d.hosts, d.hostIndex, d.types, d.sigs);
        auto uses = [&](const std::string &unit) {
            return d.unitCallback ? d.unitCallback(*this, unit) : false;
        };
        d.program = p.parseProgram(uses);
    } catch (const CompileError &e) {
        // Goes to the front, so the error that stopped the parse precedes messages left by
        // declarations.
        d.messages.insert(d.messages.begin(), Message{Message::Kind::Error, e.line, e.col, e.text});
        return false;
    } catch (const std::bad_alloc &) {
        d.messages.insert(d.messages.begin(), Message{Message::Kind::Error, 1, 1, "Out of memory"});
        return false;
    }
    return true;
}

} // namespace qo::script

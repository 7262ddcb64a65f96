// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time values of the script VM: a 16-byte Value (an 8-byte payload and an intrusive reference)
// and the heap objects it may own. Every heap object belongs to one run and is charged to that run's
// memory budget, so reference counts are plain integers (a run never shares objects across threads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qo::script {

// Bytes a run may hold in strings, arrays, objects and frames. Charging checks before the caller
// allocates; sizes are added with overflow checks. Passing the limit throws OutOfMemory.
class Budget
{
public:
    explicit Budget(size_t limit) : m_limit(limit) {}
    void charge(size_t bytes);
    void credit(size_t bytes) noexcept { m_used -= bytes < m_used ? bytes : m_used; }
    size_t used() const noexcept { return m_used; }
    size_t limit() const noexcept { return m_limit; }

private:
    size_t m_used = 0;
    size_t m_limit;
};

// Adds two sizes, or throws OutOfMemory when the sum would wrap.
size_t checkedAdd(size_t a, size_t b);
size_t checkedMul(size_t a, size_t b);

struct HeapObj
{
    explicit HeapObj(Budget *budget) : m_budget(budget) {}
    virtual ~HeapObj() { if (m_budget) m_budget->credit(m_charged); }
    HeapObj(const HeapObj &) = delete;
    HeapObj &operator=(const HeapObj &) = delete;

    // Charges or credits the difference to a new footprint in bytes.
    void recharge(size_t bytes)
    {
        if (!m_budget) { m_charged = bytes; return; }
        if (bytes > m_charged) m_budget->charge(bytes - m_charged);
        else m_budget->credit(m_charged - bytes);
        m_charged = bytes;
    }

    uint32_t m_refs = 0;
    Budget *m_budget;
    size_t m_charged = 0;
};

// Intrusive strong reference; null is the empty string, the empty dynamic array and nil.
class Ref
{
public:
    Ref() noexcept = default;
    explicit Ref(HeapObj *p) noexcept : m_p(p) { if (m_p) ++m_p->m_refs; }
    Ref(const Ref &o) noexcept : m_p(o.m_p) { if (m_p) ++m_p->m_refs; }
    Ref(Ref &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~Ref() { release(); }
    Ref &operator=(const Ref &o) noexcept
    {
        if (o.m_p) ++o.m_p->m_refs;
        release();
        m_p = o.m_p;
        return *this;
    }
    Ref &operator=(Ref &&o) noexcept
    {
        if (this != &o) { release(); m_p = std::exchange(o.m_p, nullptr); }
        return *this;
    }
    HeapObj *get() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool unique() const noexcept { return m_p && m_p->m_refs == 1; }
    void reset() noexcept { release(); m_p = nullptr; }

private:
    void release() noexcept
    {
        if (m_p && --m_p->m_refs == 0) delete m_p;
    }
    HeapObj *m_p = nullptr;
};

// One slot of a frame, a global or the operand stack. The meaning of the payload is fixed by the
// static type: ordinals in i (normalised to their type's range), Double in d, an address (var
// parameter, designator being assigned) in addr with r keeping the addressed container alive, and
// strings, arrays, records, sets and objects in r.
struct Value
{
    union {
        int64_t i = 0;
        double d;
        Value *addr;
    };
    Ref r;

    static Value ofInt(int64_t v) { Value x; x.i = v; return x; }
    static Value ofReal(double v) { Value x; x.d = v; return x; }
};
static_assert(sizeof(Value) == 16);

struct StrObj : HeapObj
{
    StrObj(Budget *b, std::string s);
    void charge() { recharge(sizeof(StrObj) + m_s.capacity()); }
    std::string m_s;
};

// Static arrays and records (copied on write), dynamic arrays (shared) and sets (immutable).
struct ArrObj : HeapObj
{
    ArrObj(Budget *b, size_t n);
    std::vector<Value> m_elems;
};

struct SetObj : HeapObj
{
    explicit SetObj(Budget *b);
    uint64_t m_bits[4] = {0, 0, 0, 0};
    bool has(int64_t v) const { return v >= 0 && v < 256 && (m_bits[v >> 6] >> (v & 63) & 1); }
    void add(int64_t v) { if (v >= 0 && v < 256) m_bits[v >> 6] |= uint64_t(1) << (v & 63); }
};

struct ClassInfo;
// An instance of a library class. Free marks it freed; the shell lives while referenced so a use
// after Free is detected rather than touching released memory.
struct ObjInst : HeapObj
{
    ObjInst(Budget *b, const ClassInfo *cls) : HeapObj(b), m_cls(cls) {}
    virtual void release() {}
    const ClassInfo *m_cls;
    bool m_freed = false;
};

inline std::string_view strOf(const Value &v)
{
    return v.r ? std::string_view(static_cast<StrObj *>(v.r.get())->m_s) : std::string_view();
}
Value makeStr(Budget &b, std::string s);
inline ArrObj *arrOf(const Value &v) { return static_cast<ArrObj *>(v.r.get()); }
inline SetObj *setOf(const Value &v) { return static_cast<SetObj *>(v.r.get()); }

} // namespace qo::script

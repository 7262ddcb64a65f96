// SPDX-License-Identifier: GPL-3.0-or-later
// Budget accounting and heap object construction.
#include "scripting/engine/value.h"

#include "scripting/engine/vm.h"

namespace qo::script {

void Budget::charge(size_t bytes)
{
    if (bytes > m_limit - m_used) raise(ErrorCode::OutOfMemory);
    m_used += bytes;
}

size_t checkedAdd(size_t a, size_t b)
{
    if (a > SIZE_MAX - b) raise(ErrorCode::OutOfMemory);
    return a + b;
}

size_t checkedMul(size_t a, size_t b)
{
    if (b != 0 && a > SIZE_MAX / b) raise(ErrorCode::OutOfMemory);
    return a * b;
}

StrObj::StrObj(Budget *b, std::string s) : HeapObj(b), m_s(std::move(s))
{
    // The caller charged nothing yet: charge now and undo the object if the budget refuses.
    try {
        charge();
    } catch (...) {
        m_budget = nullptr;
        throw;
    }
}

ArrObj::ArrObj(Budget *b, size_t n) : HeapObj(b)
{
    size_t bytes = checkedAdd(sizeof(ArrObj), checkedMul(n, sizeof(Value)));
    b->charge(bytes);
    m_charged = bytes;
    m_elems.resize(n);
}

SetObj::SetObj(Budget *b) : HeapObj(b)
{
    b->charge(sizeof(SetObj));
    m_charged = sizeof(SetObj);
}

Value makeStr(Budget &b, std::string s)
{
    Value v;
    if (s.empty()) return v;
    v.r = Ref(new StrObj(&b, std::move(s)));
    return v;
}

} // namespace qo::script

// SPDX-License-Identifier: GPL-3.0-or-later
// Adapters from a routine's C++ signature to the engine's HostCall. A routine is a free function
// `R f(const ScriptEnv &, Args...)`; the adapter reads the arguments on the script thread, calls
// the routine there or hands the call to the main thread with its own copies of the arguments and
// the result, then writes the result and the Var parameters back. Parameter types: int, qint64,
// bool, double, char, QByteArray; Var<T> & for a Var parameter; results the same plain types.
#pragma once

#include "scripting/engine/engine.h"
#include "scripting/routine_table.h"
#include "scripting/script_env.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qo::scripting {

// A Var parameter: the routine reads and may change `value`; the script's variable takes it.
template <class T>
struct Var {
    T value{};
};

namespace detail {

template <class T>
struct Kind;
template <> struct Kind<int> { static constexpr ValueKind value = ValueKind::Integer; };
template <> struct Kind<qint64> { static constexpr ValueKind value = ValueKind::Integer; };
template <> struct Kind<bool> { static constexpr ValueKind value = ValueKind::Boolean; };
template <> struct Kind<double> { static constexpr ValueKind value = ValueKind::Real; };
template <> struct Kind<char> { static constexpr ValueKind value = ValueKind::Char; };
template <> struct Kind<QByteArray> { static constexpr ValueKind value = ValueKind::String; };
template <> struct Kind<void> { static constexpr ValueKind value = ValueKind::None; };

template <class T>
struct IsVar : std::false_type {};
template <class T>
struct IsVar<Var<T>> : std::true_type {};

// The stored form of a parameter: its decayed type (Var<T> stays Var<T>).
template <class P>
using Stored = std::remove_cvref_t<P>;

template <class P>
constexpr ParamSpec specOf()
{
    using S = Stored<P>;
    if constexpr (IsVar<S>::value)
        return {Kind<decltype(S::value)>::value, true};
    else
        return {Kind<S>::value, false};
}

template <class T>
T readPlain(const script::HostCall &c, std::size_t i)
{
    if constexpr (std::is_same_v<T, bool>)
        return c.boolean(i);
    else if constexpr (std::is_same_v<T, int>)
        return int(c.integer(i));
    else if constexpr (std::is_same_v<T, qint64>)
        return qint64(c.integer(i));
    else if constexpr (std::is_same_v<T, double>)
        return c.real(i);
    else if constexpr (std::is_same_v<T, char>) {
        const std::string s = c.str(i);
        return s.empty() ? char(0) : s[0];
    } else
        return QByteArray::fromStdString(c.str(i));
}

template <class S>
S readArg(const script::HostCall &c, std::size_t i)
{
    if constexpr (IsVar<S>::value)
        return S{readPlain<decltype(S::value)>(c, i)};
    else
        return readPlain<S>(c, i);
}

template <class T>
void writeVar(script::HostCall &c, std::size_t i, const T &v)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, qint64>)
        c.setInteger(i, qint64(v));
    else if constexpr (std::is_same_v<T, double>)
        c.setReal(i, v);
    else if constexpr (std::is_same_v<T, char>)
        c.setStr(i, std::string_view(&v, 1));
    else
        c.setStr(i, std::string_view(v.constData(), std::size_t(v.size())));
}

template <class R>
void writeResult(script::HostCall &c, const R &v)
{
    if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, int> || std::is_same_v<R, qint64>)
        c.returnInteger(qint64(v));
    else if constexpr (std::is_same_v<R, double>)
        c.returnReal(v);
    else if constexpr (std::is_same_v<R, char>)
        c.returnStr(std::string_view(&v, 1));
    else
        c.returnStr(std::string_view(v.constData(), std::size_t(v.size())));
}

template <class F>
struct Traits;
template <class R, class... A>
struct Traits<R (*)(const ScriptEnv &, A...)> {
    using Result = R;
    using Args = std::tuple<Stored<A>...>;
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr std::array<ParamSpec, sizeof...(A)> params{specOf<A>()...};
};

struct NoResult {};

template <auto Fn, RunsOn On>
struct Adapt {
    using T = Traits<decltype(Fn)>;
    using R = typename T::Result;
    using Args = typename T::Args;
    using Slot = std::conditional_t<std::is_void_v<R>, NoResult, R>;

    template <std::size_t... I>
    static Args read([[maybe_unused]] const script::HostCall &c, std::index_sequence<I...>)
    {
        return Args{readArg<std::tuple_element_t<I, Args>>(c, I)...};
    }

    template <std::size_t... I>
    static void invoke(const ScriptEnv &env, [[maybe_unused]] Args &args, [[maybe_unused]] Slot &result,
                       std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
            Fn(env, std::get<I>(args)...);
        else
            result = Fn(env, std::get<I>(args)...);
    }

    template <std::size_t... I>
    static void writeBack(script::HostCall &c, const Args &args, std::index_sequence<I...>)
    {
        [[maybe_unused]] auto one = [&c](std::size_t i, const auto &a) {
            using S = std::remove_cvref_t<decltype(a)>;
            if constexpr (IsVar<S>::value)
                writeVar(c, i, a.value);
        };
        (one(I, std::get<I>(args)), ...);
        (void)args;
    }

    static void call(const ScriptEnv &env, script::HostCall &c)
    {
        constexpr auto seq = std::make_index_sequence<T::arity>{};
        if (c.argCount() != T::arity)
            throw script::HostError("wrong number of arguments");
        if constexpr (On == RunsOn::Script) {
            Args args = read(c, seq);
            Slot result{};
            invoke(env, args, result, seq);
            writeBack(c, args, seq);
            if constexpr (!std::is_void_v<R>)
                writeResult(c, result);
        } else {
            // The task owns its arguments and result; the script thread reads them back only
            // after the task has run.
            struct Box {
                Args args;
                Slot result{};
            };
            auto box = std::make_shared<Box>(Box{read(c, seq), Slot{}});
            const bool ran = env.onMain([env, box](HostServices &) {
                invoke(env, box->args, box->result, std::make_index_sequence<T::arity>{});
            });
            if (!ran)
                throw script::HostError("Cancelled");
            writeBack(c, box->args, seq);
            if constexpr (!std::is_void_v<R>)
                writeResult(c, box->result);
        }
    }
};

template <class R>
constexpr ParamSpec resultSpec()
{
    return {Kind<R>::value, false};
}

} // namespace detail

template <auto Fn>
constexpr RoutineRow onMain(std::string_view declaration, Library list)
{
    using A = detail::Adapt<Fn, RunsOn::Main>;
    return {declaration, list, RunsOn::Main, &A::call, detail::resultSpec<typename A::R>(), A::T::params};
}

template <auto Fn>
constexpr RoutineRow onScript(std::string_view declaration, Library list)
{
    using A = detail::Adapt<Fn, RunsOn::Script>;
    return {declaration, list, RunsOn::Script, &A::call, detail::resultSpec<typename A::R>(), A::T::params};
}

} // namespace qo::scripting

// SPDX-License-Identifier: GPL-3.0-or-later
// Argument words, token values, time texts, random numbers, Inc and Dec: all on the script
// thread, as they read only the run's own values.
#include "scripting/text_routines.h"

#include "common/text_codec.h"
#include "scripting/routine_adapter.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTime>

#include <cmath>
#include <cstdint>

namespace qo::scripting {

QByteArray argumentWord(QByteArrayView args, int num)
{
    if (num < 1)
        return args.isEmpty() ? QByteArray("0") : QByteArray::number(args.count(' ') + 1);
    if (args.isEmpty())
        return {};
    qsizetype start = 0;
    for (int k = 1; k < num; ++k) {
        const qsizetype blank = args.indexOf(' ', start);
        if (blank < 0)
            return {}; // fewer words than num
        start = blank + 1;
    }
    const qsizetype end = args.indexOf(' ', start);
    return args.sliced(start, (end < 0 ? args.size() : end) - start).toByteArray();
}

namespace {

QByteArrayView trimBelow(QByteArrayView v, unsigned char limit)
{
    qsizetype b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) < limit)
        ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) < limit)
        --e;
    return v.sliced(b, e - b);
}

} // namespace

QByteArray tokenValue(int from, QByteArrayView token, QByteArrayView text)
{
    QByteArray t = trimBelow(token, 33).toByteArray();
    if (!t.endsWith('='))
        t += '=';
    const QByteArrayView s = from >= 1 ? (from - 1 < text.size() ? text.sliced(from - 1) : QByteArrayView()) : text;
    const qsizetype at = s.toByteArray().toLower().indexOf(t.toLower());
    if (at < 0)
        return {};
    // Trim removes blanks and control characters, as the dialect's Trim does.
    const QByteArrayView value = trimBelow(s.sliced(at + t.size()), 33);
    const qsizetype blank = value.indexOf(' ');
    return (blank < 0 ? value : value.first(blank)).toByteArray();
}

QByteArray timeOfDayText(double dateTime)
{
    if (!std::isfinite(dateTime))
        return {};
    // The time of day is the fraction's magnitude, before and after the epoch alike.
    const double fraction = std::fabs(dateTime - std::trunc(dateTime));
    const int ms = std::min(int(std::llround(fraction * 86400000.0)), 86400000 - 1);
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the zone ("t", "tt"...); a time of day has none.
    QString plain;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            plain += c;
    }
    return text::toWire(locale.toString(QTime(0, 0).addMSecs(ms), plain.trimmed()));
}

namespace {

QByteArray rArgs(const ScriptEnv &e, int num) { return argumentWord(e.run().arg, num); }
QByteArray rGetByToken(const ScriptEnv &, int from, QByteArray token, QByteArray text)
{
    return tokenValue(from, token, text);
}
QByteArray rTimeToString(const ScriptEnv &, double t) { return timeOfDayText(t); }

int rRandomInt(const ScriptEnv &, int bound)
{
    return bound <= 0 ? 0 : int(QRandomGenerator::global()->bounded(quint32(bound)));
}

// Integer arithmetic of the dialect: 32 bits, wrapping.
void rInc(const ScriptEnv &, Var<int> &i) { i.value = int(std::uint32_t(i.value) + 1u); }
void rDec(const ScriptEnv &, Var<int> &i) { i.value = int(std::uint32_t(i.value) - 1u); }

constexpr auto L1 = Library::List1;

constexpr RoutineRow kRows[] = {
    onScript<&rArgs>("Function Args(Num : Integer) : String", L1),
    onScript<&rGetByToken>("Function GetByToken(I: Integer; T, S : String) : String", L1),
    onScript<&rTimeToString>("Function TimeToString(T : TDateTime) : String", L1),
    onScript<&rRandomInt>("Function RandomInt(I : Integer) : Integer", L1),
    onScript<&rInc>("Procedure Inc(Var I : Integer)", L1),
    onScript<&rDec>("Procedure Dec(Var I : Integer)", L1),
};

} // namespace

std::span<const RoutineRow> textRoutines() { return kRows; }

} // namespace qo::scripting

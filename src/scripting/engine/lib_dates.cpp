// SPDX-License-Identifier: GPL-3.0-or-later
// Date and time routines. A TDateTime is a Double: whole days since 1899-12-30 plus the fraction
// of the day. DayOfWeek counts from 1 = Sunday.
#include "scripting/engine/library_builder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qo::script {
namespace {

// Converts between day-number Doubles and calendar or clock fields, and gives scripts the encode,
// decode, format and parse routines built on that. Field values become a number through encodeDate
// and encodeTime, while a number is split up by decode, on which formatDateTime, DecodeDate,
// DecodeTime and DayOfWeek all rest. The functions starting with f are thin adapters: they read
// arguments by position, write var parameters through argVar and leave the result in r. No state
// is kept between calls; the short date format is read from the run's options and handed down as a
// parameter.
constexpr int64_t kUnixEpochDays = 25569; // 1970-01-01 as a day number
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
                                   "September", "October", "November", "December"};
const char *const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The table is indexed by m - 1, so m must already be within 1 to 12.
int daysIn(int64_t y, int64_t m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

// Days from 1899-12-30 (civil calendar, proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day falls at the very end of a year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get a floor: year -1
    // gives (-1 - 399) / 400 = -1, not 0.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. The 153 / 5 step reproduces the 31 and 30 day pattern:
    // April has month index 1, so April 1 gives (153 + 2) / 5 = 31, the length of March.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day count this scheme gives for
    // 1970-01-01. That date has era 4 and doe 135080, so 584388 + 135080 - 719468 = 0, and adding
    // the epoch yields 25569.
    return era * 146097 + doe - 719468 + kUnixEpochDays;
}

void civilFromDays(int64_t z, int64_t &y, int64_t &m, int64_t &d)
{
    // Inverse of daysFromCivil: first back to days counted from March 1 of year 0.
    z = z - kUnixEpochDays + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; without these corrections the last days of a
    // leap cycle would land in the following year.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month index 0 to 9 means March to December, 10 and 11 mean January and February, which
    // belong to the next calendar year; the line below adds that year.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool encodeDate(int64_t y, int64_t m, int64_t d, double &out)
{
    // The order matters: daysIn reads its table with m, so the month range is tested before it. On
    // failure out is left untouched.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return false;
    out = double(daysFromCivil(y, m, d));
    return true;
}

bool encodeTime(int64_t h, int64_t n, int64_t s, int64_t ms, double &out)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    // The sum is made in whole milliseconds and divided once. 06:00 is 21600000 / 86400000 = 0.25,
    // and the largest accepted time, 23:59:59.999, stays below 1.
    out = double(((h * 60 + n) * 60 + s) * 1000 + ms) / 86400000.0;
    return true;
}

// m is the month and n the minute, as in the format letters; dow runs from 1 to 7.
struct Parts { int64_t y, m, d, h, n, s, ms, dow; };

// Splits a value into its fields. A negative value keeps its whole part as the day and reads the
// fraction as a positive time: -1.25 is day -1, 1899-12-29, at 06:00.
Parts decode(double t)
{
    // The limit keeps the product with 86400000 far inside int64_t, and a NaN or infinity has no
    // integer to be rounded to.
    if (!std::isfinite(t) || std::fabs(t) > 3e6) raise(ErrorCode::ConvertError, "Invalid date");
    Parts p{};
    // Rounding to milliseconds comes before the day is split off, so a positive time a hair below
    // midnight carries into the next day instead of giving hour 24.
    int64_t totalMs = int64_t(std::llround(t * 86400000.0));
    int64_t day = totalMs >= 0 ? totalMs / 86400000 : -((-totalMs + 86399999) / 86400000);
    int64_t msOfDay = totalMs - day * 86400000;
    if (t < 0) { // negative values count the fraction away from the day, as the format does
        day = int64_t(std::trunc(t));
        msOfDay = int64_t(std::llround(std::fabs(t - double(day)) * 86400000.0));
    }
    civilFromDays(day, p.y, p.m, p.d);
    p.h = msOfDay / 3600000;
    p.n = msOfDay / 60000 % 60;
    p.s = msOfDay / 1000 % 60;
    p.ms = msOfDay % 1000;
    // Adding 7 before the second remainder keeps days before the epoch in range. Day 0 gives 6 + 1
    // = 7, and day -1 gives 5 + 1 = 6, a Friday.
    p.dow = ((day - 1) % 7 + 7) % 7 + 1; // 1899-12-30 was a Saturday (7)
    return p;
}

// Reads the clock once, so the date and the time of day belong to the same instant.
double nowLocal()
{
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    double date = double(daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    // localtime_r works in whole seconds, so the milliseconds are added back from the original
    // count.
    double time = double((tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 + ms % 1000) / 86400000.0;
    return date + time;
}

std::string two(int64_t v) { char b[8]; std::snprintf(b, sizeof b, "%02d", int(v)); return b; }

// Walks the format from left to right. A run of one letter forms a field and its length picks the
// form; other characters are copied as they are. The short date format is a parameter because c
// and long runs of d expand it by calling this function again.
std::string formatDateTime(std::string_view f, double t, const std::string &shortDate)
{
    Parts p = decode(t);
    std::string out;
    // Set by an hour field, so that a following m or mm means minutes: hh:mm prints the minute,
    // dd/mm the month.
    bool lastWasHour = false;
    for (size_t i = 0; i < f.size();) {
        char c = f[i];
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        // Counts how often the letter repeats from position i, ignoring case, so YYyy is a single
        // field.
        auto run = [&](char ch) { size_t n = 0; while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == ch) ++n; return n; };
        // Quoted text is copied without its quotes and not read as fields. If the closing quote is
        // absent, the rest of the format is taken as text.
        if (c == '"' || c == '\'') {
            size_t e = f.find(c, i + 1);
            if (e == std::string_view::npos) e = f.size();
            out.append(f.substr(i + 1, e - i - 1));
            i = e + 1;
            continue;
        }
        if (lc == 'c') { out += formatDateTime(shortDate, t, shortDate) + " " + formatDateTime("hh:nn:ss", t, shortDate); ++i; continue; }
        if (lc == 'y') {
            size_t n = run('y');
            // One or two letters give the last two digits, 2024 as 24; longer runs give the full
            // year.
            out += n <= 2 ? two(p.y % 100) : std::to_string(p.y);
            i += n;
            continue;
        }
        if (lc == 'm') {
            size_t n = run('m');
            // Three or more letters are a month name even right after an hour.
            if (lastWasHour && n <= 2) out += n == 1 ? std::to_string(p.n) : two(p.n);
            else if (n == 1) out += std::to_string(p.m);
            else if (n == 2) out += two(p.m);
            else if (n == 3) out += kShortMonths[p.m - 1];
            else out += kLongMonths[p.m - 1];
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'd') {
            size_t n = run('d');
            if (n == 1) out += std::to_string(p.d);
            else if (n == 2) out += two(p.d);
            else if (n == 3) out += kShortDays[p.dow - 1];
            else if (n == 4) out += kLongDays[p.dow - 1];
            else if (n == 5) out += formatDateTime(shortDate, t, shortDate);
            else out += formatDateTime(shortDate, t, shortDate);
            i += n;
            continue;
        }
        if (lc == 'a' && f.substr(i).size() >= 5 && (f.substr(i, 5) == "am/pm" || f.substr(i, 5) == "AM/PM")) {
            bool pm = p.h >= 12;
            // The case of the marker in the format decides the case of the output.
            out += f[i] == 'a' ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
            i += 5;
            continue;
        }
        if (lc == 'h') {
            size_t n = run('h');
            int64_t h = p.h;
            // The marker may stand after the hour, so the whole format is searched. On the 12-hour
            // clock 0 becomes 12 and 13 becomes 1.
            if (f.find("am/pm") != std::string_view::npos || f.find("AM/PM") != std::string_view::npos) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? std::to_string(h) : two(h);
            i += n;
            lastWasHour = true;
            continue;
        }
        if (lc == 'n') { size_t n = run('n'); out += n == 1 ? std::to_string(p.n) : two(p.n); i += n; continue; }
        if (lc == 's') { size_t n = run('s'); out += n == 1 ? std::to_string(p.s) : two(p.s); i += n; continue; }
        if (lc == 'z') {
            size_t n = run('z');
            char b[8];
            // Three or more letters pad with zeros: 7 ms is 007 with zzz and 7 with z.
            std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", int(p.ms));
            out += b;
            i += n;
            continue;
        }
        // A space or a colon keeps the hour in mind, any other literal clears it, so mm in hh-mm
        // is the month.
        if (c != ' ') lastWasHour = lastWasHour && (c == ':');
        out += c;
        ++i;
    }
    return out;
}

void fEncodeDate(RunState &, Value *a, Value &r)
{
    if (!encodeDate(argInt(a, 0), argInt(a, 1), argInt(a, 2), r.d))
        raise(ErrorCode::ConvertError, "Invalid argument to date encode");
}
void fEncodeTime(RunState &, Value *a, Value &r)
{
    if (!encodeTime(argInt(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3), r.d))
        raise(ErrorCode::ConvertError, "Invalid argument to time encode");
}
void fTryEncodeDate(RunState &, Value *a, Value &r)
{
    double d;
    r.i = encodeDate(argInt(a, 0), argInt(a, 1), argInt(a, 2), d);
    // The var parameter is assigned only on success; after a failure the script's variable still
    // has its old value.
    if (r.i) argVar(a, 3).d = d;
}
void fTryEncodeTime(RunState &, Value *a, Value &r)
{
    double d;
    r.i = encodeTime(argInt(a, 0), argInt(a, 1), argInt(a, 2), argInt(a, 3), d);
    if (r.i) argVar(a, 4).d = d;
}
void fDecodeDate(RunState &, Value *a, Value &)
{
    // decode raises before anything is written, so an invalid date leaves the var parameters
    // unchanged.
    Parts p = decode(argReal(a, 0));
    argVar(a, 1).i = p.y;
    argVar(a, 2).i = p.m;
    argVar(a, 3).i = p.d;
}
void fDecodeTime(RunState &, Value *a, Value &)
{
    Parts p = decode(argReal(a, 0));
    argVar(a, 1).i = p.h;
    argVar(a, 2).i = p.n;
    argVar(a, 3).i = p.s;
    argVar(a, 4).i = p.ms;
}
void fDayOfWeek(RunState &, Value *a, Value &r) { r.i = decode(argReal(a, 0)).dow; }
void fNow(RunState &, Value *, Value &r) { r.d = nowLocal(); }
void fDate(RunState &, Value *, Value &r) { r.d = std::floor(nowLocal()); }
// The clock is read into n once; two readings on either side of midnight would give a wrong
// fraction.
void fTime(RunState &, Value *, Value &r) { double n = nowLocal(); r.d = n - std::floor(n); }
void fToUnix(RunState &, Value *a, Value &r)
{
    double d = argReal(a, 0);
    if (!std::isfinite(d) || std::fabs(d) > 3e6) raise(ErrorCode::ConvertError, "Invalid date");
    // Rounds to the nearest second, since a fraction of a day is seldom exact in a Double and
    // truncating could lose a second. 25570.5 gives 1.5 * 86400 = 129600. No time zone shift is
    // applied.
    r.i = int64_t(std::llround((d - double(kUnixEpochDays)) * 86400.0));
}
void fFromUnix(RunState &, Value *a, Value &r) { r.d = double(argInt(a, 0)) / 86400.0 + double(kUnixEpochDays); }
void fDateToStr(RunState &rt, Value *a, Value &r)
{
    r = rt.str(formatDateTime(rt.options().shortDateFormat, argReal(a, 0), rt.options().shortDateFormat));
}
// Reads day, month and year in the order the short date format names them.
void fStrToDate(RunState &rt, Value *a, Value &r)
{
    std::string s(argStr(a, 0));
    const std::string &f = rt.options().shortDateFormat;
    // Collects each of d, m and y at its first appearance: yyyy-mm-dd gives ymd. If one of them is
    // absent, day, month, year is used.
    std::string order;
    for (char c : f) {
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    if (order.size() != 3) order = "dmy";
    int64_t v[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < s.size() && count < 3) {
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Only blank, slash, hyphen and dot may separate the numbers. The value 9 marks an
            // error: it ends the loop and fails the count test below.
            if (s[i] != ' ' && s[i] != '/' && s[i] != '-' && s[i] != '.') count = 9;
            ++i;
        }
        if (i >= s.size() || count > 3) break;
        int64_t x = 0;
        int digits = 0;
        // At most five digits are taken for one number, which keeps x below 100000.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 5) { x = x * 10 + (s[i] - '0'); ++i; ++digits; }
        v[count++] = x;
    }
    int64_t y = 0, m = 0, d = 0;
    for (int k = 0; k < 3; ++k) (order[size_t(k)] == 'd' ? d : order[size_t(k)] == 'm' ? m : y) = v[k];
    // Two-digit years fall between 1950 and 2049: 49 becomes 2049 and 50 becomes 1950.
    if (y < 100) y += 2000 - (y >= 50 ? 100 : 0);
    // All three numbers must be present and nothing may follow them, not even a blank. encodeDate
    // comes last, so r.d is written only for text that passed the other tests.
    if (count != 3 || i < s.size() || !encodeDate(y, m, d, r.d))
        raise(ErrorCode::ConvertError, "'" + s + "' is not a valid date");
}
void fFormatDateTime(RunState &rt, Value *a, Value &r)
{
    r = rt.str(formatDateTime(argStr(a, 0), argReal(a, 1), rt.options().shortDateFormat));
}

} // namespace

// The position of each parameter in a declaration is the index its function passes to argInt,
// argReal, argStr or argVar, so the two must change together.
void registerDates(LibraryBuilder &b)
{
    b.add("function EncodeDate(Year, Month, Day: Word): TDateTime", fEncodeDate);
    b.add("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", fEncodeTime);
    b.add("function TryEncodeDate(Year, Month, Day: Word; var Date: TDateTime): Boolean", fTryEncodeDate);
    b.add("function TryEncodeTime(Hour, Min, Sec, MSec: Word; var Time: TDateTime): Boolean", fTryEncodeTime);
    b.add("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)", fDecodeDate);
    b.add("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", fDecodeTime);
    b.add("function DayOfWeek(const DateTime: TDateTime): Word", fDayOfWeek);
    b.add("function Date: TDateTime", fDate);
    b.add("function Time: TDateTime", fTime);
    b.add("function Now: TDateTime", fNow);
    b.add("function DateTimeToUnix(D: TDateTime): Int64", fToUnix);
    b.add("function UnixToDateTime(U: Int64): TDateTime", fFromUnix);
    b.add("function DateToStr(D: TDateTime): String", fDateToStr);
    b.add("function StrToDate(S: String): TDateTime", fStrToDate);
    b.add("function FormatDateTime(Fmt: String; D: TDateTime): String", fFormatDateTime);
}

} // namespace qo::script

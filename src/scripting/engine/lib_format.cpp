// SPDX-License-Identifier: GPL-3.0-or-later
// Format: %d %u %x %s %f %e %g %n %% with index, "-", width and precision, over an array of
// const (pairs of a type tag and a value, see the emitter's ArrConst).
#include "scripting/engine/library_builder.h"

#include <cstdio>

namespace qo::script {
namespace {

// Expands a template with percent specifiers against an array of tagged values. formatString walks
// the template once: for a specifier it reads index, alignment, width and precision, takes the
// next tag and value pair, checks the tag against the type letter, builds the text and pads it.
// Mismatches, unfinished specifiers and missing arguments end in bad, which raises an error
// quoting the whole template. The tag numbers are compared with those stored in the array, so they
// must stay in step with the code that fills it.
enum Tag { TInt = 0, TReal = 1, TStr = 2, TChar = 3, TBool = 4, TObj = 5, TOther = 6, TInt64 = 7 };

// Being noreturn, it lets callers leave a variable unset on the failing branch, as the floating
// point case does with d.
[[noreturn]] void bad(std::string_view fmt)
{
    raise(ErrorCode::ConvertError, "Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

std::string thousands(std::string digits)
{
    // digits: optional '-', integer part, optional fraction
    size_t start = digits[0] == '-' ? 1 : 0;
    size_t dot = digits.find('.');
    size_t end = dot == std::string::npos ? digits.size() : dot;
    // Goes from right to left so that positions still to be visited do not shift. In 1234567.89
    // commas go in at 4 and then 1, giving 1,234,567.89; counting from start keeps a comma from
    // following the minus sign.
    for (size_t k = end; k > start + 3; k -= 3) digits.insert(k - 3, 1, ',');
    return digits;
}

void format(RunState &rt, Value *a, Value &r) { r = rt.str(formatString(rt, argStr(a, 0), a[1])); }

} // namespace

std::string formatString(RunState &rt, std::string_view fmt, const Value &args)
{
    ArrObj *arr = arrOf(args);
    // Each argument takes two elements. A nil array counts as no arguments, so plain text still
    // works but a specifier fails.
    size_t nargs = arr ? arr->m_elems.size() / 2 : 0;
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') { out += c; continue; }
        if (++i >= fmt.size()) bad(fmt);
        if (fmt[i] == '%') { out += '%'; continue; }
        auto number = [&](int64_t &v) {
            bool any = false;
            v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                // Capped at 100000, so a long run of digits cannot overflow.
                v = std::min<int64_t>(v * 10 + (fmt[i] - '0'), 100000);
                ++i;
                any = true;
            }
            return any;
        };
        int64_t n = 0;
        bool left = false;
        int64_t width = -1, prec = -1;
        size_t save = i;
        // Leading digits are an index only if a colon follows; otherwise the scan goes back and
        // reads them as the width. An index also moves the sequence: after %0:s a plain %s takes
        // argument 1.
        if (number(n) && i < fmt.size() && fmt[i] == ':') { next = size_t(n); ++i; }
        else i = save;
        if (i < fmt.size() && fmt[i] == '-') { left = true; ++i; }
        if (number(n)) width = n;
        if (i < fmt.size() && fmt[i] == '.') { ++i; if (!number(prec)) prec = 0; }
        if (i >= fmt.size()) bad(fmt);
        char type = char(std::tolower(static_cast<unsigned char>(fmt[i])));
        if (next >= nargs) bad(fmt);
        int tag = int(arr->m_elems[next * 2].i);
        const Value &v = arr->m_elems[next * 2 + 1];
        ++next;
        std::string piece;
        char buf[512];
        switch (type) {
        case 'd': case 'u': {
            if (tag != TInt && tag != TInt64) bad(fmt);
            int64_t x = v.i;
            // Negative Integers show their 32-bit pattern: -1 prints as 4294967295.
            if (type == 'u' && x < 0) x = int64_t(uint32_t(x));
            piece = std::to_string(x < 0 ? -x : x);
            // Precision is a minimum number of digits. Zeros go in before the sign is added, so
            // %.5d of -42 gives -00042.
            if (prec > 0 && int64_t(piece.size()) < prec) piece.insert(0, size_t(prec) - piece.size(), '0');
            if (x < 0) piece = "-" + piece;
            break;
        }
        case 'x': {
            if (tag != TInt && tag != TInt64) bad(fmt);
            // Keeps a negative Integer to eight digits: -1 gives FFFFFFFF rather than sixteen F.
            uint64_t x = v.i < 0 && v.i >= INT32_MIN ? uint64_t(uint32_t(v.i)) : uint64_t(v.i);
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(x));
            piece = buf;
            if (prec > 0 && int64_t(piece.size()) < prec) piece.insert(0, size_t(prec) - piece.size(), '0');
            break;
        }
        case 's':
            if (tag == TStr) piece = std::string(strOf(v));
            else if (tag == TChar) piece = std::string(1, char(v.i));
            else bad(fmt);
            // For text the precision is a maximum length: %.3s of abcdef gives abc.
            if (prec >= 0 && int64_t(piece.size()) > prec) piece.resize(size_t(prec));
            break;
        case 'f': case 'e': case 'g': case 'n': case 'm': {
            double d;
            if (tag == TReal) d = v.d;
            else bad(fmt);
            // The cap of 60 keeps the longest result within buf: a Double has up to 309 digits
            // before the point, plus sign, point and 60 decimals.
            int p = int(prec < 0 ? (type == 'g' ? 15 : 2) : std::min<int64_t>(prec, 60));
            if (type == 'e') {
                std::snprintf(buf, sizeof buf, "%.*E", prec < 0 ? 14 : p, d);
                piece = buf;
                // The exponent has at least three digits: 1.5E+000.
                size_t e = piece.find('E');
                // e + 2 skips the letter and the sign. 1.5E+00 has two digits there, so one zero
                // is inserted.
                if (e != std::string::npos && e + 2 < piece.size() && piece.size() - (e + 2) < 3)
                    piece.insert(e + 2, 3 - (piece.size() - (e + 2)), '0');
            } else if (type == 'g') {
                std::snprintf(buf, sizeof buf, "%.*G", p, d);
                piece = buf;
            } else {
                std::snprintf(buf, sizeof buf, "%.*f", p, d);
                piece = buf;
                if (type == 'n' || type == 'm') piece = thousands(piece);
            }
            break;
        }
        default:
            bad(fmt);
        }
        if (width > int64_t(piece.size())) {
            // Comes before the padding is built, as the width can be 100000 however short the
            // argument is.
            reserveBytes(rt, size_t(width));
            if (left) piece.append(size_t(width) - piece.size(), ' ');
            else piece.insert(0, size_t(width) - piece.size(), ' ');
        }
        out += piece;
        // Tested after each specifier, so many wide fields stop early instead of after the whole
        // text is built.
        if (out.size() > rt.budget().limit()) raise(ErrorCode::OutOfMemory);
    }
    return out;
}

void registerFormat(LibraryBuilder &b)
{
    b.add("function Format(Fmt: String; const Args: array of const): String", format);
}

} // namespace qo::script

// SPDX-License-Identifier: GPL-3.0-or-later
// The text normalisers of talk (see speech_text.h).
#include "connection/speech_text.h"

#include <array>
#include <string_view>

namespace qo::connection {

namespace {

// Folds A to Z alone, whatever the locale; bytes above 127 and all other characters come back
// unchanged.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `pat` (lower case) at position i, ignoring case.
bool at(QByteArrayView t, qsizetype i, std::string_view pat)
{
    // Checked before any byte is read, so a pattern that would run past the end fails and the loop
    // below stays inside the text.
    if (i + static_cast<qsizetype>(pat.size()) > t.size())
        return false;
    for (std::size_t k = 0; k < pat.size(); ++k)
        if (lower(t[i + static_cast<qsizetype>(k)]) != pat[k])
            return false;
    return true;
}

// Looks at the original text, not at the output. At position 0 it is false, so a word rule cannot
// match the very first word: "ty" alone is copied, while the "ty" of "ok ty" is replaced.
bool blankBefore(QByteArrayView t, qsizetype i)
{
    return i > 0 && t[i - 1] == ' ';
}

bool endOrBlank(QByteArrayView t, qsizetype j)
{
    return j >= t.size() || t[j] == ' ';
}

// A word rule: blank before, blank or end after.
bool word(QByteArrayView t, qsizetype i, std::string_view pat)
{
    return blankBefore(t, i) && at(t, i, pat) && endOrBlank(t, i + static_cast<qsizetype>(pat.size()));
}


// out views a string literal, so nothing is allocated or owned. A rule that deletes a character
// returns an empty out with consumed 1; consumed 0 is reserved for no match.
struct Match {
    qsizetype consumed = 0; // 0: no rule matched
    std::string_view out;
    bool dropRest = false;
};

bool isOneOf(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

// The table of rules, first match wins.
Match rule(QByteArrayView t, qsizetype i)
{
    const char c = t[i];
    // char may be signed, so codes above 127 are compared as unsigned; otherwise 169 would never
    // be equal.
    const auto uc = static_cast<unsigned char>(c);
    if (isOneOf(c, "()[]!\\>^~/_,.|") || uc == 169)
        return {1, " "};
    if (c == '#')
        return {1, "number "};
    // The longer pattern must come first: "*s*" before "*s" before a bare "*", or the closing star
    // would be handled separately. The same holds for "plugins" and "roflmao" below.
    if (at(t, i, "*s*"))
        return {3, " smile"};
    if (at(t, i, "*s"))
        return {2, " smile"};
    if (c == '*')
        return {1, ""};
    // The third value drops the rest of the text, so the address after the prefix is not spoken.
    if (at(t, i, "qoc:"))
        return {4, " QO link", true};
    if (word(t, i, "qo"))
        return {2, "Q O"};
    if (at(t, i, "dont"))
        return {4, " don't"};
    if (word(t, i, "np"))
        return {2, " no problem"};
    if (word(t, i, "fav"))
        return {3, " favorite"};
    if (at(t, i, "plugins"))
        return {7, " plug ins"};
    if (at(t, i, "plugin"))
        return {6, " plug in"};
    if (at(t, i, "recompiling"))
        return {11, " reecumpileing"};
    if (at(t, i, "roflmao"))
        return {7, " laughs alot"};
    if (at(t, i, "rofl"))
        return {4, " laughs"};
    if (at(t, i, "lol"))
        return {3, " laugh"};
    if (at(t, i, "<g>"))
        return {3, " grin"};
    if (c == '<')
        return {1, ""};
    if (at(t, i, "brb"))
        return {3, " be right back"};
    if (at(t, i, "bbl"))
        return {3, " be back later"};
    if (word(t, i, "ty"))
        return {2, " thank you"};
    if (word(t, i, "tks"))
        return {3, " thanks"};
    if (word(t, i, "tonite"))
        return {6, " tonight"};
    // The "ty" word rule above does not take this one, because a "t" and not a blank follows its
    // first two letters.
    if (at(t, i, "tyty"))
        return {4, " thank you thank you"};
    if (at(t, i, "http"))
        return {4, " url", true};
    if (word(t, i, "hiya"))
        return {4, " hi uh"};
    if (word(t, i, "holli"))
        return {5, " holly"};
    if (at(t, i, "hm"))
        return {2, " hum"};
    for (std::string_view y : {"yummmm", "yummm", "yumm"})
        if (word(t, i, y))
            return {static_cast<qsizetype>(y.size()), " yawmm"};
    // Matches only as the last two characters of the text, where the word rules also accept a
    // following blank.
    if (blankBefore(t, i) && at(t, i, "yw") && i + 2 == t.size())
        return {2, " you are welcome"};
    if (word(t, i, "qs"))
        return {2, " questions"};
    if (word(t, i, "email"))
        return {5, " E mail"};
    if (at(t, i, "wtf"))
        return {3, " what the fudge"};
    if (blankBefore(t, i) && at(t, i, "wb"))
        return {2, " welcome back"};
    if (at(t, i, "wtg"))
        return {3, " way to go"};
    if (c == ':' || c == ';') {
        // The zero stands for no next character and is in none of the sets below.
        const char n = i + 1 < t.size() ? t[i + 1] : '\0';
        const bool closed = i + 1 < t.size() && endOrBlank(t, i + 2); // the character ends the text or a blank follows
        const bool last = i + 2 == t.size();
        if (closed && isOneOf(n, "D)d>"))
            return {2, " smile"};
        if (closed && isOneOf(n, "Xx"))
            return {2, " zips lips"};
        if (closed && n == '/')
            return {2, " muses"};
        // Needs no blank after it, unlike the two-character faces, and matches the colon form
        // only.
        if (at(t, i, ":o)"))
            return {3, " smile"};
        if (closed && isOneOf(n, "([<"))
            return {2, " frown"};
        if (closed && n == ']')
            return {2, " grin"};
        if (last && isOneOf(n, "Pp"))
            return {2, " sticks out tongue"};
        // Reached because in ":)~" the character after ")" is no blank, so the smile rule above
        // did not match.
        if (at(t, i, ":)~"))
            return {3, " sticks out tongue"};
        // A colon or semicolon that starts no face is deleted: "10:30" becomes "1030".
        return {1, ""};
    }
    return {};
}

} // namespace

// Each byte is replaced on its own, without regard to its neighbours. The result can outgrow the
// reserved size, as 153 turns one byte into four, and the array then grows by itself.
QByteArray speakableSymbols(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case 134: out += 'T'; break;
        case 153: out += "(tm)"; break;
        case 167: out += 'S'; break;
        case 169: out += "(c)"; break;
        case 191: out += '?'; break;
        default: out += c;
        }
    }
    return out;
}

// Rules see only the input, so replacement text is never rewritten again. Each turn copies one
// character, skips a positive count or stops, which guarantees an end. For "hi #2" the first three
// characters are copied, "#" gives "number " and "2" is copied, making "hi number 2".
QByteArray makeSpeakable(QByteArrayView t)
{
    QByteArray out;
    out.reserve(t.size() * 2);
    qsizetype i = 0;
    while (i < t.size()) {
        const Match m = rule(t, i);
        if (m.consumed == 0) {
            out += t[i++];
            continue;
        }
        out.append(m.out.data(), static_cast<qsizetype>(m.out.size()));
        // Tested after the append, so the substitute itself is still spoken.
        if (m.dropRest)
            break;
        i += m.consumed;
    }
    return out;
}

} // namespace qo::connection

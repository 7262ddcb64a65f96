// SPDX-License-Identifier: GPL-3.0-or-later
// Trivia set and word list records.
#include "tools/trivia_set.h"

#include "common/atomic_file.h"
#include "common/record_bytes.h"

#include <QFile>

namespace qo::tools {

namespace {

// Element 0 is stored too, so that question n sits at index n; every array therefore has 51
// elements.
constexpr std::size_t kElements = kTriviaQuestions + 1;
// A short string takes one length byte plus its full width, however short the text is.
constexpr std::size_t kLongText = 201; // string[200]
constexpr std::size_t kShortText = 51; // string[50]

// Each array starts where the one before it ends: 51 * 201 = 10251 for the answers, then 10251 +
// 51 * 51 = 12852 for the first choices.
constexpr std::size_t kQuestions = 0;
constexpr std::size_t kAnswers = kQuestions + kElements * kLongText;
constexpr std::size_t kChoicesA = kAnswers + kElements * kShortText;
constexpr std::size_t kChoicesB = kChoicesA + kElements * kShortText;
constexpr std::size_t kChoicesC = kChoicesB + kElements * kShortText;
constexpr std::size_t kUsed = kChoicesC + kElements * kShortText;
constexpr std::size_t kHints = kUsed + kElements;
// The hints end at 20706 + 10251 = 30957, which is not a multiple of 4; 3 more bytes give 30960.
constexpr std::size_t kPoints = kHints + kElements * kLongText + 3; // 3 padding bytes align the integers
constexpr std::size_t kTypes = kPoints + kElements * 4;
// The offsets are part of the file format. A changed width or element count stops the build here
// instead of shifting every later field in the files.
static_assert(kAnswers == 10251 && kChoicesA == 12852 && kChoicesB == 15453 && kChoicesC == 18054);
static_assert(kUsed == 20655 && kHints == 20706 && kPoints == 30960 && kTypes == 31164);
static_assert(kTypes + kElements * 4 == kTriviaSetSize);

} // namespace

int triviaPoints(int pointsIndex)
{
    switch (pointsIndex) {
    case 1: return 20;
    case 2: return 25;
    case 3: return 50;
    default: return 10;
    }
}

QByteArray encodeTriviaSet(const TriviaSet &set)
{
    // Filled with zeros first, so the padding bytes, which no setter below writes, have a fixed
    // value.
    QByteArray out(qsizetype(kTriviaSetSize), '\0');
    char *b = out.data();
    for (std::size_t n = 0; n < kElements; ++n) {
        const TriviaQuestion &q = set.questions[n];
        rec::setShortString(b, kQuestions + n * kLongText, 200, q.question);
        rec::setShortString(b, kAnswers + n * kShortText, 50, q.answer);
        rec::setShortString(b, kChoicesA + n * kShortText, 50, q.choiceA);
        rec::setShortString(b, kChoicesB + n * kShortText, 50, q.choiceB);
        rec::setShortString(b, kChoicesC + n * kShortText, 50, q.choiceC);
        rec::setU8(b, kUsed + n, q.used ? 1 : 0);
        rec::setShortString(b, kHints + n * kLongText, 200, q.hint);
        // Both indexes are stored as they are, without a range check; triviaPoints gives 10 for a
        // points index it does not know.
        rec::setI32(b, kPoints + n * 4, q.pointsIndex);
        rec::setI32(b, kTypes + n * 4, q.typeIndex);
    }
    return out;
}

std::optional<TriviaSet> decodeTriviaSet(const QByteArray &bytes)
{
    // The reads below use fixed offsets up to the end of the record, so the size has to be right
    // before the first of them.
    if (std::size_t(bytes.size()) != kTriviaSetSize)
        return std::nullopt;
    const char *b = bytes.constData();
    TriviaSet set;
    for (std::size_t n = 0; n < kElements; ++n) {
        TriviaQuestion &q = set.questions[n];
        q.question = rec::shortString(b, kQuestions + n * kLongText, 200);
        q.answer = rec::shortString(b, kAnswers + n * kShortText, 50);
        q.choiceA = rec::shortString(b, kChoicesA + n * kShortText, 50);
        q.choiceB = rec::shortString(b, kChoicesB + n * kShortText, 50);
        q.choiceC = rec::shortString(b, kChoicesC + n * kShortText, 50);
        // Any byte other than 0 counts as used; encoding the set again writes it as 1.
        q.used = rec::u8(b, kUsed + n) != 0;
        q.hint = rec::shortString(b, kHints + n * kLongText, 200);
        q.pointsIndex = rec::i32(b, kPoints + n * 4);
        q.typeIndex = rec::i32(b, kTypes + n * 4);
    }
    return set;
}

bool readTriviaSet(const QString &path, TriviaSet *set, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Asks for one byte more than a record, so a longer file yields 31369 bytes and is refused.
    // Reading only 31368 would accept its beginning as a whole set. `*set` is assigned only after
    // success and keeps its old content otherwise.
    const std::optional<TriviaSet> read = decodeTriviaSet(f.read(qint64(kTriviaSetSize) + 1));
    if (!read) {
        if (error)
            *error = QStringLiteral("%1 is not a trivia set of %2 bytes").arg(path).arg(kTriviaSetSize);
        return false;
    }
    *set = *read;
    return true;
}

bool writeTriviaSet(const QString &path, const TriviaSet &set, QString *error)
{
    return files::writeAtomically(path, encodeTriviaSet(set), files::Access::Normal, error);
}

QList<QByteArray> decodeWords(const QByteArray &bytes)
{
    QList<QByteArray> words;
    // The whole record has to fit: 70 bytes give two words, at 0 and 31, and the last 8 bytes are
    // dropped. A blank record stays in the list as an empty word, so list positions match record
    // numbers.
    for (std::size_t at = 0; at + kWordRecordSize <= std::size_t(bytes.size()); at += kWordRecordSize)
        words.append(rec::shortString(bytes.constData(), at, kWordWidth).trimmed());
    return words;
}

QByteArray encodeWords(const QList<QByteArray> &words)
{
    // Word i starts at i * 31, the same step that decodeWords takes. An empty list gives an empty
    // file content.
    QByteArray out(words.size() * qsizetype(kWordRecordSize), '\0');
    for (qsizetype i = 0; i < words.size(); ++i)
        rec::setShortString(out.data(), std::size_t(i) * kWordRecordSize, kWordWidth, words[i]);
    return out;
}

QList<QByteArray> defaultWords()
{
    return {"LANTERN", "HARBOUR", "MEADOW", "SWORD", "GLOBE", "BEACH", "TRAIN",
            "TAVERN",  "PARK",    "CASTLE", "RIVER", "GARDEN", "MARKET"};
}

} // namespace qo::tools

// SPDX-License-Identifier: GPL-3.0-or-later
// The games window's files. A trivia set (*.set) is one TTriviaSetRec of 31,368 bytes; every
// array has 51 elements, element 0 unused, questions 1..50:
//        0 Questions    array[0..50] of string[200]
//    10251 Answers      array[0..50] of string[50]
//    12852 ChoicesA     array[0..50] of string[50]
//    15453 ChoicesB     array[0..50] of string[50]
//    18054 ChoicesC     array[0..50] of string[50]
//    20655 Used         array[0..50] of Boolean (1 byte)
//    20706 Hints        array[0..50] of string[200]
//    30957 3 padding bytes
//    30960 PointsIndex  array[0..50] of int32 LE (0..3: 10, 20, 25, 50 points)
//    31164 TypeIndex    array[0..50] of int32 LE (0 free answer, 1 true/false, 2 multiple choice)
// The word list words.dat is a file of string[30] records, one word each, no header.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace qo::tools {

inline constexpr int kTriviaQuestions = 50;
inline constexpr std::size_t kTriviaSetSize = 31368;
inline constexpr std::size_t kWordRecordSize = 31;
inline constexpr int kWordWidth = 30;

struct TriviaQuestion {
    QByteArray question, answer, choiceA, choiceB, choiceC, hint;
    bool used = false;
    int pointsIndex = 0;
    int typeIndex = 0;
    friend bool operator==(const TriviaQuestion &, const TriviaQuestion &) = default;
};

// Points of a points index: 10, 20, 25, 50; any other index 10.
int triviaPoints(int pointsIndex);

struct TriviaSet {
    std::array<TriviaQuestion, kTriviaQuestions + 1> questions{}; // [0] unused
    // The question n (1..50); n out of range gives question 0, which stays empty.
    TriviaQuestion &at(int n) { return questions[std::size_t(n >= 1 && n <= kTriviaQuestions ? n : 0)]; }
    const TriviaQuestion &at(int n) const
    {
        return questions[std::size_t(n >= 1 && n <= kTriviaQuestions ? n : 0)];
    }
};

// The one record; texts are cut to their widths.
QByteArray encodeTriviaSet(const TriviaSet &set);
// Nothing unless `bytes` is exactly one record.
std::optional<TriviaSet> decodeTriviaSet(const QByteArray &bytes);

// Reads a set file; false with `error` for a missing file or one that is not one record.
bool readTriviaSet(const QString &path, TriviaSet *set, QString *error);
bool writeTriviaSet(const QString &path, const TriviaSet &set, QString *error);

// words.dat: each record's word trimmed; a tail shorter than a record is not a word. Writing cuts
// each word to 30 characters.
QList<QByteArray> decodeWords(const QByteArray &bytes);
QByteArray encodeWords(const QList<QByteArray> &words);

// The words a new words.dat holds.
QList<QByteArray> defaultWords();

} // namespace qo::tools

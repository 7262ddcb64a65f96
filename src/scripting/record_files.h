// SPDX-License-Identifier: GPL-3.0-or-later
// Script record files: Scripts/ScriptQuiz-<name>.Dat, typed files of raw fixed-size records with
// no header, little-endian, string[n] as a length byte and n bytes (common/record_bytes.h). Texts
// are bytes as scripts hold them, never converted.
//
//   TQuizRec 588:      0 Q string[255]  256 A1  337 A2  418 A3  499 A4 string[80]  580 QType  584 Pts
//   TQuizUserRec 460:  0 Name string[40]  41 Date string[40]  82 Status string[100]
//                      183 Data string[255]  439 zero byte  440 Level  444 Round  448 Rank
//                      452 Team  456 Score
//   TQuizPhraseRec 520: 0 Phrase string[255]  256 Hint string[255]  512 Kind  516 Pts
// (numbers signed 32-bit). Record indexes count from 0.
//
// Every call reads or writes one record in place; a file that is missing (or holds no whole
// record) is created with one record through a temporary name and a rename. All record files of
// the client share one lock, so scripts on several threads never interleave inside a file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace qo::scripting {

enum class RecordKind { Quiz, User, Phrase };

// One record's fields in record order: the texts, then the numbers.
struct QuizRecord {
    QList<QByteArray> texts;
    QList<std::int32_t> numbers;
    friend bool operator==(const QuizRecord &, const QuizRecord &) = default;
};

qsizetype recordSize(RecordKind kind);
// The record's bytes: texts cut to their fields, missing fields empty or 0.
QByteArray encodeRecord(RecordKind kind, const QuizRecord &rec);
QuizRecord decodeRecord(RecordKind kind, QByteArrayView bytes);

// QuizFileName: "ScriptQuiz-" + the first 8 characters of `fname`, each kept when its upper-case
// form is A..Z and "_" otherwise, + ".Dat"; "ScriptQuiz-Blank.Dat" for an empty name.
QString quizFileName(QByteArrayView fname);

// An input or output error, or a cap reached: the script's run-time error, naming the file.
struct RecordFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Byte limits on what room scripts may write: one file, and all ScriptQuiz files together.
// 0 means no limit (client scripts).
struct RecordCaps {
    qint64 fileBytes = 0;
    qint64 totalBytes = 0;
};

class RecordFiles {
public:
    // The files live in `appDir`/Scripts, both found without regard to case; an empty `appDir`
    // is the current directory. Scripts is created when a file is.

    // The number of whole records; -1 for a missing file or one without a whole record.
    int count(const QString &appDir, RecordKind kind, QByteArrayView fname);
    // Record i (limited to 0..n-1) of the file; true. A missing file is created holding one empty
    // record, which `out` receives; false.
    bool read(const QString &appDir, RecordKind kind, QByteArrayView fname, int i, QuizRecord *out,
              const RecordCaps &caps);
    // Record i (limited to 0..n; n appends); true. A missing file is created with the record as
    // record 0 whatever i is; false.
    bool write(const QString &appDir, RecordKind kind, QByteArrayView fname, int i, const QuizRecord &rec,
               const RecordCaps &caps);

private:
    static QString pathOf(const QString &appDir, QByteArrayView fname, bool create);
    // Whole records of an existing file; -1 when the path is no file or holds none.
    static qint64 wholeRecords(const QString &path, qsizetype size);
    void create(const QString &path, const QByteArray &bytes, const RecordCaps &caps) const;
    void checkGrowth(const QString &path, qint64 newSize, qint64 growth, const RecordCaps &caps) const;

    std::mutex m_mutex;
};

} // namespace qo::scripting

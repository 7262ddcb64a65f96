// SPDX-License-Identifier: GPL-3.0-or-later
// Script record file routines: quiz questions, players and phrases. They run on the script thread
// under the record files' one lock; room runs write within the caps, client scripts without.
#include "scripting/routine_adapter.h"

namespace qo::scripting {

namespace {

using S = Var<QByteArray> &;
using N = Var<int> &;
using K = RecordKind;

// Gives a room run the service limits and any other run zeros, which checkGrowth takes as no
// limit. The limits are loaded anew for each call, so a changed value holds from the next read or
// write.
RecordCaps capsOf(const ScriptEnv &e)
{
    if (e.run().kind != ThreadKind::Room)
        return {};
    const ScriptCaps &c = e.services().caps;
    return {c.recordFileBytes.load(), c.recordTotalBytes.load()};
}

// Record-file failures end the run with their text.
template <class F>
auto guarded(F &&f)
{
    // Only RecordFileError is translated; other exceptions pass through. The lambda's result, an
    // int or a bool, is returned as it is.
    try {
        return f();
    } catch (const RecordFileError &err) {
        throw script::HostError(err.what());
    }
}

// Takes no caps because counting creates neither the file nor its folder.
int count(const ScriptEnv &e, K kind, const QByteArray &fname)
{
    return guarded([&] { return e.services().records.count(e.services().appDir, kind, fname); });
}

// Fetches one record and spreads it over the script's variables. The pointer lists must follow the
// layout's field order, since values are matched by position alone. The caps matter even for a
// read, because a missing file is created.
bool read(const ScriptEnv &e, K kind, const QByteArray &fname, int i, std::initializer_list<Var<QByteArray> *> texts,
          std::initializer_list<Var<int> *> numbers)
{
    QuizRecord rec;
    // Runs before any variable is set, so a failure leaves the script's variables as they were.
    const bool found = guarded([&] { return e.services().records.read(e.services().appDir, kind, fname, i, &rec, capsOf(e)); });
    qsizetype t = 0, n = 0;
    // Also done when the result is false: the variables then receive the new record's empty texts
    // and zeros. value() gives a default for a position past the list's end.
    for (Var<QByteArray> *v : texts)
        v->value = rec.texts.value(t++);
    for (Var<int> *v : numbers)
        v->value = rec.numbers.value(n++);
    return found;
}

// Packs the values by position, as read unpacks them. Texts longer than their fields are cut
// later, in encodeRecord.
bool write(const ScriptEnv &e, K kind, const QByteArray &fname, int i, QList<QByteArray> texts, QList<std::int32_t> numbers)
{
    const QuizRecord rec{std::move(texts), std::move(numbers)};
    return guarded([&] { return e.services().records.write(e.services().appDir, kind, fname, i, rec, capsOf(e)); });
}

// The result is a count, not the highest index: 3 means records 0 to 2, and writing at 3 appends.
// A missing file gives -1, and writing at that index creates the file with record 0.
int getMaxQuizRec(const ScriptEnv &e, QByteArray f) { return count(e, K::Quiz, f); }
int getMaxUserRec(const ScriptEnv &e, QByteArray f) { return count(e, K::User, f); }
int getMaxPhraseRec(const ScriptEnv &e, QByteArray f) { return count(e, K::Phrase, f); }

bool readAQuizRec(const ScriptEnv &e, QByteArray f, int i, S q, S a1, S a2, S a3, S a4, N type, N pts)
{
    // Question, then the four answers, then type and points: the order of kQuizTexts and
    // kQuizNumbers.
    return read(e, K::Quiz, f, i, {&q, &a1, &a2, &a3, &a4}, {&type, &pts});
}

bool writeAQuizRec(const ScriptEnv &e, QByteArray f, int i, QByteArray q, QByteArray a1, QByteArray a2, QByteArray a3,
                   QByteArray a4, int type, int pts)
{
    return write(e, K::Quiz, f, i, {q, a1, a2, a3, a4}, {type, pts});
}

bool readAUserRec(const ScriptEnv &e, QByteArray f, int i, S name, S date, S status, S data, N level, N round, N rank,
                  N team, N score)
{
    // Five numbers here, against two for the other kinds; their order is that of kUserNumbers.
    return read(e, K::User, f, i, {&name, &date, &status, &data}, {&level, &round, &rank, &team, &score});
}

bool writeAUserRec(const ScriptEnv &e, QByteArray f, int i, QByteArray name, QByteArray date, QByteArray status,
                   QByteArray data, int level, int round, int rank, int team, int score)
{
    return write(e, K::User, f, i, {name, date, status, data}, {level, round, rank, team, score});
}

bool readAPhraseRec(const ScriptEnv &e, QByteArray f, int i, S phrase, S hint, N kind, N pts)
{
    return read(e, K::Phrase, f, i, {&phrase, &hint}, {&kind, &pts});
}

bool writeAPhraseRec(const ScriptEnv &e, QByteArray f, int i, QByteArray phrase, QByteArray hint, int kind, int pts)
{
    return write(e, K::Phrase, f, i, {phrase, hint}, {kind, pts});
}

constexpr auto L1 = Library::List1;

// Each row ties a script declaration to its C++ function. The parameters of both stand in the same
// order, with Var String as S and Var Integer as N, so a change to one side needs the same change
// on the other.
constexpr RoutineRow kRows[] = {
    onScript<&getMaxQuizRec>("Function GetMaxQuizRec(FName : string) : Integer;", L1),
    onScript<&readAQuizRec>("Function ReadAQuizRec(FName : string; I : Integer; Var Q, A1, A2, A3, A4 : String; "
                            "Var QType, Pts : Integer) : Boolean",
                            L1),
    onScript<&writeAQuizRec>("Function WriteAQuizRec(FName : string; I : Integer; Q, A1, A2, A3, A4 : String; "
                             "QType, Pts : Integer) : Boolean",
                             L1),
    onScript<&getMaxUserRec>("Function GetMaxUserRec(FName : string) : Integer", L1),
    onScript<&readAUserRec>("Function ReadAUserRec(FName : string; I : Integer; Var Name,   Date, Status, Data : String; "
                            "Var Level, Round, Rank, Team, Score : Integer) : Boolean",
                            L1),
    onScript<&writeAUserRec>("Function WriteAUserRec(FName : string; I : Integer; Name,   Date, Status, Data : String; "
                             "Level, Round, Rank, Team, Score : Integer) : Boolean",
                             L1),
    onScript<&getMaxPhraseRec>("Function GetMaxPhraseRec(FName : string) : Integer", L1),
    onScript<&readAPhraseRec>("Function ReadAPhraseRec(FName : string; I : Integer; Var  Phrase, Hint : String; "
                              "Var Kind, Pts : Integer) : Boolean",
                              L1),
    onScript<&writeAPhraseRec>("Function WriteAPhraseRec(FName : string; I : Integer; Phrase, Hint : String; "
                               "Kind, Pts : Integer) : Boolean",
                               L1),
};

} // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const RoutineRow> recordRoutines() { return kRows; }

} // namespace qo::scripting

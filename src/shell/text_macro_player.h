// SPDX-License-Identifier: GPL-3.0-or-later
// Text macros: a file "<name>.lst" in AppDir whose lines are said in the room one after another.
// The first line goes at once, then each next line one second later, the second waited as five
// 200 ms timer steps so the windows keep working (typed lines go out meanwhile). Played by the TM
// command, the second line follows the first at once and the pauses come after each later line. An empty line
// says nothing but keeps its pause. A macro started while another plays is played whole first;
// then the interrupted one takes up its wait again and goes on.
#pragma once

#include "common/line_sender.h"
#include "common/timers.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qo::shell {

class TextMacroPlayer {
public:
    static constexpr int kStepMs = 200;
    static constexpr int kStepsPerLine = 5;

    // Where the pauses fall: after every line (the settings window's list), or after every line but
    // the first (the TM command).
    enum class Pacing { EveryLine, AfterFirstLine };

    // `folder` holds the macro files; empty means the current folder (AppDir). Lines go out as
    // "[ROOMSPEACH]" + line through `sender`, which drops them while the connection is closed (the
    // pauses still happen).
    TextMacroPlayer(Timers &timers, LineSender &sender, QString folder = {});
    ~TextMacroPlayer();
    TextMacroPlayer(const TextMacroPlayer &) = delete;
    TextMacroPlayer &operator=(const TextMacroPlayer &) = delete;

    // Plays <folder>/<name>.lst (name without the extension; the file is found without regard to
    // case). False, with `error` set, when the name is refused by the file-name validator or the
    // file cannot be read; nothing is played then.
    bool play(const QByteArray &name, QString *error = nullptr, Pacing pacing = Pacing::EveryLine);
    // The same for a file given by its path (the settings window's macro list).
    bool playFile(const QString &path, QString *error = nullptr, Pacing pacing = Pacing::EveryLine);

    // Macros started and not yet finished, the one playing last.
    int playing() const { return int(m_runs.size()); }

private:
    struct Run {
        QList<QByteArray> lines;
        qsizetype next = 0; // the line that goes out after the wait
        int stepsLeft = 0;  // 200 ms steps before it
        Pacing pacing = Pacing::EveryLine;
    };
    void start(QList<QByteArray> lines, Pacing pacing);
    void sendLine(const QByteArray &line);
    void scheduleStep();
    void step(unsigned token);
    void afterLine();

    Timers &m_timers;
    LineSender &m_sender;
    QString m_folder;
    std::vector<Run> m_runs; // the last plays; the others wait for it
    unsigned m_token = 0;    // a step scheduled under an older token belongs to an interrupted wait
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qo::shell

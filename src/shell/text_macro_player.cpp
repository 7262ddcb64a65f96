// SPDX-License-Identifier: GPL-3.0-or-later
// The text macro player (see text_macro_player.h).
#include "shell/text_macro_player.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/text_codec.h"

#include <QDir>

namespace qo::shell {

TextMacroPlayer::TextMacroPlayer(Timers &timers, LineSender &sender, QString folder)
    : m_timers(timers), m_sender(sender), m_folder(folder.isEmpty() ? QStringLiteral(".") : std::move(folder))
{
}

TextMacroPlayer::~TextMacroPlayer()
{
    *m_alive = false;
}

bool TextMacroPlayer::play(const QByteArray &name, QString *error, Pacing pacing)
{
    const QByteArray fileName = name + ".lst";
    const std::optional<QString> path = paths::pathInFolder(m_folder, QByteArrayView(fileName));
    if (!path) {
        if (error)
            *error = QStringLiteral("Refused macro name: ") + text::fromWire(name);
        return false;
    }
    return playFile(*path, error, pacing);
}

bool TextMacroPlayer::playFile(const QString &path, QString *error, Pacing pacing)
{
    QList<QByteArray> lines;
    if (!files::readLines(path, &lines, error))
        return false;
    start(std::move(lines), pacing);
    return true;
}

void TextMacroPlayer::start(QList<QByteArray> lines, Pacing pacing)
{
    if (lines.isEmpty())
        return;
    ++m_token; // the wait of a macro playing now stops until this one has ended
    m_runs.push_back({std::move(lines), 0, 0, pacing});
    afterLine();
}

void TextMacroPlayer::sendLine(const QByteArray &line)
{
    if (!line.isEmpty())
        m_sender.sendLine("[ROOMSPEACH]", line);
}

// Sends the playing macro's next line, then starts its wait, or ends it and resumes the one it
// interrupted.
void TextMacroPlayer::afterLine()
{
    while (!m_runs.empty()) {
        Run &run = m_runs.back();
        if (run.stepsLeft > 0) {
            scheduleStep();
            return;
        }
        if (run.next < run.lines.size()) {
            const QByteArray line = run.lines.at(run.next++);
            const bool pauses = run.pacing == Pacing::EveryLine || run.next > 1;
            if (pauses && run.next < run.lines.size())
                run.stepsLeft = kStepsPerLine;
            // sending may start another macro through the chat line; it pushes on top
            const std::size_t depth = m_runs.size();
            sendLine(line);
            if (m_runs.size() != depth)
                return;
            continue;
        }
        m_runs.pop_back();
        ++m_token;
    }
}

void TextMacroPlayer::scheduleStep()
{
    const unsigned token = m_token;
    std::weak_ptr<bool> alive = m_alive;
    m_timers.after(kStepMs, [this, token, alive] {
        if (const auto a = alive.lock(); a && *a)
            step(token);
    });
}

void TextMacroPlayer::step(unsigned token)
{
    if (token != m_token || m_runs.empty())
        return; // a wait interrupted by a newer macro; it is scheduled again when that one ends
    --m_runs.back().stepsLeft;
    afterLine();
}

} // namespace qo::shell

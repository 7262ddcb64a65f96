// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts answered from a script of answers: every question is recorded; an unanswered one is
// Cancel (or No).
#pragma once

#include "common/prompts.h"

#include <QList>
#include <QStringList>
#include <deque>

namespace qo::test {

// Answers wait in queues and are used up from the front, one for each question. A question is
// noted before its queue is looked at, so it is recorded even when no answer is left. Save and
// open questions draw on the same queue of paths, so a test fills it in the order the dialogs will
// come.
class ScriptedPrompts : public Prompts {
public:
    bool askYesNo(const QString &question) override
    {
        asked << question;
        if (yesNo.empty())
            return defaultYes;
        // Copied out before the pop, which destroys the front element.
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                      const QByteArray &) override
    {
        asked << QString::fromLatin1(caption + ": " + prompt);
        lastMasked = masked;
        if (texts.empty())
            return std::nullopt;
        // The elements are optionals themselves, so a queued nullopt scripts a Cancel between two
        // real answers.
        auto answer = texts.front();
        texts.pop_front();
        return answer;
    }
    std::optional<QString> askSavePath(const QString &caption, const QString &folder, const QString &fileName,
                                       const QString &) override
    {
        asked << caption + ": " + folder + "/" + fileName;
        if (paths.empty())
            return std::nullopt;
        auto answer = paths.front();
        paths.pop_front();
        return answer;
    }
    std::optional<QString> askOpenPath(const QString &caption, const QString &folder, const QString &) override
    {
        asked << caption + ": " + folder;
        // With paths {a, b}, a save question takes a, a following open question takes b, and a
        // third gets nullopt.
        if (paths.empty())
            return std::nullopt;
        auto answer = paths.front();
        paths.pop_front();
        return answer;
    }
    void showMessage(const QString &text) override { messages << text; }

    std::deque<bool> yesNo;
    // Used only once yesNo is empty: with yesNo {true} and this false, the first question gets
    // true and later ones false.
    bool defaultYes = false;
    std::deque<std::optional<QByteArray>> texts;
    std::deque<std::optional<QString>> paths;
    QStringList asked, messages;
    // Describes the latest askText call only.
    bool lastMasked = false;
};

} // namespace qo::test

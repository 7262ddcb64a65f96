// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-on's windows and services in a headless test: it records what the tags showed, reset
// and stored, and answers a server change's saved sign-on from a table (nothing saved: an empty
// answer) or, with `holdAnswers`, when the test releases it.
#pragma once

#include "connection/sign_on_services.h"
#include "connection/sign_on_window.h"

#include <QByteArrayList>
#include <QHash>

#include <functional>
#include <utility>
#include <vector>

namespace qo::test {

class RecordingSignOn : public connection::SignOnWindow, public connection::SignOnServices {
public:
    void showServerCaption(const QByteArray &serverName) override { steps << "caption " + serverName; }
    void clearServerLists() override { steps << "lists"; }
    void showStatus(const QByteArray &users, const QByteArray &transferStatus) override
    {
        status = {users, transferStatus};
    }
    int lagMinimum() const override { return 0; }
    int lagMaximum() const override { return lagMax; }
    void showLag(int ms, std::uint32_t colourBgr) override { lag = {ms, colourBgr}; }
    void appendPlainLogLine(const QByteArray &text) override { logLines << text; }

    void dropPendingDownloads() override { steps << "downloads"; }
    void prepareMediaFolder(const QByteArray &serverName) override { steps << "media " + serverName; }
    void storeUserName(const QByteArray &name) override { storedName = name; }
    void savedSignOn(const QByteArray &host, std::function<void(connection::SavedSignOn)> answer) override
    {
        asked << host;
        connection::SavedSignOn s = saved.value(host);
        if (holdAnswers)
            held.emplace_back(std::move(s), std::move(answer));
        else
            answer(std::move(s));
    }
    void endTour() override { steps << "end tour"; }

    // Answers the held question `i` (in the order asked) with what the table held for its host.
    void release(std::size_t i) { held.at(i).second(held.at(i).first); }

    QByteArrayList steps, logLines, asked;
    std::pair<QByteArray, QByteArray> status;
    std::pair<int, std::uint32_t> lag{-1, 0};
    int lagMax = 10000;
    QByteArray storedName;
    QHash<QByteArray, connection::SavedSignOn> saved;
    bool holdAnswers = false;
    std::vector<std::pair<connection::SavedSignOn, std::function<void(connection::SavedSignOn)>>> held;
};

} // namespace qo::test

// SPDX-License-Identifier: GPL-3.0-or-later
// A host resolver for web spot tests: answers from its table at once, or, for the names in
// `deferred`, only when `answer()` is called.
#pragma once

#include "room/web_address_check.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <utility>

namespace qo::test {

class FakeResolver : public room::HostResolver {
public:
    void lookup(const QString &host, Done done) override
    {
        asked.append(host);
        if (deferAll || deferred.contains(host))
            waiting.append({host, std::move(done)});
        else
            done(table.value(host));
    }
    void answer()
    {
        for (auto &[host, done] : std::exchange(waiting, {}))
            done(table.value(host));
    }

    QHash<QString, QList<QHostAddress>> table;
    QSet<QString> deferred;
    bool deferAll = false;
    QList<std::pair<QString, Done>> waiting;
    QStringList asked;
};

} // namespace qo::test

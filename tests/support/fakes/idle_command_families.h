// SPDX-License-Identifier: GPL-3.0-or-later
// Command families for tests of the dispatch's neighbours: every family leaves the line alone,
// except `misc`, which records each copy it is given.
#pragma once

#include "scripting/text_commands.h"

#include <QList>

namespace qo::test {

class RecordingCommandFamily : public scripting::CommandFamily {
public:
    void run(QByteArray &line) override { seen.append(line); }
    QList<QByteArray> seen;
};

class IdleCommandFamily : public scripting::CommandFamily {
public:
    void run(QByteArray &) override {}
};

struct IdleCommandFamilies {
    RecordingCommandFamily misc;
    IdleCommandFamily idle;
    scripting::CommandFamilies families() { return {misc, idle, idle, idle, idle, idle, idle, idle}; }
};

} // namespace qo::test

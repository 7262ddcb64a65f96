// SPDX-License-Identifier: GPL-3.0-or-later
// Library writes that end the run when the line cannot be written.
#include "scripting/script_writes.h"

#include "scripting/engine/engine.h"

namespace qo::scripting {

void raiseUnsent(const QString &error)
{
    throw script::HostError(error.isEmpty() ? std::string("not connected") : error.toStdString());
}

void sendOrRaise(HostServices &s, QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    if (!s.send(tag, payload, &error))
        raiseUnsent(error);
}

} // namespace qo::scripting

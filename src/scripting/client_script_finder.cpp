// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and starting the fixed client scripts.
#include "scripting/client_script_finder.h"

#include "common/app_dir.h"
#include "scripting/script_host.h"

#include <QFile>

namespace qo::scripting {

// Reads a client script whole and hands its text to the host to run, where an empty file counts as
// found and is still run, while a script that cannot be loaded makes runFixedScript return false.
std::optional<QByteArray> loadClientScript(const QString &scriptsDir, const QByteArray &name)
{
    const auto path = paths::pathInFolder(scriptsDir, QByteArrayView(name));
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool runFixedScript(ScriptHost &host, const QString &scriptsDir, const QByteArray &name, const QByteArray &arg,
                    const QByteArray &who)
{
    auto text = loadClientScript(scriptsDir, name);
    if (!text)
        return false;
    // Cleared only once the text is in hand, so a missing script leaves the earlier messages and
    // memo as they were.
    host.clearEditorMessages();
    host.memo1.clear();
    host.runClientScript(*text, arg, who, {});
    return true;
}

} // namespace qo::scripting

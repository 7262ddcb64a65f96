// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own modules: code over the heavy Qt modules (the web engine, multimedia, speech)
// lives in shared modules beside the program and is opened the first time it is needed, so that a
// start that needs none of it maps none of it. A module is looked for in the folder named by
// QO_MODULE_DIR when that is set, then in the program's own folder.
#pragma once

#include <QString>
#include <QStringList>

namespace qo::platform {

// The file names of the modules, as installed beside the program.
inline constexpr char kMediaModuleFile[] = "qo-media.so";
inline constexpr char kSpeechModuleFile[] = "qo-speech.so";
inline constexpr char kWebModuleFile[] = "qo-web.so";

// Every module file, for the package and the installer's copy.
QStringList moduleFiles();

// The folders a module is looked for in, first match wins.
QStringList moduleFolders();

// Opens `file` (once per process; a module is never closed) and returns its entry `symbol` cast to
// `Entry`; nothing, with `*error` saying why, when the module is missing, cannot be opened or
// lacks the entry.
void *moduleEntry(const char *file, const char *symbol, QString *error);

template <typename Entry>
Entry *moduleEntry(const char *file, const char *symbol, QString *error)
{
    return reinterpret_cast<Entry *>(moduleEntry(file, symbol, error));
}

} // namespace qo::platform

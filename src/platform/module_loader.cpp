// SPDX-License-Identifier: GPL-3.0-or-later
// Module look-up and opening (see module_loader.h).
#include "platform/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <string>

namespace qo::platform {

// Finds a module file, loads it and looks up its entry. Opened libraries sit in a static map keyed
// by file name, so later calls go straight to the symbol.
QStringList moduleFiles()
{
    return {kMediaModuleFile, kSpeechModuleFile, kWebModuleFile};
}

QStringList moduleFolders()
{
    QStringList folders;
    const QString named = qEnvironmentVariable("QO_MODULE_DIR");
    if (!named.isEmpty())
        folders << named;
    // applicationDirPath() needs the application object; before it exists only the named folder is
    // searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    return folders;
}

void *moduleEntry(const char *file, const char *symbol, QString *error)
{
    // Opened libraries stay open for the rest of the run: their objects may live that long.
    static std::map<std::string, std::unique_ptr<QLibrary>> opened;
    // A reference to the map's slot, created empty on first use and filled through `lib` below.
    std::unique_ptr<QLibrary> &lib = opened[file];
    if (!lib) {
        QString path;
        for (const QString &folder : moduleFolders()) {
            const QString candidate = QDir(folder).filePath(QString::fromLatin1(file));
            // The first existing file is final: if it fails to load, later folders are not tried.
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 is missing beside the program").arg(QString::fromLatin1(file));
            // Drops the empty slot, so the next call searches again. `lib` dangles from here on
            // and must not be touched.
            opened.erase(file);
            return nullptr;
        }
        lib = std::make_unique<QLibrary>(path);
    }
    // After a failed load the library object stays in the map, and the next call retries the same
    // path.
    if (!lib->isLoaded() && !lib->load()) {
        if (error)
            *error = lib->errorString();
        return nullptr;
    }
    void *entry = reinterpret_cast<void *>(lib->resolve(symbol));
    if (!entry && error)
        *error = lib->errorString();
    return entry;
}

} // namespace qo::platform

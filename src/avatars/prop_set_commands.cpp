// SPDX-License-Identifier: GPL-3.0-or-later
// The set list commands (see prop_set_commands.h).
#include "avatars/prop_set_commands.h"

#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::avatars {

namespace {

// Carries out the set list commands by asking through Prompts, working on the files and then
// updating the shared PropMatrix and macro array. The macros in memory belong to the active set,
// so openSet and newSet write them out with keepMacros before they change activeFile(). The active
// set is kept as a bare file name and resolved against the current folder. A command that fails or
// is cancelled before its switch leaves the active set as it was.
constexpr char kSetOverwrite[] = "The prop set you have selected already exists, Overwrite?";
constexpr char kSetFilter[] = "Qo Prop Sets (*.vps)";

// A chosen set's AV-macro file: the path up to its first ".vps" (all of it without one) + ".mav".
QString macroFileAtFirstVps(const QString &path)
{
    // The search is case-sensitive and takes the first hit: "a.vps.vps" gives "a.mav", while
    // "A.VPS" gives "A.VPS.mav".
    const qsizetype at = path.indexOf(QLatin1String(".vps"));
    return (at < 0 ? path : path.left(at)) + QLatin1String(".mav");
}

} // namespace

PropSetCommands::PropSetCommands(PropMatrix &sets, AvMacros &macros, const SettingsStore &settings,
                                 Prompts &prompts, ChatLog &chat, AvMacroThumbs &thumbs)
    : m_sets(sets), m_macros(macros), m_settings(settings), m_prompts(prompts), m_chat(chat), m_thumbs(thumbs)
{
}

void PropSetCommands::report(const QString &line)
{
    m_chat.addChatLine(text::toWire(line));
}

// The target name is derived from activeFile(), so this has to run before that is changed. A
// failed write is only reported in the chat log and the calling command goes on.
void PropSetCommands::keepMacros()
{
    QString error;
    if (!writeAvMacroFile(macroFileNameFor(m_sets.activeFile()), m_macros, &error))
        report(error);
}

void PropSetCommands::openSet(const QString &row)
{
    // The leaving set's macros are kept first, whatever the row.
    keepMacros();
    if (!row.endsWith(QLatin1String(".vps")))
        return;
    m_sets.activeFile() = row;
    m_sets.last = m_sets.activeSet().lastIndex();
    const QString macroFile = macroFileAtFirstVps(row);
    QString error;
    // A set without a macro file gets one holding the macros now in memory, those of the set just
    // left, so the read below finds a file.
    if (!QFileInfo::exists(macroFile) && !writeAvMacroFile(macroFile, m_macros, &error))
        report(error);
    // With the setting off, the macros in memory carry over to the newly opened set.
    if (m_settings.checked(Setting::LoadAVMacros)) {
        if (auto read = readAvMacroFile(macroFile, &error))
            m_macros = *read;
        else
            report(error); // a short or unreadable file: the macros stay as they were
        const QString cacheFolder = QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kCacheDir));
        for (int n = 1; n <= kAvMacroCount; ++n) {
            // Macros are numbered from 1 for the user and from 0 in the array; the prop with
            // number 1 stands for the whole macro in the strip.
            const QByteArray id = m_macros[static_cast<std::size_t>(n - 1)].propId(1);
            std::optional<PropRec> prop;
            // An ID the file-name validator refuses reads as not cached.
            if (const auto cached = cachePath(id, ".prp", cacheFolder)) {
                // The cache goes first and the set is searched only if no cache file exists. A
                // cache file that cannot be read counts as missing, and `error` is not shown here;
                // the chat line below takes its place.
                if (QFileInfo(*cached).isFile())
                    prop = readPropFile(*cached, &error);
                else if (auto found = m_sets.activeSet().findById(id, &error))
                    prop = found->second;
            }
            // A blank ID is an empty slot, not a missing prop, so it gives no message.
            if (!prop && !isBlankPropId(id))
                m_chat.addChatLine("Error: AV Macro #" + QByteArray::number(n) +
                                   ": one or more props are missing from cache and Prop Set.");
            // Called for a missing prop too, with an all-zero record, so the strip does not keep
            // the picture of the previous set's macro.
            m_thumbs.showAvMacroThumb(n, prop.value_or(PropRec()));
        }
    }
    m_sets.firstProp();
}

// Offers a save-as, asks for a name, creates a one-prop set and makes it active. Cancelling the
// file dialog skips the creation, but lastProp() still runs at the end.
void PropSetCommands::newSet()
{
    if (m_prompts.askYesNo(QStringLiteral("Do you want to save the current prop set before creating a new one?")))
        saveSetAs();
    m_prompts.showMessage(QStringLiteral("Ok, Save the new prop set"));
    const PropRec blank = newSetBlankProp();
    const auto chosen = m_prompts.askSavePath(QStringLiteral("Save Prop Set"), QDir::currentPath(),
                                              QStringLiteral("New Prop Set.vps"), QString::fromLatin1(kSetFilter));
    if (chosen) {
        // Only the file name is used; the set is created in the current folder whichever folder
        // the dialog returned.
        const QString picked = QFileInfo(*chosen).fileName();
        QString name = picked;
        // A name without the extension would never be listed and its macro file misnamed.
        if (!name.endsWith(QLatin1String(".vps")))
            name += QLatin1String(".vps");
        // The dialog asked about the name it returned; a name the extension made is asked here.
        const bool go = name == picked || !QFileInfo::exists(name) ||
                        m_prompts.askYesNo(QString::fromLatin1(kSetOverwrite));
        if (go) {
            QString error;
            // The old set's macros are kept before they are blanked.
            keepMacros();
            PropSetFile set{QDir::current().filePath(name)};
            // Nothing has been switched yet, so if creation fails the old set stays active with
            // its macros in memory.
            if (!set.create(blank, &error)) {
                m_prompts.showMessage(error);
            } else {
                m_sets.activeFile() = name;
                // The new set holds a single record, so its first and last index are both 0.
                m_sets.top = 0;
                m_sets.last = 0;
                m_macros = blankAvMacros();
                // Written at once, so that a macro file left by an overwritten set of this name
                // does not survive with the old macros.
                if (!writeAvMacroFile(macroFileNameFor(name), m_macros, &error))
                    report(error);
            }
        }
    }
    m_sets.lastProp();
}

// Copies the active set and its macro file, then makes the copy active. The switch comes last, so
// a cancelled dialog, an equal name or a failed copy returns with the matrix unchanged.
void PropSetCommands::saveSetAs()
{
    const auto chosen =
        m_prompts.askSavePath(QStringLiteral("Save Prop Set"), QDir::currentPath(), QString::fromLatin1(kDefaultPropSet),
                              QString::fromLatin1(kSetFilter));
    if (!chosen)
        return;
    const QString name = QFileInfo(*chosen).fileName();
    // Compared without case, since "Hats.vps" and "hats.vps" are one file on Windows. The folder
    // is not compared, so the same name elsewhere is refused as well.
    if (name.toLower() == m_sets.activeFile().toLower()) {
        m_chat.addChatLine("Destination prop set is the same as the source prop set.");
        return;
    }
    const QString source = QDir::current().filePath(m_sets.activeFile());
    // Copied whole under a temporary name: a chosen file that existed stays whole until replaced.
    if (!files::copyAtomically(source, *chosen)) {
        m_prompts.showMessage(QStringLiteral("Cannot copy %1 to %2").arg(source, *chosen));
        return;
    }
    report(QStringLiteral("Saving %1 as %2").arg(m_sets.activeFile(), name));
    const QString oldMacros = QDir::current().filePath(macroFileNameFor(m_sets.activeFile()));
    const QString newMacros = macroFileAtFirstVps(*chosen);
    // If the source has no macro file or it cannot be copied, a macro file already at the
    // destination is deleted; it belonged to the set just replaced and would otherwise attach
    // itself to the copy.
    if (!QFileInfo::exists(oldMacros) || !files::copyAtomically(oldMacros, newMacros))
        QFile::remove(newMacros);
    m_sets.activeFile() = name;
    m_sets.firstProp();
}

void PropSetCommands::saveProp()
{
    if (!m_sets.hasSelected())
        return;
    const auto chosen = m_prompts.askSavePath(QStringLiteral("Save Prop"), QDir::currentPath(), QString(),
                                              QStringLiteral("Props (*.prp)"));
    if (!chosen)
        return;
    QString error;
    // Read before the target name is settled, so a prop that cannot be read leaves an existing
    // file untouched.
    const auto prop = m_sets.activeSet().read(m_sets.selected(), &error);
    if (!prop) {
        m_prompts.showMessage(error);
        return;
    }
    QString path = *chosen;
    if (path.right(4).toUpper() != QLatin1String(".PRP"))
        path += QLatin1String(".PRP");
    // The dialog dealt with the name it returned, so only a changed name is asked about: "hat"
    // becomes "hat.PRP" and is checked, "hat.prp" is kept and is not.
    if (path != *chosen && QFileInfo::exists(path) &&
        !m_prompts.askYesNo(QStringLiteral("The file you have selected already exists, Overwrite?")))
        return;
    if (!writePropFile(path, *prop, &error))
        m_prompts.showMessage(error);
}

} // namespace qo::avatars

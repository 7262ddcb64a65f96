// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/install_layout.h"

#include "common/file_names.h"
#include "platform/module_loader.h"

namespace qo::tools {

// Installer::writeManifest records these names through installationNames(), so a folder left out
// here is missing from the names that method adds.
QStringList installationFolders()
{
    using namespace names;
    return {kAvDefsDir, kBlobsDir, kCacheDir, kDownloadsDir, kMediaDir, kPropsDir, kScriptsDir, kSoundsDir};
}

QStringList chimeFiles()
{
    return {"Exit.mid", "Enter.mid", "ChangeRm.mid", "LeftRoom.mid",
            "EnterRm.mid", "BuddyIn.mid", "BuddyOut.mid", "BuddyInOut.mid"};
}

QStringList installationFiles()
{
    using namespace names;
    // The chimes are spelled out again instead of taken from chimeFiles(), because the order
    // differs. A chime added there must be added here too, or the installer writes a file that
    // this list does not own.
    QStringList files{kFavouritesFile, kRoomPictureFile, kDefaultAvMacroFile, "BuddyIn.mid", "BuddyInOut.mid", "BuddyOut.mid",
            "ChangeRm.mid", "Enter.mid", "EnterRm.mid", "Exit.mid", "LeftRoom.mid", kDefaultAvProp,
            kConversionResultsFile, kReadmeFile, kDefaultPropSetFile, kFriendsFile, kProfileFile, kWordsFile,
            kTriviaSetFile, kStartUpLog, kMp3DirsFile, "qodir.tmp", "qodir1.tmp", "qodir2.tmp", "qodir3.tmp",
            kSettingsFile, kBuddiesFile, kRadioListFile, kRelayFile, kProgramFile};
    files += platform::moduleFiles(); // beside the program
    return files;
}

QStringList installationNames()
{
    return installationFolders() + installationFiles();
}

QStringList logFiles()
{
    using namespace names;
    // Only kStartUpLog is also listed in installationFiles(). folderKind() ignores these names
    // when it decides whether a folder is empty.
    return {kAppStartUpLog, kStartUpLog, kShutDownLog};
}

} // namespace qo::tools

// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's controls and its minimal chat-log writer.
#include "shell/ui/log_form.h"

#include "common/text_codec.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::shell::ui {

namespace {

// Builds an always-on-top tool window from two static tables: a nine-column grid of menu buttons
// and a row of band labels, with a row of eight task buttons between them and a text log below.
// The constructor makes every control once and gives each an object name by which other code can
// look it up. Chat text comes in through addChatLine, which decodes, escapes, appends and scrolls,
// unless the shutdown flag says that the close has begun.
struct MenuButton {
    const char *name;
    const char *caption;
};

// The menu buttons with their built-in captions, which the caption file may replace.
constexpr MenuButton kMenuButtons[] = {
    {"FileSpeedButton", "Tasks"},
    {"EditSpeedButton", "Edit"},
    {"SaveLogSpeedButton", "Save Log"},
    {"CopyLogSpeedButton2", "Copy Log"},
    {"ClearLogSpeedButton2", "Clear Log"},
    {"EditAVsSpeedButton", "Make AVs"},
    {"EditScriptsSpeedButton", "Edit Scripts"},
    {"EditSettingsSpeedButton", "Settings"},
    {"EditProfileSpeedButton", "Edit Profile"},
    {"AvatarSpeedButton", "AVs"},
    {"PropSetsSpeedButton", "Prop Sets"},
    {"ImportAVsSpeedButton", "Import AVs"},
    {"EditAVsSpeedButton2", "Edit AVs"},
    {"NamesSpeedButton", "Names"},
    {"NakedSpeedButton", "Naked"},
    {"SaveAVSpeedButton", "Save AV"},
    {"PeopleSpeedButton", "People"},
    {"UsersListSpeedButton", "Users List"},
    {"BuddiesListSpeedButton", "Buddies List"},
    {"FriendsListSpeedButton", "Friends Colors"},
    {"PlacesSpeedButton", "Places"},
    {"DirectorySpeedButton", "Directory"},
    {"RoomsListSpeedButton", "Room List"},
    {"GoWebSpeedButton", "Go Web"},
    {"GoWWWSpeedButton", "Qo Web"},
    {"GoWikiSpeedButton", "Go Wiki"},
    {"GoGroupSpeedButton", "Go Group"},
    {"ToursSpeedButton", "Tours List"},
    {"ActionsSpeedButton", "Actions"},
    {"PopSpeedButton", "Pop"},
    {"BRBSpeedButton", "BRB"},
    {"BYESpeedButton", "BYE"},
    {"HIDESpeedButton", "HIDE"},
    {"ZPlusSpeedButton", "Z+"},
    {"ZMinusSpeedButton", "Z-"},
    {"SoundsSpeedButton", "Snds/Vids"},
    {"MP3sSpeedButton", "MP3 Controller"},
    {"WAVsSpeedButton", "WAVs List"},
    {"WavsOffSpeedButton", "Stop WAV"},
    {"MidisSpeedButton", "MIDIs List"},
    {"MidisOffSpeedButton", "Stop MIDI"},
    {"PlayVidSpeedButton", "Play VID"},
    {"StopVidSpeedButton", "Stop VID"},
    {"WindowsSpeedButton", "Tools"},
    {"TextMacrosSpeedButton", "Text Macros"},
    {"GamesSpeedButton", "Games"},
    {"EditScriptsSpeedButton2", "Edit Scripts"},
    {"RadioSpeedButton", "www Radio"},
    {"HostConsoleSpeedButton", "Host Console"},
    {"HelpSpeedButton", "Help"},
    {"AboutSpeedButton", "About Qo"},
    {"TutorialsSpeedButton", "www Help"},
    {"QoHostsSpeedButton", "Qo Hosts"},
    {"CommandsSpeedButton", "Commands"},
};

// The name becomes the label's object name and the hint its tool tip; an empty hint leaves the
// label without a tip.
struct Band {
    const char *name;
    const char *hint;
};

constexpr Band kBands[] = {
    {"ToolBandCop", "Authenticate."},      {"ToolBandB", "Change Badge."}, {"ToolBandC", ""},
    {"RoomMoveToolBand", ""},              {"TourToolBand", ""},           {"AuthorIcon", "Room Editor."},
    {"AdminIcon", "Administer The Server."},
};

} // namespace

LogForm::LogForm(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Log"));
    setMinimumSize(440, 200);
    auto *layout = new QVBoxLayout(this);

    auto *menu = new QGridLayout;
    int i = 0;
    for (const MenuButton &m : kMenuButtons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setText(QString::fromLatin1(m.caption));
        // Visibility hangs on the position in kMenuButtons, so FileSpeedButton must stay the first
        // entry; with another entry there, that one would be the visible button.
        b->setVisible(i == 0); // the menu opens from "Tasks"
        // Nine buttons to a row: entry 8 lands in row 0, column 8, and entry 9 in row 1, column 0.
        menu->addWidget(b, i / 9, i % 9);
        ++i;
    }
    layout->addLayout(menu);

    auto *tasks = new QGridLayout;
    for (int n = 1; n <= 8; ++n) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("TaskSpeedButton%1").arg(n));
        tasks->addWidget(b, 0, n - 1);
        // Names count from 1, columns and the array from 0: n = 8 gives TaskSpeedButton8 in column
        // 7 and m_tasks[7]. taskButton() subtracts the same 1.
        m_tasks[static_cast<std::size_t>(n - 1)] = b;
    }
    layout->addLayout(tasks);

    auto *bands = new QGridLayout;
    // The counter still holds the number of menu buttons, so it restarts for the band columns.
    i = 0;
    for (const Band &band : kBands) {
        auto *w = new QLabel(this);
        w->setObjectName(QString::fromLatin1(band.name));
        w->setToolTip(QString::fromLatin1(band.hint));
        bands->addWidget(w, 0, i++);
    }
    layout->addLayout(bands);

    m_log = new QTextBrowser(this);
    m_log->setObjectName(QStringLiteral("LogRichEdit"));
    m_log->setOpenLinks(false);
    // Stretch 1 against the 0 of the rows above gives the log the extra height when the window
    // grows.
    layout->addWidget(m_log, 1);
}

void LogForm::addChatLine(QByteArrayView text)
{
    // The flag is optional: with a null pointer lines are accepted. The atomic belongs to the
    // caller and must outlive its use here.
    if (m_shuttingDown && m_shuttingDown->load())
        return;
    // append() can read its argument as rich text, so angle brackets and ampersands become
    // entities first and a chat line cannot bring in markup.
    m_log->append(text::fromWire(text).toHtmlEscaped());
    // The maximum is read after the append, because the new line may have raised it.
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

} // namespace qo::shell::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's rules without widgets: the nine drop-down panels and their hover slide, the
// task actions, words and links under the mouse, the links the log makes clickable itself, which
// links may be opened at all, the log input's own history walk and the height toggle.
//
// Links in the log come from other users. Only http, https and mailto addresses are handed to the
// desktop ("www." gets "http://" in front), as a validated QUrl; qoc:, rm: and prop: go to the
// client's own link dispatcher; nothing else is opened, and no command line is ever built.
#pragma once

#include "common/settings_store.h"
#include "shell/chat_input.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace qo::tools {

// The window's rows, in pixels from its top edge: the menu buttons at 0, the open panels and the
// staff strip just below them, the chat log below the strip's 16-pixel tools.
inline constexpr int kMenuButtonHeight = 20;
inline constexpr int kPanelOpenTop = 21;
inline constexpr int kStaffStripTop = 21;
inline constexpr int kStaffStripHeight = 16;
inline constexpr int kLogTop = 37;
static_assert(kMenuButtonHeight < kStaffStripTop && kStaffStripTop + kStaffStripHeight == kLogTop);
inline constexpr int kPanelClosedTop = -400;
inline constexpr int kMenuPanels = 9;
inline constexpr int kLogTextBoxHeight = 26;

// Panels 1..9 in menu order: Tasks, Edit, AVs, People, Places, Actions, Snds/Vids, Tools, Help.
class MenuPanels {
public:
    MenuPanels() { m_tops.fill(kPanelClosedTop); }

    // ShowMenuPanel: opens panel n (1..9) and closes the others; 0 closes all.
    void show(int n);
    // The mouse moved onto menu button n: every other panel closes; n opens when one of its
    // neighbours was open, and stays open when it was.
    void hover(int n);
    int top(int n) const { return valid(n) ? m_tops[std::size_t(n - 1)] : kPanelClosedTop; }
    bool isOpen(int n) const { return top(n) == kPanelOpenTop; }
    int openPanel() const; // 0 when none

private:
    static bool valid(int n) { return n >= 1 && n <= kMenuPanels; }
    std::array<int, kMenuPanels> m_tops{};
};

// Task actions 1..13 of the task buttons.
enum class TaskAction {
    Directory = 1, Buddies, PropSets, RoomList, UsersList, ImportAvs, EditAvs, Mp3s, Wavs, Midis, Settings,
    Pop, EditScripts,
};
// The action of a gauge position; nothing for any other number.
std::optional<TaskAction> taskAction(int gaugePosition);

// WordAtPosition: the run of non-white characters around `index` (0-based), at most 254.
QString wordAtPosition(const QString &text, int index);

// The hand cursor over a word (LogRichEditMouseMove).
bool wantsHandCursor(const QString &word);

// What a left click on a word does; every matching test acts, in this order.
struct LinkClick {
    enum Kind { Dispatch, DispatchServer, OpenWeb, OpenReadme };
    Kind kind;
    QString target;
    friend bool operator==(const LinkClick &, const LinkClick &) = default;
};
QList<LinkClick> linkClicks(const QString &word);

// A link the desktop may open: http, https or mailto with a host or address; "www." gets
// "http://" in front. Nothing for anything else.
std::optional<QUrl> safeWebUrl(const QString &link);

// The log's own link detection: http://, https://, www. and mailto: up to the next white space.
struct DetectedLink {
    qsizetype start = 0, length = 0;
    friend bool operator==(const DetectedLink &, const DetectedLink &) = default;
};
QList<DetectedLink> detectWebLinks(const QString &text);

// The text before the first blank (Go Web, and the clipboard copy when the visit is declined).
QString beforeFirstBlank(const QString &text);

// "Do you sure you want to go to " + link + "?"
QString visitQuestion(const QString &link);

// The deployment's pages the menus open and the log's first lines name, as the settings hold them.
enum class WebPage { Home, Wiki, Group, Tutorials, Hosts };
QString webPageAddress(WebPage page, const SettingsStore &settings);

// The log input's Up/Down walk, which differs from the main chat line's on Down. Returns the
// input's new text when it changes.
std::optional<QByteArray> logInputKeyUp(shell::ChatInput &input, int virtualKey, bool shift, bool ctrl, bool alt);

// OpenLogTextBox: the window's new height; the log keeps its own.
int toggledLogHeight(int windowHeight, int logTop, int logHeight);

// True when a trimmed line of the settings file is "LOGWINDOWSEPERATE ON".
bool logWindowSeparate(const QString &settingsPath);

} // namespace qo::tools

// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's rules.
#include "tools/log_window_model.h"

#include "shell/commands/go_commands.h"
#include "shell/main_controls.h"

#include <QFile>

#include <algorithm>

namespace qo::tools {

namespace {

// For each menu button, the panels whose being open makes a hover open its own.
constexpr std::array<std::array<int, 2>, kMenuPanels> kSlideFrom = {{
    {2, 3}, // Tasks: Edit, AVs
    {1, 3}, // Edit: Tasks, AVs
    {4, 2}, // AVs: People, Edit
    {3, 5}, // People: AVs, Places
    {6, 4}, // Places: Actions, People
    {5, 7}, // Actions: Places, Snds/Vids
    {6, 8}, // Snds/Vids: Actions, Tools
    {7, 9}, // Tools: Snds/Vids, Help
    {8, 0}, // Help: Tools
}};

// Covers the space and every control character below it, such as tab and line ends. A no-break
// space is not included and stays part of a word.
bool isWhite(QChar c)
{
    return c.unicode() <= ' ';
}

} // namespace

void MenuPanels::show(int n)
{
    // A number outside 1 to kMenuPanels matches no panel and so closes them all; hover() passes 0
    // for this.
    for (int i = 1; i <= kMenuPanels; ++i)
        m_tops[std::size_t(i - 1)] = (i == n) ? kPanelOpenTop : kPanelClosedTop;
}

void MenuPanels::hover(int n)
{
    if (!valid(n))
        return;
    bool open = isOpen(n);
    // With panel 3 open, a hover on button 1 moves to panel 1, because row 0 lists 3. With only
    // panel 5 open it closes everything. The 0 in the last row is a filler and is skipped.
    for (int from : kSlideFrom[std::size_t(n - 1)])
        open = open || (from != 0 && isOpen(from));
    show(open ? n : 0);
}

int MenuPanels::openPanel() const
{
    for (int i = 1; i <= kMenuPanels; ++i)
        if (isOpen(i))
            return i;
    return 0;
}

std::optional<TaskAction> taskAction(int gaugePosition)
{
    // The cast below does not check its value, so the range must be tested first.
    if (gaugePosition < 1 || gaugePosition > 13)
        return std::nullopt;
    return static_cast<TaskAction>(gaugePosition);
}

QString wordAtPosition(const QString &text, int index)
{
    if (index < 0 || index >= text.size() || isWhite(text[index]))
        return {};
    qsizetype b = index, e = index;
    while (b > 0 && !isWhite(text[b - 1]))
        --b;
    while (e < text.size() && !isWhite(text[e]))
        ++e;
    // The limit counts from the start of the word, not from the index, so a position far into a
    // long word still gives its first 254 characters.
    return text.mid(b, std::min<qsizetype>(e - b, 254));
}

bool wantsHandCursor(const QString &word)
{
    const QString lower = word.toLower();
    return (word.size() >= 7 && word.startsWith(QLatin1String("QoReadme"))) || lower.startsWith(QLatin1String("qoc://"))
        || lower.startsWith(QLatin1String("^http://")) || lower.startsWith(QLatin1String("^www."));
}

QList<LinkClick> linkClicks(const QString &word)
{
    QList<LinkClick> out;
    const QString lower = word.toLower();
    const QString tail = word.mid(1);
    const QString tailLower = tail.toLower();
    if (lower.startsWith(QLatin1String("rm:")))
        out.append({LinkClick::Dispatch, word});
    if (lower.startsWith(QLatin1String("prop:")))
        out.append({LinkClick::Dispatch, word});
    if (lower.startsWith(QLatin1String("qoc://")))
        out.append({LinkClick::DispatchServer, word});
    if (tailLower.startsWith(QLatin1String("http://")))
        out.append({LinkClick::OpenWeb, tail});
    if (word.startsWith(QLatin1String("QoReadme")))
        out.append(LinkClick{LinkClick::OpenReadme, QString()});
    if (tailLower.startsWith(QLatin1String("www.")))
        out.append({LinkClick::OpenWeb, tail});
    return out;
}

std::optional<QUrl> safeWebUrl(const QString &link)
{
    return shell::browserAddress(link); // the rule the GO commands follow
}

QList<DetectedLink> detectWebLinks(const QString &text)
{
    static const QLatin1String kStarts[] = {QLatin1String("http://"), QLatin1String("https://"),
                                            QLatin1String("www."), QLatin1String("mailto:")};
    QList<DetectedLink> out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (i > 0 && !isWhite(text[i - 1]) && text[i - 1] != QLatin1Char('(') && text[i - 1] != QLatin1Char('^')) {
            ++i;
            continue;
        }
        qsizetype len = 0;
        for (QLatin1String s : kStarts) {
            if (text.mid(i, s.size()).compare(s, Qt::CaseInsensitive) == 0) {
                len = s.size();
                break;
            }
        }
        if (len == 0) {
            ++i;
            continue;
        }
        qsizetype e = i + len;
        while (e < text.size() && !isWhite(text[e]))
            ++e;
        // Closing punctuation of the sentence is not part of the address.
        while (e > i + len && QStringLiteral(".,;:!?)'\"").contains(text[e - 1]))
            --e;
        if (e > i + len)
            out.append({i, e - i});
        i = e;
    }
    return out;
}

QString beforeFirstBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

QString visitQuestion(const QString &link)
{
    return QStringLiteral("Do you sure you want to go to ") + link + QStringLiteral("?");
}

QString webPageAddress(WebPage page, const SettingsStore &settings)
{
    auto text = [&settings](Setting s) { return QString::fromLatin1(settings.text(s)); };
    switch (page) {
    case WebPage::Home: return text(Setting::HomePage);
    case WebPage::Wiki: return text(Setting::WikiPage);
    case WebPage::Group: return text(Setting::GroupPage);
    case WebPage::Tutorials: return text(Setting::TutorialsPage);
    case WebPage::Hosts: return text(Setting::HostsPage);
    }
    return {};
}

std::optional<QByteArray> logInputKeyUp(shell::ChatInput &input, int virtualKey, bool shift, bool ctrl, bool alt)
{
    // This function sets the modifier flags but never clears them, so a key already marked as down
    // still counts. Alt is recorded but does not block the history.
    input.shiftDown = input.shiftDown || shift;
    input.ctrlDown = input.ctrlDown || ctrl;
    input.altDown = input.altDown || alt;
    shell::ChatHistory &h = input.history();
    const int lines = int(h.lines.size());
    if (lines == 0 || input.ctrlDown || input.shiftDown)
        return std::nullopt;
    if (virtualKey == shell::kKeyUp)
        return input.keyUp(virtualKey, false, false, false); // the same rule as the main line
    if (virtualKey != shell::kKeyDown)
        return std::nullopt;
    // An empty line clears the input, whereas nullopt means that its text stays as it is.
    if (h.atEnd)
        return QByteArray();
    std::optional<QByteArray> shown;
    if (h.index >= 0)
        shown = h.lines.value(std::clamp(lines - 1 - h.index, 0, lines - 1));
    if (h.index >= 1)
        --h.index;
    else
        h.atEnd = true;
    return shown;
}

int toggledLogHeight(int windowHeight, int logTop, int logHeight)
{
    // At least 30 units free below the log mean the text box is showing, so the window shrinks;
    // otherwise it grows by the same amount.
    return windowHeight - logTop - logHeight >= 30 ? windowHeight - kLogTextBoxHeight
                                                   : windowHeight + kLogTextBoxHeight;
}

bool logWindowSeparate(const QString &settingsPath)
{
    QFile f(settingsPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool separate = false;
    while (!f.atEnd()) {
        // The match is exact apart from surrounding white space, so the spelling must stay as the
        // settings file has it. One matching line is enough, wherever it stands, and a file that
        // cannot be read counts as off.
        if (f.readLine().trimmed() == "LOGWINDOWSEPERATE ON")
            separate = true;
    }
    return separate;
}

} // namespace qo::tools

// SPDX-License-Identifier: GPL-3.0-or-later
// The command families' view of the running client.
#include "app/command_families_control.h"

#include "app/client_parts.h"
#include "app/link_router.h"
#include "app/shell_hosts.h"
#include "app/staff_window_control.h"
#include "common/text_codec.h"
#include "room/ui/user_context_menu.h"
#include "room/web_spots.h"
#include "shell/client_core.h"
#include "tools/ui/log_form.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace qo::app {

// Answers the command families' questions by reading ClientParts at the moment of each call, so
// nothing is cached here and a part made later is seen at once. Parts held by pointer are tested
// first, and a missing one gives a fallback: false, empty bytes, a stored setting or no action.
// The setters write straight through to the same shared parts.
QPoint CommandFamiliesControl::roomMouse() const
{
    return {m_parts.pointer.mouseX, m_parts.pointer.mouseY};
}

QByteArray CommandFamiliesControl::lastLogLink() const
{
    return m_parts.chatLog.lastLogLink();
}

void CommandFamiliesControl::setLastLogLink(const QByteArray &link)
{
    m_parts.chatLog.setLastLogLink(link);
}

void CommandFamiliesControl::dispatchUrl(const QByteArray &link)
{
    if (m_parts.links)
        m_parts.links->dispatchUrl(link);
}

void CommandFamiliesControl::setRunInDebugMode(bool on)
{
    m_parts.settings.setChecked(Setting::RunInDebugMode, on);
}

QString CommandFamiliesControl::appDir() const
{
    if (!m_parts.shell.appDir.isEmpty())
        return m_parts.shell.appDir;
    // currentPath() normally ends without a separator, so one is added: /home/u/qo becomes
    // /home/u/qo/.
    return QDir::currentPath() + QLatin1Char('/');
}

QString CommandFamiliesControl::activePropSetFile() const
{
    return m_parts.shell.activePropSetFile;
}

double CommandFamiliesControl::clientVersion() const
{
    return m_parts.shell.clientVersionNumber;
}

platform::KernelVersion CommandFamiliesControl::kernel() const
{
    return platform::kernelVersion();
}

shell::DisplayFacts CommandFamiliesControl::screen() const
{
    shell::DisplayFacts facts;
    // Without a primary screen the facts keep their defaults.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        // Qt counts geometry in device-independent pixels: a 3840 wide screen scaled by 2 reports
        // 1920.
        facts.width = s->geometry().width();
        facts.height = s->geometry().height();
        facts.depth = s->depth();
        // The resolution may be fractional, so 95.6 is reported as 96.
        facts.dpi = qRound(s->logicalDotsPerInch());
    }
    return facts;
}

platform::MemoryStatus CommandFamiliesControl::memory() const
{
    return platform::readMemoryStatus();
}

std::uint64_t CommandFamiliesControl::startupAvailPhys() const
{
    return m_parts.shell.startupAvailPhys;
}

QByteArray CommandFamiliesControl::animStatusText() const
{
    return m_parts.core ? m_parts.core->tick().state().tickStatusText : QByteArray();
}

QByteArray CommandFamiliesControl::qocHandler() const
{
    return m_parts.hosts ? text::toWire(m_parts.hosts->qocHandler()) : QByteArray();
}

int CommandFamiliesControl::utcOffsetSeconds() const
{
    // Taken at the current moment, so daylight saving counts; east of Greenwich is positive, two
    // hours ahead being 7200.
    return QDateTime::currentDateTime().offsetFromUtc();
}

bool CommandFamiliesControl::webSpotsAllowed() const
{
    // The live web spots object decides when it exists; only without it does the stored setting
    // answer.
    if (m_parts.webSpots)
        return m_parts.webSpots->webSpotsAllowed();
    return m_parts.settings.checked(Setting::EnableWebSpots);
}

bool CommandFamiliesControl::moderation() const
{
    return m_parts.userMenu && m_parts.userMenu->moderationEnabled();
}

// Shown on the strip: the action's own visibility, since the strip may itself be out of view.
bool CommandFamiliesControl::staffIconShown(const char *name) const
{
    // Without the log form no staff icon counts as shown, so authoring() and administrator() are
    // both false.
    if (!m_parts.logForm)
        return false;
    const QAction *action = m_parts.logForm->staffAction(QString::fromLatin1(name));
    return action && action->isVisible();
}

bool CommandFamiliesControl::authoring() const
{
    return staffIconShown("AuthorIcon");
}

bool CommandFamiliesControl::administrator() const
{
    return staffIconShown("AdminIcon");
}

bool CommandFamiliesControl::empowered() const
{
    // A stored flag, unlike the two rights above, which are read from icon visibility.
    return m_parts.staff.empowered;
}

void CommandFamiliesControl::setMyBadge(int badge)
{
    m_parts.staff.myBadge = badge;
}

QByteArray CommandFamiliesControl::staffText() const
{
    return m_parts.staffWindows ? m_parts.staffWindows->staffText() : QByteArray();
}

} // namespace qo::app

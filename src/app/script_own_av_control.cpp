// SPDX-License-Identifier: GPL-3.0-or-later
// My AV as the own-AV routines reach it.
#include "app/script_own_av_control.h"

#include "app/client_parts.h"
#include "app/own_avatar_control.h"
#include "app/props_window_control.h"
#include "room/own_av.h"
#include "shell/default_av.h"

#include <QDir>

namespace qo::app {

int ScriptOwnAvControl::myPropCount() const
{
    return m_parts.ownAv ? m_parts.ownAv->myPropCount : 1;
}

void ScriptOwnAvControl::setMyPropCount(int count)
{
    if (m_parts.ownAv)
        m_parts.ownAv->myPropCount = count;
}

void ScriptOwnAvControl::goNaked()
{
    m_parts.ownAvatar->goNaked();
}

QByteArray ScriptOwnAvControl::newPropId()
{
    return shell::getAvHash();
}

QString ScriptOwnAvControl::activePropSetPath() const
{
    const QString &file = m_parts.shell.activePropSetFile;
    return file.isEmpty() ? QString() : QDir::current().filePath(file);
}

// A script appended to the active set: every view of it re-reads its count, and the matrix shows
// the set's end (LastProp1).
void ScriptOwnAvControl::propSetGrew(int)
{
    if (!m_parts.propsWindow)
        return;
    avatars::PropMatrix &sets = m_parts.propsWindow->sets();
    sets.setWritten(sets.activeFile());
    sets.lastProp();
}

} // namespace qo::app

// SPDX-License-Identifier: GPL-3.0-or-later
// My AV as the own-AV routines reach it.
#include "app/script_own_av_control.h"

#include "app/client_parts.h"
#include "app/own_avatar_control.h"
#include "room/own_av.h"
#include "shell/default_av.h"

#include <QDir>

namespace qo::app {

namespace {
// The props window shows 60 props, 6 rows of 10.
constexpr int kMatrixCells = 60;
} // namespace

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

// The position bar's range ends 59 before the last record; showing the last prop puts the top of
// the matrix there.
void ScriptOwnAvControl::propSetGrew(int lastIndex)
{
    propSetLastIndex = lastIndex;
    if (lastIndex > kMatrixCells - 2)
        propSetTopIndex = lastIndex - (kMatrixCells - 1);
}

} // namespace qo::app

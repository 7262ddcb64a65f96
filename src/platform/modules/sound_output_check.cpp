// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device check over Qt Multimedia's device list.
#include "platform/modules/qt_media_output.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace qo::platform {

std::optional<QString> missingSoundOutput()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("no audio output device");
    if (QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("no default audio output device");
    return std::nullopt;
}

} // namespace qo::platform

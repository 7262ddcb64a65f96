// SPDX-License-Identifier: GPL-3.0-or-later
// The media module's face (qo-media.so, see module_loader.h): the desktop's players over Qt
// Multimedia and FluidSynth, made by the module's one entry.
#pragma once

#include "platform/media_output.h"
#include "platform/sound_output_check.h"

#include <QImage>

#include <functional>

class QObject;

namespace qo {
class ChatLog;
}

namespace qo::platform {

class MediaModuleOutput : public MediaOutput {
public:
    // The default sound of a missing WAV.
    virtual void setBeep(std::function<void()> beep) = 0;
};

// A movie surface that is a plain widget: the module hands it every frame as a picture. Any other
// surface is given to the player as it is (a QVideoSink, say).
class VideoFrameTarget {
public:
    virtual ~VideoFrameTarget() = default;
    virtual void showFrame(const QImage &frame) = 0;
};

// The module's entry: players that write their one "No sound output: " line to `log`, ask
// `check` before every sound (none: Qt Multimedia's device list) and belong to `parent`.
using MakeMediaModuleOutput = MediaModuleOutput *(ChatLog &log, SoundOutputCheck check, QObject *parent);
inline constexpr char kMediaModuleEntry[] = "qo_make_media_output";

} // namespace qo::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The media module's entry (see platform/media_module.h).
#include "platform/modules/qt_media_output.h"

#include <type_traits>

extern "C" qo::platform::MediaModuleOutput *qo_make_media_output(qo::ChatLog &log, qo::platform::SoundOutputCheck check,
                                                                  QObject *parent)
{
    return new qo::platform::QtMediaOutput(log, std::move(check), parent);
}

// The entry's type is the one the program casts it to.
static_assert(std::is_same_v<decltype(qo_make_media_output), qo::platform::MakeMediaModuleOutput>);

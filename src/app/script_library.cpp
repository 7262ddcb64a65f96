// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's own AV, sprites, pictures and record files in the running client: my AV's
// props-window side, the room's pictures to draw on, the room sprite table, the questions, the
// live settings and the room scripts' caps.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/script_own_av_control.h"
#include "connection/client_context.h"
#include "room/picture_drawing.h"
#include "scripting/host_services.h"

#include <QObject>

namespace qo::app {

namespace {

// The caps are hidden settings; script threads read the copies.
void copyCaps(const SettingsStore &settings, scripting::HostServices &hs)
{
    hs.caps.propSetAppends = settings.number(Setting::ScriptPropSetAppends);
    hs.caps.blobFiles = settings.number(Setting::ScriptBlobFiles);
    hs.caps.recordFileBytes = settings.number(Setting::ScriptRecordFileBytes);
    hs.caps.recordTotalBytes = settings.number(Setting::ScriptRecordTotalBytes);
    hs.globals.setStringBound(settings.number(Setting::ScriptGlobalStringBytes));
}

} // namespace

void installScriptLibrary(ClientParts &p)
{
    scripting::HostServices &hs = *p.scriptServices;
    p.scriptOwnAv = std::make_unique<ScriptOwnAvControl>(p);
    p.drawing = std::make_unique<room::PictureDrawing>(*p.context, p.pictures, p.clipboard);
    hs.ownAv = p.scriptOwnAv.get();
    hs.pictures = p.drawing.get();
    hs.local = &p.local;
    hs.prompts = &p.prompts();
    hs.settings = &p.settings;
    copyCaps(p.settings, hs);
    QObject::connect(&p.settings, &SettingsStore::changed, &p.settings, [&p](Setting) {
        copyCaps(p.settings, *p.scriptServices);
    });
}

} // namespace qo::app

// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor as room talk fills it: a script said in the room between the start and end
// marker lines is collected into the editor while its capture box is checked. The composition
// root implements it over the script editor window.
#pragma once

#include <QByteArray>

namespace qo::connection {

class ScriptCapture {
public:
    virtual ~ScriptCapture() = default;
    // The editor's capture box (`CaptureScriptsCheckBox`) is checked.
    virtual bool capturing() = 0;
    // The editor's text emptied for the script that starts now.
    virtual void clearEditor() = 0;
    // One line of the script (without its leading ";") appended to the editor's text.
    virtual void addEditorLine(const QByteArray &line) = 0;
};

} // namespace qo::connection

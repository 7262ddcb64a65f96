// SPDX-License-Identifier: GPL-3.0-or-later
// The prop picture upload, which the transfers subsystem implements: the reader thread calls it after a
// "[SNDTHEPROP]" request, with the prop file already written on the main thread.
#pragma once

#include <QByteArray>

namespace qo::connection {

class PropUploader {
public:
    virtual ~PropUploader() = default;
    // Sends the prop `propId` to the server; runs on the reader thread, so no line is read meanwhile.
    virtual void uploadProp(const QByteArray &propId) = 0;
    // On the main thread before the upload: writes Cache/<id>.prp from my worn AV when it is
    // missing and I hold a slot (the prop's date stamped today).
    virtual void writeRequestedProp(const QByteArray &propId) = 0;
};

} // namespace qo::connection

// SPDX-License-Identifier: GPL-3.0-or-later
// What uploads and file streams show while they run: the main window's transfer gauge
// (ProgressBar1) and status label (TransferStatusDisplay). The client's composition root
// implements it over the main window. Main thread only.
#pragma once

#include <QByteArray>

namespace qo::connection {

class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;
    // Progress in units of the maximum (1000 unless a download set another); hidden or shown.
    virtual void setGauge(int progress, bool visible) = 0;
    virtual void setGaugeMaximum(int maximum) = 0;
    virtual void setStatus(const QByteArray &text) = 0;
};

} // namespace qo::connection

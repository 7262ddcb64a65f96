// SPDX-License-Identifier: GPL-3.0-or-later
// The web spots' browser and Flash controls in headless tests: one line per call.
#pragma once

#include "room/web_spots.h"

#include <QByteArrayList>

namespace qo::test {

// Calls become text lines in one log, so a test compares both their order and their arguments.
// Placements of browsers and Flash controls share one rectangle format.
class RecordingWebView : public room::WebSpotView {
public:
    void placeBrowser(int n, const QRect &r) override { log.append("browser " + QByteArray::number(n) + at(r)); }
    // The encoded form is logged: a space in the path appears as %20.
    void navigate(int n, const QUrl &u) override { log.append("go " + QByteArray::number(n) + " " + u.toEncoded()); }
    void placeFlash(int n, const QRect &r) override { log.append("flash " + QByteArray::number(n) + at(r)); }
    std::optional<QString> loadFlash(int n, const QUrl &) override
    {
        // The address is left out of the line, and the result always holds the kFlashUnavailable
        // text, never nullopt.
        log.append("load flash " + QByteArray::number(n));
        return QString(room::kFlashUnavailable);
    }
    void reload(int n) override { log.append("reload " + QByteArray::number(n)); }
    void hideAll() override { log.append("hide all"); }

    // Begins with a space so it can follow the number directly: QRect(10, 20, 300, 200) for
    // browser 1 gives "browser 1 10,20 300x200".
    static QByteArray at(const QRect &r)
    {
        return " " + QByteArray::number(r.x()) + "," + QByteArray::number(r.y()) + " " + QByteArray::number(r.width())
            + "x" + QByteArray::number(r.height());
    }
    QByteArrayList log;
};

} // namespace qo::test

// SPDX-License-Identifier: GPL-3.0-or-later
// A memo-like control that server lines fill line by line (the server log). The lines are kept as
// the bytes received; the view may batch its repaint.
#pragma once

#include <QByteArray>

namespace qo::shell::ui {

class LineView {
public:
    virtual ~LineView() = default;
    virtual void clearLines() = 0;
    virtual void addLine(const QByteArray &line) = 0;
};

} // namespace qo::shell::ui

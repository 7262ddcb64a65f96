// SPDX-License-Identifier: GPL-3.0-or-later
// Up and Down released in a window's own chat line walk the typed-line history, as in the main
// window's: `recall(up, shift, ctrl, alt)` gives the line to show (wire text) or nothing, and the
// line then stands in the edit with the caret at its end. Header-only, for the windows' filters.
#pragma once

#include "common/text_codec.h"

#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <optional>

namespace qo {

template <class Recall>
void recallChatLine(QLineEdit *line, const QEvent *event, Recall &&recall)
{
    if (event->type() != QEvent::KeyRelease)
        return;
    const auto *ke = static_cast<const QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Up && ke->key() != Qt::Key_Down)
        return;
    const Qt::KeyboardModifiers mods = ke->modifiers();
    const std::optional<QByteArray> shown = recall(ke->key() == Qt::Key_Up, bool(mods & Qt::ShiftModifier),
                                                   bool(mods & Qt::ControlModifier), bool(mods & Qt::AltModifier));
    if (shown) {
        line->setText(text::fromWire(*shown));
        line->end(false);
    }
}

} // namespace qo

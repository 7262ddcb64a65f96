// SPDX-License-Identifier: GPL-3.0-or-later
// The room AV strip of the main window: one 80 x 16 picture of five 16-pixel buttons (first,
// previous, save, next, last). A press on the shown strip hands its x to my own AV, which decides
// what the button does.
#pragma once

#include <QImage>
#include <QObject>

class QLabel;

namespace qo::room {

class OwnAv;

class RoomAvStrip : public QObject {
public:
    // Takes over `label` (its picture and size); owned by it.
    RoomAvStrip(QLabel *label, OwnAv &ownAv);

    // The built-in picture of the five buttons.
    static QImage buttons();
    // The picture shown; a new one (the skin's cells drawn into it) replaces it whole.
    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // Shown and enabled together, as the room AV controls are.
    void setShown(bool on);
    bool shown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label;
    OwnAv &m_ownAv;
    QImage m_picture;
};

} // namespace qo::room

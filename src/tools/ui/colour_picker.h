// SPDX-License-Identifier: GPL-3.0-or-later
// One colour choice of the settings window: the 108 x 108 colour triangle, the 32 x 32 swatch and
// the three labels showing red, green and blue in decimal. Releasing the mouse over the triangle
// takes the pixel under the pointer.
#pragma once

#include "tools/profile_record.h"

#include <QImage>
#include <QObject>

class QLabel;
class QWidget;

namespace qo::tools::ui {

class ColourPicker : public QObject {
    Q_OBJECT
public:
    // Object names: the palette, the swatch, then the red, green and blue labels.
    ColourPicker(QWidget *parent, const char *paletteName, const char *swatchName, const char *redName,
                 const char *greenName, const char *blueName);

    QLabel *palette() const { return m_palette; }
    QLabel *swatch() const { return m_swatch; }
    QLabel *red() const { return m_labels[0]; }
    QLabel *green() const { return m_labels[1]; }
    QLabel *blue() const { return m_labels[2]; }

    void fillSwatch(Rgb8 colour);
    void setLabels(const QByteArray &red, const QByteArray &green, const QByteArray &blue);
    // The three labels' texts.
    QByteArray redText() const;
    QByteArray greenText() const;
    QByteArray blueText() const;
    // The pick at a point of the palette: swatch and labels take its pixel.
    void pickAt(QPoint at);
    const QImage &paletteImage() const { return m_image; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage m_image;
    QLabel *m_palette;
    QLabel *m_swatch;
    QLabel *m_labels[3];
};

} // namespace qo::tools::ui

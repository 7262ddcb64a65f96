// SPDX-License-Identifier: GPL-3.0-or-later
// The colour triangle, swatch and labels (see colour_picker.h).
#include "tools/ui/colour_picker.h"

#include "tools/color_palette.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace qo::tools::ui {

namespace {

// Builds the labels of one colour choice and turns a release on the palette into a pick. The
// constructor installs the picker as the palette's event filter; eventFilter passes the release
// point to pickAt, which reads the pixel from m_image and updates both swatch and labels.
// fillSwatch and setLabels each change just their own part, so code that sets a colour from
// elsewhere has to call both.
QLabel *named(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

ColourPicker::ColourPicker(QWidget *parent, const char *paletteName, const char *swatchName, const char *redName,
                           const char *greenName, const char *blueName)
    : QObject(parent), m_image(makeColorPalette()), m_palette(named(parent, paletteName)),
      m_swatch(named(parent, swatchName)),
      m_labels{named(parent, redName, QStringLiteral("0")), named(parent, greenName, QStringLiteral("0")),
               named(parent, blueName, QStringLiteral("0"))}
{
    // pickAt uses event positions unscaled as pixel coordinates, so a layout must not stretch this
    // label.
    m_palette->setFixedSize(kPaletteSide, kPaletteSide);
    m_palette->setPixmap(QPixmap::fromImage(m_image));
    m_palette->installEventFilter(this);
    m_swatch->setFixedSize(32, 32);
    fillSwatch({0, 0, 0});
}

void ColourPicker::fillSwatch(Rgb8 c)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    // The mask keeps the low eight bits of each part: 256 becomes 0 and -1 becomes 255.
    img.fill(qRgb(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF));
    m_swatch->setPixmap(QPixmap::fromImage(img));
}

void ColourPicker::setLabels(const QByteArray &red, const QByteArray &green, const QByteArray &blue)
{
    m_labels[0]->setText(QString::fromLatin1(red));
    m_labels[1]->setText(QString::fromLatin1(green));
    m_labels[2]->setText(QString::fromLatin1(blue));
}

QByteArray ColourPicker::redText() const
{
    return m_labels[0]->text().toLatin1();
}

QByteArray ColourPicker::greenText() const
{
    return m_labels[1]->text().toLatin1();
}

QByteArray ColourPicker::blueText() const
{
    return m_labels[2]->text().toLatin1();
}

void ColourPicker::pickAt(QPoint at)
{
    // Qt sends the release to the label that took the press even when the pointer has left it, so
    // the point can lie outside the image, where pixel() has no valid answer.
    if (!m_image.rect().contains(at))
        return;
    const QRgb p = m_image.pixel(at);
    fillSwatch({qRed(p), qGreen(p), qBlue(p)});
    setLabels(QByteArray::number(qRed(p)), QByteArray::number(qGreen(p)), QByteArray::number(qBlue(p)));
}

bool ColourPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_palette && event->type() == QEvent::MouseButtonRelease) {
        pickAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qo::tools::ui

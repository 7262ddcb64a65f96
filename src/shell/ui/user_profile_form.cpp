// SPDX-License-Identifier: GPL-3.0-or-later
// The profile window's controls and its prop picture.
#include "shell/ui/user_profile_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QPixmap>

namespace qo::shell::ui {

namespace {

// Minimum width in pixels of each value label, so empty fields still hold their column open.
constexpr int kValueWidth = 220;

} // namespace

UserProfileForm::UserProfileForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("UserProfileForm"));
    setWindowTitle(QStringLiteral("User Profile"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("ProfilePropImage"));
    m_pictureLabel->setFixedSize(kPictureSide, kPictureSide);
    m_picture = QImage(kPictureSide, kPictureSide, QImage::Format_ARGB32);
    m_picture.fill(QColor(0, 0, 0));
    // The label and the image must both exist by now, since this call copies the one into the
    // other.
    paintPicture();
    // The picture spans rows 0 to 8 of column 0: eight value rows and the chat colour row.
    grid->addWidget(m_pictureLabel, 0, 0, 9, 1, Qt::AlignTop);

    auto value = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setMinimumWidth(kValueWidth);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    // One caption per row; the "about" lines share the caption of the first.
    int row = 0;
    // `row` is captured by reference, so each call moves the layout one row down. The field must
    // already have its object name, because the caption's is built from it: "ProfileName" gives
    // "ProfileNameCaption".
    auto captioned = [this, grid, &row](const char *caption, QLabel *field) {
        if (caption) {
            auto *c = new QLabel(QString::fromLatin1(caption), this);
            c->setObjectName(field->objectName() + QStringLiteral("Caption"));
            c->setBuddy(field);
            grid->addWidget(c, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->addWidget(field, row++, 2);
    };
    captioned("Name:", m_name = value(QStringLiteral("ProfileName")));
    captioned("Email:", m_email = value(QStringLiteral("ProfileEmail")));
    for (int i = 0; i < 5; ++i) {
        m_about[std::size_t(i)] = value(QStringLiteral("ProfileAbout%1").arg(i + 1));
        captioned(i == 0 ? "About:" : nullptr, m_about[std::size_t(i)]);
    }
    captioned("www:", m_url = value(QStringLiteral("ProfileURL")));

    m_chatColour = new QLabel(QStringLiteral(" Chat "), this);
    m_chatColour->setObjectName(QStringLiteral("LogChatColor"));
    grid->addWidget(m_chatColour, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_addToFriends = new QToolButton(this);
    m_addToFriends->setObjectName(QStringLiteral("AddToFriends"));
    m_addToFriends->setText(QStringLiteral("+"));
    m_addToFriends->setToolTip(QStringLiteral("Add To Friends"));
    grid->addWidget(m_addToFriends, row++, 2, Qt::AlignLeft | Qt::AlignVCenter);
    // `row` is 9 here, an empty row that takes the spare height and keeps the rows above together.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

QLabel *UserProfileForm::aboutLabel(int n) const
{
    // `n` counts from 1 while the array counts from 0: 5 gives m_about[4], and 0 or 6 gives
    // nullptr.
    return n >= 1 && n <= 5 ? m_about[std::size_t(n - 1)] : nullptr;
}

void UserProfileForm::showPropStandby()
{
    m_picture.fill(QColor(0, 0, 0));
    {
        // The inner block ends the painter before paintPicture() reads the image.
        QPainter p(&m_picture);
        p.setPen(Qt::white);
        // Top alignment makes (20, 20) the corner of the text box; drawing at a point would put
        // the baseline there.
        p.drawText(QRect(20, 20, kPictureSide - 20, kPictureSide - 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Standby DLing Prop"));
    }
    paintPicture();
}

void UserProfileForm::showPropPicture(const QImage &picture)
{
    m_picture = picture.convertToFormat(QImage::Format_ARGB32);
    paintPicture();
}

void UserProfileForm::paintPicture()
{
    // RGB32 drops the alpha for display only, so a pixel of alpha 0 and colour (10, 20, 30) shows
    // as that colour, while propPicture() still returns the alpha.
    m_pictureLabel->setPixmap(QPixmap::fromImage(m_picture.convertToFormat(QImage::Format_RGB32)));
}

void UserProfileForm::setChatColour(const QColor &colour)
{
    // Kept apart from the palette so that profileColour() can tell "no colour yet" from a colour
    // that was set.
    m_colour = colour;
    QPalette p = m_chatColour->palette();
    p.setColor(QPalette::WindowText, colour);
    m_chatColour->setPalette(p);
}

QColor UserProfileForm::chatColour() const
{
    // Until setChatColour() runs, this is the label's default text colour.
    return m_chatColour->palette().color(QPalette::WindowText);
}

} // namespace qo::shell::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The profile window: another user's profile as the server sends it. Beside the 224 x 224 picture
// of the user's profile prop stand the captioned value labels (name, e-mail, the five "about"
// lines, the web address) and the " Chat " label in the user's chat colour. The object names stay
// for the list tags' targets, the caption file and scripts.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QToolButton;

namespace qo::shell::ui {

class UserProfileForm : public QWidget {
    Q_OBJECT
public:
    explicit UserProfileForm(QWidget *parent = nullptr);

    static constexpr int kPictureSide = 224;

    // The picture cleared to opaque black with "Standby DLing Prop" at (20, 20): a profile is
    // shown and its prop is still on its way.
    void showPropStandby();
    // A prop's 224 x 224 preview; transparent pixels already carry the preview's own colour. The
    // window shows its colours opaque, as the picture's alpha is kept but not blended.
    void showPropPicture(const QImage &picture);
    QImage propPicture() const { return m_picture; }
    // The " Chat " label's text colour.
    void setChatColour(const QColor &colour);
    QColor chatColour() const;

    QLabel *pictureLabel() const { return m_pictureLabel; } // ProfilePropImage
    QLabel *chatColourLabel() const { return m_chatColour; } // LogChatColor
    QLabel *nameLabel() const { return m_name; }             // ProfileName
    QLabel *emailLabel() const { return m_email; }           // ProfileEmail
    QLabel *urlLabel() const { return m_url; }               // ProfileURL
    QLabel *aboutLabel(int n) const;                         // ProfileAbout1..5; nullptr otherwise
    QToolButton *addToFriendsButton() const { return m_addToFriends; } // AddToFriends

    // ProfileUserName: whose profile is shown; ProfileColorR/G/B: that user's chat colour, unset
    // until a colour line came.
    void setProfileUserName(const QByteArray &name) { m_userName = name; }
    const QByteArray &profileUserName() const { return m_userName; }
    std::optional<QColor> profileColour() const { return m_colour; }

private:
    void paintPicture();

    QImage m_picture;
    QLabel *m_pictureLabel, *m_chatColour, *m_name, *m_email, *m_url;
    std::array<QLabel *, 5> m_about{};
    QToolButton *m_addToFriends = nullptr;
    QByteArray m_userName;
    std::optional<QColor> m_colour;
};

} // namespace qo::shell::ui

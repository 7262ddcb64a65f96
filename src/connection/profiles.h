// SPDX-License-Identifier: GPL-3.0-or-later
// What the profile tags ask of the profile windows: my own profile record, which "[MY PROFILE]"
// sends, and the profile window that shows another user's profile. The client's composition root
// implements it over the windows. Main thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace qo::connection {

// The fields of my profile ("profile.dat") that "[MY PROFILE]" sends.
struct MyProfile {
    QByteArray propId, name, email, url;
    std::array<QByteArray, 5> about;
    QByteArray colour; // "r,g,b" in decimal
    bool flag = false; // this client stores 0, so sends "N"
    int number = 0;
};

// The texts of another user's profile, in the order "[USRPROFILE]" carries them.
struct ProfileTexts {
    QByteArray name, email, url;
    std::array<QByteArray, 5> about;
};

class Profiles {
public:
    virtual ~Profiles() = default;
    // My profile record; nothing when there is none (the blank profile is sent then).
    virtual std::optional<MyProfile> myProfile() = 0;
    // The profile window for `name`: captioned "Profile for: " + name, shown, its prop picture
    // cleared with "Standby DLing Prop" at (20, 20) until the prop arrives.
    virtual void showProfileOf(const QByteArray &name) = 0;
    virtual void setProfileTexts(const ProfileTexts &texts) = 0;
    // The prop record in `prpPath` painted into the window's 224 x 224 prop picture.
    virtual void showProfileProp(const QString &prpPath) = 0;
    // The window's text colour, "r,g,b" in decimal.
    virtual void setProfileTextColour(const QByteArray &colour) = 0;
};

} // namespace qo::connection

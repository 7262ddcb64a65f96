// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's profile panel over "profile.dat": the edits, the colour choice, the
// 224 x 224 preview of the profile prop and the buttons "use my prop" (SpeedButton2) and "SAVE"
// (SpeedButton3). The record in memory changes only on Save and on "use my prop".
#pragma once

#include "common/settings_store.h"
#include "tools/profile_record.h"
#include "tools/settings_panels_host.h"

#include <QImage>
#include <QObject>

#include <array>

class QLabel;
class QLineEdit;
class QWidget;

namespace qo::tools::ui {

class ColourPicker;

class ProfilePanel : public QObject {
    Q_OBJECT
public:
    // Builds the controls on `panel` and creates or reads "profile.dat" in the current folder.
    ProfilePanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host);

    const ProfileRecord &record() const { return m_record; }
    void save();           // SpeedButton3Click
    void useMyProp();      // SpeedButton2Click
    void showProfileProp(); // ShowProfileProp
    const QImage &preview() const { return m_preview; }

private:
    void load();
    void fillEdits();

    SettingsStore &m_store;
    SettingsPanelsHost &m_host;
    ProfileRecord m_record;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_url = nullptr;
    std::array<QLineEdit *, 5> m_about{};
    ColourPicker *m_colour = nullptr;
    QLabel *m_previewLabel = nullptr;
    QImage m_preview;
};

} // namespace qo::tools::ui

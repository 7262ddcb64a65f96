// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's directory half, bound to its model: the found list and its colours, the
// find edit and check boxes, the sorting titles, the picture and description, and the stored
// directory controls kept as the live settings.
#pragma once

#include "common/settings_store.h"
#include "tools/directory_model.h"

#include <QObject>

#include <array>

namespace qo::shell::ui {
class ConnectForm;
}

namespace qo::tools::ui {

class DirectoryBinding final : public QObject, public DirectoryWindow {
public:
    // Owned by the form; `model` is set by bind() before the first action.
    DirectoryBinding(shell::ui::ConnectForm &form, SettingsStore &settings);
    void bind(DirectoryModel &model);

    void setLoading(bool loading) override;
    void showFound() override;
    void showServerFields(const QByteArray &chatName, const QByteArray &server, const QByteArray &port,
                          const QByteArray &mediaPort) override;
    void showPicture(const QImage &picture) override;
    void showDescription(const QString &text) override;
    void addDescriptionLine(const QString &line) override;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void runFilter(bool allNames);
    void showSetting(Setting setting);

    shell::ui::ConnectForm &m_form;
    SettingsStore &m_settings;
    DirectoryModel *m_model = nullptr;
    QObject *m_find = nullptr;
    std::array<QObject *, 3> m_sortLabels{};
};

} // namespace qo::tools::ui

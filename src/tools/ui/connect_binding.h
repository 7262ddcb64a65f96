// SPDX-License-Identifier: GPL-3.0-or-later
// Binds the connect window's controls to the connect model: the connection edits, Connect and
// Sign Off, and the favourites grid with New, Save and Delete (added when the window lacks them).
// The window stays thin: every action reads the edits into the model, runs it, and shows the
// result.
#pragma once

#include "tools/connect_model.h"

#include <QObject>

#include <functional>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace qo::tools::ui {

class ConnectBinding : public QObject {
    Q_OBJECT
public:
    ConnectBinding(QWidget *form, ConnectModel &model);

    void connectClicked();
    void signOffClicked();
    void reloadFavourites();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const char *name) const;
    void readFields();
    void showFields();
    // showFields for a password the secret store hands over later, while this binding lives.
    std::function<void()> showFieldsLater();
    int selectedRecord() const;

    QWidget *m_form;
    ConnectModel &m_model;
    QCheckBox *m_trusted = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace qo::tools::ui

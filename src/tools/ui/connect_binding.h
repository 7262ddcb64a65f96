// SPDX-License-Identifier: GPL-3.0-or-later
// Binds the connect window's controls to the connect model: the connection edits, Connect and
// Sign Off, and the favourites grid with New, Save and Delete. The window stays thin: every action
// reads the edits into the model, runs it, and shows the result.
#pragma once

#include "tools/connect_model.h"

#include <QObject>

#include <functional>

namespace qo::shell::ui {
class ConnectForm;
}

namespace qo::tools::ui {

class ConnectBinding : public QObject {
    Q_OBJECT
public:
    ConnectBinding(shell::ui::ConnectForm &form, ConnectModel &model);

    // Connect, then the window hides.
    void connectClicked();
    void signOffClicked();
    void reloadFavourites();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readFields();
    void showFields();
    // showFields for a password the secret store hands over later, while this binding lives.
    std::function<void()> showFieldsLater();
    int selectedRecord() const;

    shell::ui::ConnectForm &m_form;
    ConnectModel &m_model;
};

} // namespace qo::tools::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor window (890 × 429): its controls under their object names, bound both ways to
// the model, the arrow buttons, and the actions handed to the model or the host.
#pragma once

#include "shell/ui/tool_form_shells.h"
#include "tools/room_editor_model.h"

#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;
class QToolButton;

namespace qo::tools {
class RoomEditorActions;
class RoomEditorHost;
} // namespace qo::tools

namespace qo::tools::ui {

class RoomEditorForm : public shell::ui::RoomEditorForm {
    Q_OBJECT
public:
    RoomEditorForm(RoomEditorModel &model, RoomEditorActions &actions, RoomEditorHost &host,
                   QWidget *parent = nullptr);

    RoomEditorModel &model() { return m_model; }
    QLineEdit *edit(const char *name) const { return m_edits.value(name); }
    QToolButton *button(const char *name) const { return m_buttons.value(name); }

    // SRTestRoomSpeedButtonClick: fold, then the host tries the record in the room view.
    void testRoom();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(QGridLayout *grid, int row, int col, const char *caption, const char *name);
    QCheckBox *addCheck(QGridLayout *grid, int row, int col, const char *caption, const char *name);
    QLabel *addNumber(QGridLayout *grid, int row, int col, EditorList list, const char *dec, const char *inc);
    QToolButton *addButton(QGridLayout *grid, int row, int col, const char *caption, const char *name,
                           const char *hint = nullptr);
    void buildRoomPanel();
    void buildSpotPanel();
    void buildListsPanel();
    void buildActions();
    void refresh();

    void addPickers(QGridLayout *row);
    void ask(const char *button, const char *question, std::function<void()> action);

    RoomEditorModel &m_model;
    RoomEditorActions &m_actions;
    RoomEditorHost &m_host;
    QHash<QByteArray, QLineEdit *> m_edits;
    QHash<QByteArray, QCheckBox *> m_checks;
    QHash<QByteArray, QLabel *> m_numbers;
    QHash<QByteArray, QToolButton *> m_buttons;
    QVBoxLayout *m_left = nullptr, *m_middle = nullptr, *m_right = nullptr;
    QComboBox *m_kinds = nullptr;
    QComboBox *m_roomKinds = nullptr;
    QTableWidget *m_grid = nullptr;
    QGridLayout *m_avGrid = nullptr;
    QLineEdit *m_chatLine = nullptr;
    bool m_refreshing = false;
};

} // namespace qo::tools::ui

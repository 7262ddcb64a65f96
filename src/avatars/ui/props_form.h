// SPDX-License-Identifier: GPL-3.0-or-later
// The props window `PropsForm`: the prop matrix with its full-size view, paging buttons, scroll
// bar and 36 bookmarks, the second set's strip, the preview AV tiles, the set list and the buttons
// of the operations. It shows avatars::PropMatrix and hands every button to avatars::PropsActions.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QScrollBar;
class QTableWidget;
class QToolButton;

namespace qo::avatars {
class PropMatrix;
class PropsActions;
class PreviewAv;
} // namespace qo::avatars

namespace qo::avatars::ui {

class ImageView;

class PropsForm : public QWidget {
    Q_OBJECT
public:
    PropsForm(PropMatrix &sets, PreviewAv &preview, PropsActions &actions);
    ~PropsForm() override;

    // Everything shown again from the model.
    void refresh();
    // The set list (one row per "*.vps" of the program's folder, then one empty row).
    QTableWidget *setList() const { return m_vpsGrid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *button(const char *name, const QString &caption, const QString &hint, QRect at);
    // An icon button `name` and its caption label `name` + "Label", both running `run`.
    void iconWithCaption(const char *name, const char *caption, const char *hint, QPoint at, std::function<void()> run);
    void buildMatrix();
    void buildStrip();
    void buildSide();
    void fillSetList();
    QString selectedSetRow() const;

    PropMatrix &m_sets;
    PreviewAv &m_preview;
    PropsActions &m_actions;
    ImageView *m_matrix = nullptr;
    ImageView *m_viewer = nullptr;
    QScrollBar *m_bar = nullptr;
    QScrollBar *m_bar2 = nullptr;
    std::array<ImageView *, 12> m_strip{};
    QTableWidget *m_vpsGrid = nullptr;
    QLineEdit *m_setName = nullptr;
    QLineEdit *m_set2Name = nullptr;
    QCheckBox *m_previewMode = nullptr;
    QWidget *m_stripPanel = nullptr;
    bool m_syncing = false;
};

} // namespace qo::avatars::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The AV importer window `AVImporterForm`: the 672 x 672 view `Dst` with its cyan scroll bars,
// the clip `ImporterNormalSizeImage32` with its pink ones, the adjustment and background sliders,
// the filter group, the buttons and the chat line. Every control changes avatars::AvImporter; the
// sliders act on changes from code as on a user's.
#pragma once

#include "avatars/av_importer.h"

#include <QWidget>
#include <map>

class QAbstractSlider;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace qo::avatars {
class ImporterHost;
}

namespace qo::avatars::ui {

class ImporterView;

class AVImporterForm : public QWidget {
    Q_OBJECT
public:
    explicit AVImporterForm(ImporterHost &host);
    ~AVImporterForm() override;

    AvImporter &importer() { return m_importer; }
    // The tick's render: the clip at the clip origin while no load runs.
    void refreshPreview();
    // Every slider and box shown again from the model (their handlers run on changes).
    void syncControls();
    // Load: the picture dialog, then the new source; a picture Qt cannot read gives the error
    // box and leaves the source as it was.
    void load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractSlider *slider(const char *name, Qt::Orientation o, int max, int value, QRect at,
                            void (AVImporterForm::*changed)(int));
    QCheckBox *box(const char *name, const QString &caption, QRect at, bool *field);
    void scaleChanged(int v);
    void viewScrolled(int);
    void clipScrolled(int);
    void adjustmentChanged(int);
    void backgroundChanged(int);
    void afterNewSource();
    void showNumbers();
    void tiles(int n);
    void edit();

    ImporterHost &m_host;
    AvImporter m_importer;
    ImporterView *m_view = nullptr;
    ImporterView *m_clip = nullptr;
    std::map<QByteArray, QAbstractSlider *> m_sliders;
    std::map<QByteArray, QLabel *> m_numbers;
    QButtonGroup *m_filters = nullptr;
    QLineEdit *m_chatLine = nullptr;
    bool m_syncing = false;
    // Caption label -> the slider it puts back and the position.
    std::map<QObject *, std::pair<QByteArray, int>> m_captionResets;
};

} // namespace qo::avatars::ui

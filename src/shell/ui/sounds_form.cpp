// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's controls.
#include "shell/ui/sounds_form.h"

#include "common/text_codec.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::shell::ui {

SoundsForm::SoundsForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SoundsForm"));
    setWindowTitle(QStringLiteral("Sounds"));
    auto *layout = new QVBoxLayout(this);
    for (const char *name : {"WavsPanel", "MidisPanel", "Mp3sPanel", "RadioPanel"}) {
        auto *panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(name));
        layout->addWidget(panel);
    }
    for (const char *name : {"SoundsList", "MidisList", "MP3sInFolderGrid", "FindMp3sGrid"}) {
        auto *grid = new QTableWidget(0, 2, this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->horizontalHeader()->hide();
        layout->addWidget(grid);
    }
    m_radio = new QTableWidget(0, 2, this);
    m_radio->setObjectName(QStringLiteral("RadioGrid"));
    m_radio->horizontalHeader()->hide();
    layout->addWidget(m_radio);
    for (const char *name : {"ListMp3s", "LoadMP3Dirs", "RadioSave"}) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(name));
        layout->addWidget(b);
    }
}

void SoundsForm::setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations)
{
    m_radio->setRowCount(static_cast<int>(stations.size()));
    int row = 0;
    for (const auto &s : stations) {
        m_radio->setItem(row, 0, new QTableWidgetItem(text::fromWire(s.first)));
        m_radio->setItem(row, 1, new QTableWidgetItem(text::fromWire(s.second)));
        ++row;
    }
}

} // namespace qo::shell::ui

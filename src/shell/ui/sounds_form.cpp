// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's panels and the MP3 folder list.
#include "shell/ui/sounds_form.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qo::shell::ui {

namespace {

constexpr int kPanelHiddenLeft = -800;

QWidget *panel(QWidget *parent, QLayout *into, const char *name)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(p);
    into->addWidget(p);
    return p;
}

QTableWidget *grid(QWidget *panel, const char *name, int columns)
{
    auto *g = new QTableWidget(0, columns, panel);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    panel->layout()->addWidget(g);
    return g;
}

QToolButton *button(QWidget *panel, const char *name, const char *caption)
{
    auto *b = new QToolButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    panel->layout()->addWidget(b);
    return b;
}

} // namespace

SoundsForm::SoundsForm(QTableWidget &dirsGrid, QWidget *parent) : QWidget(parent, Qt::Tool), m_dirs(dirsGrid)
{
    setObjectName(QStringLiteral("SoundsForm"));
    setWindowTitle(QStringLiteral("Sounds"));
    auto *layout = new QVBoxLayout(this);
    m_wavs = panel(this, layout, "WavsPanel");
    m_midis = panel(this, layout, "MidisPanel");
    m_mp3s = panel(this, layout, "Mp3sPanel");
    m_radio = panel(this, layout, "RadioPanel");

    m_soundsList = grid(m_wavs, "SoundsList", 2);
    m_midisList = grid(m_midis, "MidisList", 2);
    m_mp3Grid = grid(m_mp3s, "MP3sInFolderGrid", 3);
    m_findGrid = grid(m_mp3s, "FindMp3sGrid", 1);
    m_listMp3s = button(m_mp3s, "ListMp3s", "List MP3s");
    m_loadDirs = button(m_mp3s, "LoadMP3Dirs", "Load Dirs");
    m_addDir = button(m_mp3s, "AddMp3Dir", "Add Dir");
    m_findSubDirs = button(m_mp3s, "FindSubDirs", "Find Sub Dirs");
    for (const char *name : {"MP3Label6", "NumberOfFoundMp3s", "MP3Label7", "NumberOfMP3sLabel", "MP3Label8",
                             "NumberOfDirsLabel"}) {
        auto *l = new QLabel(m_mp3s);
        l->setObjectName(QString::fromLatin1(name));
        m_mp3s->layout()->addWidget(l);
        m_mp3Labels.append(l);
    }
    m_dirCount = m_mp3Labels.last();
    m_radioGrid = grid(m_radio, "RadioGrid", 2);
    m_radioSave = button(m_radio, "RadioSave", "Save");

    connect(m_loadDirs, &QToolButton::clicked, this, &SoundsForm::loadMp3Dirs);
}

QList<QWidget *> SoundsForm::mp3Buttons() const
{
    return {m_listMp3s, m_addDir, m_findSubDirs, m_loadDirs};
}

QList<QWidget *> SoundsForm::mp3Labels() const
{
    QList<QWidget *> out(m_mp3Labels.cbegin(), m_mp3Labels.cend());
    out.append(m_findGrid);
    return out;
}

void SoundsForm::showMode(Mode mode)
{
    const std::pair<Mode, QWidget *> panels[] = {
        {Mode::Wavs, m_wavs}, {Mode::Midis, m_midis}, {Mode::Mp3s, m_mp3s}, {Mode::Radio, m_radio}};
    for (const auto &[m, p] : panels) {
        p->setVisible(m == mode);
        p->move(m == mode ? 0 : kPanelHiddenLeft, p->y());
    }
    if (mode == Mode::Mp3s)
        setWindowTitle(QStringLiteral("MP3s List"));
    else if (mode == Mode::Radio)
        setWindowTitle(QStringLiteral("Web Radio Stations"));
    show();
    raise();
}

void SoundsForm::setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations)
{
    m_radioGrid->setRowCount(static_cast<int>(stations.size()));
    int row = 0;
    for (const auto &s : stations) {
        m_radioGrid->setItem(row, 0, new QTableWidgetItem(text::fromWire(s.first)));
        m_radioGrid->setItem(row, 1, new QTableWidgetItem(text::fromWire(s.second)));
        ++row;
    }
}

void SoundsForm::loadMp3Dirs()
{
    const QString path = QString::fromLatin1(names::kMp3DirsFile);
    if (!QFileInfo(path).isFile())
        return;
    QList<QByteArray> lines;
    if (!files::readLines(path, &lines))
        return;
    QList<QByteArray> folders;
    for (const QByteArray &line : lines) {
        QByteArray folder = line.trimmed();
        if (folder.endsWith('\\') || (folder.endsWith('/') && folder.size() > 1))
            folder.chop(1);
        if (!folder.isEmpty())
            folders.append(folder);
    }
    std::sort(folders.begin(), folders.end()); // byte order, as the grid's passes sort them
    m_dirs.setRowCount(static_cast<int>(folders.size()));
    for (int row = 0; row < folders.size(); ++row)
        m_dirs.setItem(row, 0, new QTableWidgetItem(text::fromWire(folders[row])));
    m_dirCount->setText(QString::number(folders.size()));
}

} // namespace qo::shell::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's panels, the MP3 folder list and the radio presets file.
#include "shell/ui/sounds_form.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qo::shell::ui {

namespace {

// Builds the sounds window from small helpers that create a named control and add it to its
// panel's layout, so the order of the calls is the order on screen. The buttons are found again by
// those object names. showMode brings one of the four panels forward. The radio grid is filled by
// setRadioStations and written back by radioSave, while loadMp3Dirs reads a folder file into a
// grid that belongs to the caller.
constexpr int kPanelHiddenLeft = -800;

// The layout made here is what addButton, edit and setUpGrid fetch through panel->layout(); a
// panel without one would make them call through a null pointer.
QWidget *panel(QWidget *parent, QLayout *into, const char *name)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(p);
    into->addWidget(p);
    return p;
}

// Shared by the item grids and the model views: cells can't be edited in place, and a click
// selects one whole row.
template <typename Grid> void setUpGrid(Grid *g, QWidget *panel, const char *name)
{
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    panel->layout()->addWidget(g);
}

// A list grid whose columns after the first are hidden (width 0).
QTableWidget *grid(QWidget *panel, const char *name, int columns, int shownColumns = 1)
{
    auto *g = new QTableWidget(0, columns, panel);
    setUpGrid(g, panel, name);
    // With two columns and the default shownColumns of 1, column 1 is hidden but still holds its
    // data; RadioGrid passes 2 and hides none.
    for (int c = shownColumns; c < columns; ++c)
        g->setColumnHidden(c, true);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The view starts without a model and so stays empty until one is set through its accessor.
QTableView *view(QWidget *panel, const char *name)
{
    auto *v = new QTableView(panel);
    setUpGrid(v, panel, name);
    return v;
}

QToolButton *addButton(QWidget *panel, const char *name, const char *caption)
{
    auto *b = new QToolButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    panel->layout()->addWidget(b);
    return b;
}

QLineEdit *edit(QWidget *panel, const char *name, const QString &text = {})
{
    auto *e = new QLineEdit(text, panel);
    e->setObjectName(QString::fromLatin1(name));
    panel->layout()->addWidget(e);
    return e;
}

} // namespace

// Only a reference to dirsGrid is kept, so the grid must outlive this window. The panels have to
// exist before the controls that are placed in them.
SoundsForm::SoundsForm(QTableWidget &dirsGrid, QWidget *parent) : QWidget(parent, Qt::Tool), m_dirs(dirsGrid)
{
    setObjectName(QStringLiteral("SoundsForm"));
    setWindowTitle(QStringLiteral("Sounds"));
    auto *layout = new QVBoxLayout(this);
    auto *switches = new QWidget(this);
    switches->setObjectName(QStringLiteral("SoundsSwitchPanel"));
    // Set before the first addButton, which adds to the panel's existing layout; a horizontal one
    // puts the four switches side by side.
    switches->setLayout(new QHBoxLayout);
    layout->addWidget(switches);
    addButton(switches, "WavsButton", "WAVs");
    addButton(switches, "MidisButton", "MIDIs");
    addButton(switches, "Mp3sButton", "MP3s");
    addButton(switches, "RadioButton", "RADIO");
    m_wavs = panel(this, layout, "WavsPanel");
    m_midis = panel(this, layout, "MidisPanel");
    m_mp3s = panel(this, layout, "Mp3sPanel");
    m_radio = panel(this, layout, "RadioPanel");

    addButton(m_wavs, "SoundsSpeedButton", "Sound Effects");
    m_soundsFind = edit(m_wavs, "SoundsListFind", QStringLiteral("*"));
    m_soundsList = grid(m_wavs, "SoundsList", 2);
    m_soundsSearch = grid(m_wavs, "SoundsSearchList", 2);
    addButton(m_midis, "RequestMidis", "MIDIs");
    m_midisFind = edit(m_midis, "MidisListFind", QStringLiteral("*"));
    m_midisList = grid(m_midis, "MidisList", 2);
    m_midisSearch = grid(m_midis, "MidisSearchList", 2);

    m_findMp3 = edit(m_mp3s, "FindMP3");
    addButton(m_mp3s, "FindMp3sButton", "Find");
    addButton(m_mp3s, "MP3sSpeedButton", "Found / All");
    m_mp3Grid = view(m_mp3s, "MP3sInFolderGrid");
    m_findGrid = view(m_mp3s, "FindMp3sGrid");
    m_listMp3s = addButton(m_mp3s, "ListMp3s", "List MP3s");
    m_loadDirs = addButton(m_mp3s, "LoadMP3Dirs", "Load Dirs");
    m_addDir = addButton(m_mp3s, "AddMp3Dir", "Add Dir");
    m_findSubDirs = addButton(m_mp3s, "FindSubDirs", "Find Subs");
    const std::pair<const char *, const char *> labels[] = {
        {"MP3Label6", "Found:"}, {"NumberOfFoundMp3s", ""}, {"MP3Label7", "Mp3s:"},
        {"NumberOfMP3sLabel", ""}, {"MP3Label8", "Dirs:"}, {"NumberOfDirsLabel", ""}};
    for (const auto &[name, text] : labels) {
        auto *l = new QLabel(QString::fromLatin1(text), m_mp3s);
        l->setObjectName(QString::fromLatin1(name));
        m_mp3s->layout()->addWidget(l);
        m_mp3Labels.append(l);
    }
    // The counts are picked by position in the table above: captions sit at 0, 2 and 4, their
    // numbers at 1, 3 and 5. Reordering or inserting rows there means changing these indexes.
    m_foundCount = m_mp3Labels[1];
    m_mp3Count = m_mp3Labels[3];
    m_dirCount = m_mp3Labels[5];

    auto *title = new QLabel(QStringLiteral("Qo Radio"), m_radio);
    m_radio->layout()->addWidget(title);
    m_radio->layout()->addWidget(new QLabel(QStringLiteral("Presets"), m_radio));
    m_radioGrid = grid(m_radio, "RadioGrid", 2, 2);
    m_radioName = edit(m_radio, "RadioEditName");
    m_radioName->setPlaceholderText(QStringLiteral("Name"));
    m_radioAddress = edit(m_radio, "RadioEditAddress");
    m_radioAddress->setPlaceholderText(QStringLiteral("Address"));
    addButton(m_radio, "RadioToEdit", "To Edit");
    addButton(m_radio, "RadioFromEdit", "From Edit");
    addButton(m_radio, "RadioAdd", "Add");
    addButton(m_radio, "RadioDelete", "Delete");
    m_radioSave = addButton(m_radio, "RadioSave", "Save");

    connect(m_loadDirs, &QToolButton::clicked, this, &SoundsForm::loadMp3Dirs);
}

// findChild searches the whole tree below the window, so buttons inside the panels are found too.
// The name must match the one given to addButton exactly, case included.
QToolButton *SoundsForm::button(const char *name) const
{
    return findChild<QToolButton *>(QString::fromLatin1(name));
}

QList<QWidget *> SoundsForm::mp3Buttons() const
{
    return {m_listMp3s, m_addDir, m_findSubDirs, m_loadDirs};
}

QList<QWidget *> SoundsForm::mp3Labels() const
{
    QList<QWidget *> out(m_mp3Labels.cbegin(), m_mp3Labels.cend());
    // The grid of found files is coloured along with the six labels.
    out.append(m_findGrid);
    return out;
}

void SoundsForm::showMode(Mode mode)
{
    const std::pair<Mode, QWidget *> panels[] = {
        {Mode::Wavs, m_wavs}, {Mode::Midis, m_midis}, {Mode::Mp3s, m_mp3s}, {Mode::Radio, m_radio}};
    // Every panel is set on each call, so the result doesn't depend on which one was showing
    // before.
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

// Replaces the whole list: setRowCount drops surplus rows, and setItem hands each new item to the
// grid, which deletes the one it replaces. An empty list leaves no rows.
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

bool SoundsForm::radioSave(QString *error)
{
    QList<QByteArray> lines;
    for (int r = 0; r < m_radioGrid->rowCount(); ++r) {
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem *item = m_radioGrid->item(r, c);
            lines << (item ? text::toWire(item->text()) : QByteArray());
        }
    }
    return files::writeLines(QString::fromLatin1(names::kRadioListFile), lines, files::Access::Normal, error);
}

void SoundsForm::loadMp3Dirs()
{
    const QString path = QString::fromLatin1(names::kMp3DirsFile);
    if (!QFileInfo(path).isFile())
        return;
    QList<QByteArray> lines;
    // A failed read returns before the grid is touched, so the old folders and their count stay.
    if (!files::readLines(path, &lines))
        return;
    QList<QByteArray> folders;
    for (const QByteArray &line : lines) {
        QByteArray folder = line.trimmed();
        // "C:\Music\" becomes "C:\Music". A lone "/" is kept because of the size check, while a
        // lone "\" is cut to nothing and dropped by the test below. Trimming comes first, as a
        // trailing blank would hide the separator.
        if (folder.endsWith('\\') || (folder.endsWith('/') && folder.size() > 1))
            folder.chop(1);
        if (!folder.isEmpty())
            folders.append(folder);
    }
    std::sort(folders.begin(), folders.end()); // byte order, as the grid's passes sort them
    // Sized from the filtered list, not from the file's lines, so blank lines leave no empty rows;
    // a file with no folders clears the grid and shows 0.
    m_dirs.setRowCount(static_cast<int>(folders.size()));
    for (int row = 0; row < folders.size(); ++row)
        m_dirs.setItem(row, 0, new QTableWidgetItem(text::fromWire(folders[row])));
    m_dirCount->setText(QString::number(folders.size()));
}

} // namespace qo::shell::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The speech panel (see tts_panel.h).
#include "tools/ui/tts_panel.h"

#include "common/file_names.h"
#include "common/text_codec.h"
#include "platform/speech_queue.h"
#include "tools/setup_list_files.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

QString aliasesPath()
{
    return QString::fromLatin1(names::kTtsAliasesFile);
}

} // namespace

// Not a widget itself: it adds its controls to the given panel and, as the panel's child, is
// destroyed with it. The store and host are kept by reference and must outlive it.
TtsPanel::TtsPanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host)
    : QObject(panel), m_store(store), m_host(host)
{
    // A widget can have only one layout, so an existing grid is reused and the new controls go
    // below its rows.
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        grid = new QGridLayout(panel);
    int row = grid->rowCount();
    m_voices = new QComboBox(panel);
    m_voices->setObjectName(QStringLiteral("TTSVoiceComboBox"));
    // Both labels show the stored numbers until firstOpening() replaces them with the engine's
    // own.
    m_speedLabel = new QLabel(QString::number(store.number(Setting::VoiceSpeed)), panel);
    m_speedLabel->setObjectName(QStringLiteral("VoiceSpeedLabel"));
    m_volumeLabel = new QLabel(QString::number(store.number(Setting::VoiceVolume)), panel);
    m_volumeLabel->setObjectName(QStringLiteral("VoiceVolumeLabel"));
    grid->addWidget(m_voices, row, 0);
    grid->addWidget(m_speedLabel, row, 1);
    grid->addWidget(m_volumeLabel, row++, 2);
    m_grid = new QTableWidget(1, 2, panel);
    m_grid->setObjectName(QStringLiteral("TTSAliasesGrid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_grid, row++, 0, 1, 3);
    const struct {
        const char *name, *caption;
        void (TtsPanel::*action)();
    } buttons[] = {{"TTSAdd", "Add", &TtsPanel::addAlias},
                   {"TTSLeft", "<", &TtsPanel::takeRow},
                   {"TTSRight", ">", &TtsPanel::putRow},
                   {"TTSDel", "Del", &TtsPanel::deleteAlias}};
    auto *bar = new QHBoxLayout;
    for (const auto &b : buttons) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.action);
    }
    auto *mute = new QToolButton(panel);
    mute->setObjectName(QStringLiteral("SpeedButton4"));
    mute->setText(QStringLiteral("Mute"));
    bar->addWidget(mute);
    // Only fills the alias setting with "mute"; a row of the grid gets it when addAlias() or
    // putRow() runs next.
    connect(mute, &QToolButton::clicked, this, [this] { m_store.setText(Setting::TTSAlias, "mute"); });
    auto *save = new QToolButton(panel);
    save->setObjectName(QStringLiteral("TTSSave"));
    save->setText(QStringLiteral("Save"));
    bar->addWidget(save);
    connect(save, &QToolButton::clicked, this, [this] {
        QString error;
        if (!saveAliases(&error))
            m_host.chat().addChatLine(text::toWire(error));
    });
    grid->addLayout(bar, row, 0, 1, 3);
    // activated fires for the user's choice but not for setCurrentIndex, which is why
    // firstOpening() calls setVoice(0) itself.
    connect(m_voices, &QComboBox::activated, this, [this](int index) { m_host.voice().setVoice(index); });
}

// Here the engine decides, not the store: its current volume and rate overwrite the stored
// numbers, and then the labels, the voice list and the aliases are filled.
void TtsPanel::firstOpening()
{
    platform::SpeechEngine &voice = m_host.voice();
    m_store.setNumber(Setting::VoiceVolume, voice.volume());
    m_store.setNumber(Setting::VoiceSpeed, voice.rate());
    m_volumeLabel->setText(QString::number(m_store.number(Setting::VoiceVolume)));
    m_speedLabel->setText(QString::number(m_store.number(Setting::VoiceSpeed)));
    m_voices->clear();
    m_voices->addItems(voice.voices());
    // With no voices installed the box stays empty and no voice is set.
    if (m_voices->count() > 0) {
        m_voices->setCurrentIndex(0);
        voice.setVoice(0);
    }
    // When the read yields no list, the grid stays as it is.
    if (const std::optional<QList<NamePair>> aliases = readAliasesFile(aliasesPath())) {
        // At least one row is kept even for an empty list, since deleteAlias() relies on row 0
        // being there: 0 pairs give 1 row, 3 pairs give 3.
        m_grid->setRowCount(std::max<int>(1, int(aliases->size())));
        for (int r = 0; r < aliases->size(); ++r)
            setRow(r, aliases->at(r).first, aliases->at(r).second);
    }
}

// Ends the current utterance first, then applies the position to the engine and its label. The
// position is not written to the store here.
void TtsPanel::sliderMoved(Setting slider, int position)
{
    platform::SpeechEngine &voice = m_host.voice();
    voice.stopCurrent();
    if (slider == Setting::VoiceVolume) {
        m_volumeLabel->setText(QString::number(position));
        voice.setVolume(position);
    } else if (slider == Setting::VoiceSpeed) {
        m_speedLabel->setText(QString::number(position));
        voice.setRate(position);
    }
}

// Reads the wire bytes setRow() stored under Qt::UserRole, not the displayed text, so comparing
// and saving do not depend on a conversion to text and back. A cell without an item reads as
// empty.
QByteArray TtsPanel::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    return i ? i->data(Qt::UserRole).toByteArray() : QByteArray();
}

void TtsPanel::setRow(int row, const QByteArray &name, const QByteArray &alias)
{
    const QByteArray cells[] = {name, alias};
    for (int c = 0; c < 2; ++c) {
        auto *i = new QTableWidgetItem(text::fromWire(cells[c]));
        i->setData(Qt::UserRole, cells[c]);
        // The grid takes ownership of the item and deletes the one it replaces.
        m_grid->setItem(row, c, i);
    }
}

// Compares exact bytes, so case counts, and the first matching row wins when a name is listed
// twice. With a row "Bob" / "Rob", "Bob" gives "Rob" while "bob" comes back unchanged. A matching
// row with an empty alias gives an empty result.
QByteArray TtsPanel::spokenName(const QByteArray &name) const
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, 0) == name)
            return cell(r, 1);
    }
    return name;
}

// Writes the rows in grid order, empty ones included, and passes on the writer's result; the Save
// button shows the error text in the chat.
bool TtsPanel::saveAliases(QString *error) const
{
    QList<NamePair> rows;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        rows.append({cell(r, 0), cell(r, 1)});
    return writeAliasesFile(aliasesPath(), rows, error);
}

void TtsPanel::addAlias()
{
    // The old row count is the index of the new last row: with 3 rows, the new one is row 3. A
    // name already listed is not looked for, and spokenName() would still use the earlier row.
    const int row = m_grid->rowCount();
    m_grid->setRowCount(row + 1);
    setRow(row, m_store.text(Setting::TTSName), m_store.text(Setting::TTSAlias));
}

// Copies the current row into the two settings, from where putRow() can write them back after a
// change. The current row is -1 when there is none, and then nothing happens.
void TtsPanel::takeRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    m_store.setText(Setting::TTSName, cell(row, 0));
    m_store.setText(Setting::TTSAlias, cell(row, 1));
}

// The reverse of takeRow(): replaces both cells of the current row with the two settings.
void TtsPanel::putRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    setRow(row, m_store.text(Setting::TTSName), m_store.text(Setting::TTSAlias));
}

void TtsPanel::deleteAlias()
{
    // The last row is emptied instead of removed, whether or not it is selected, so the grid never
    // drops below one row through this button.
    if (m_grid->rowCount() < 2) {
        setRow(0, {}, {});
        return;
    }
    const int row = m_grid->currentRow();
    if (row >= 0)
        m_grid->removeRow(row);
}

} // namespace qo::tools::ui

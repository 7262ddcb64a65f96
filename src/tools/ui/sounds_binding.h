// SPDX-License-Identifier: GPL-3.0-or-later
// What the sounds window does: the search and play of the server's WAVs and MIDIs, the MP3 list
// built on a worker thread from the listed folders (its rows also feed the chat log's PLAYMP3
// search), the MP3 search and play, the folder walk of "Find Subs", and the web radio presets.
//
// Only a station's http or https address and a listed regular .mp3, .wma or .wav file are ever
// handed to the desktop; anything else is refused with a chat-log line.
#pragma once

#include "tools/sound_lists.h"

#include <QObject>
#include <QPointer>
#include <QThread>

class QLineEdit;
class QTableWidget;

namespace qo::connection {
struct ClientContext;
}
namespace qo::shell {
class ChatLogWriter;
}
namespace qo::shell::ui {
class SoundsForm;
}

namespace qo::tools::ui {

class Mp3RowModel;

// The desktop's opener for a checked address or a listed local file.
class SoundsDesktop {
public:
    virtual ~SoundsDesktop() = default;
    virtual void openUrl(const QUrl &url) = 0;
    // A folder chosen for "Add Dir", starting in `from`; nothing on Cancel.
    virtual std::optional<QString> chooseFolder(const QString &from) = 0;
};

class SoundsBinding : public QObject {
    Q_OBJECT
public:
    SoundsBinding(shell::ui::SoundsForm &form, connection::ClientContext &ctx, shell::ChatLogWriter &chatLog,
                  SoundsDesktop &desktop);
    // Waits for the scans still running.
    ~SoundsBinding() override;

    // Enter in SoundsListFind / MidisListFind.
    void searchSounds(bool midis);
    // The double click on a server list row: "[PLAY SOUND]" or "[PLAY MIDI ]" + its file name.
    void playSound(QTableWidget *grid, int row, bool midi);
    // ListMp3sClick: the folders scanned on a worker; the button waits disabled meanwhile.
    void listMp3s();
    bool scanning() const { return m_scans > 0; }
    // FindMP3KeyPress.
    void searchMp3s();
    // The double click on an MP3 row.
    void playMp3(const Mp3Row &row);
    // MP3sSpeedButton: the search results or the full list in view.
    void switchMp3List();
    bool showingFound() const { return m_showingFound; }
    void findSubDirs();
    void addDir();
    // The radio presets' buttons and the double click on a station.
    void radioToEdit();
    void radioFromEdit();
    void radioAdd();
    void radioDelete();
    void openStation(int row);

    const QList<Mp3Row> &mp3Rows() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A worker's listing has been applied.
    void mp3sListed();
    void subFoldersFound();

private:
    QStringList folders() const;
    void setFolders(const QStringList &folders);
    QList<SoundRow> soundRows(QTableWidget *grid) const;
    void applyMp3Rows(QList<Mp3Row> rows);
    QList<RadioStation> stations() const;
    void setStations(const QList<RadioStation> &stations);
    void log(const QByteArray &line);

    shell::ui::SoundsForm &m_form;
    connection::ClientContext &m_ctx;
    shell::ChatLogWriter &m_chatLog;
    SoundsDesktop &m_desktop;
    Mp3RowModel *m_all = nullptr;
    Mp3RowModel *m_found = nullptr;
    bool m_showingFound = false;
    int m_scans = 0;
    QList<QPointer<QThread>> m_workers;
};

} // namespace qo::tools::ui

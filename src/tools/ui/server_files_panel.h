// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's media, log and log manager panels: the server's media folder
// (list, upload, download, delete), its logs fetched into ServerLog and saved here, and the older
// logs (list, view, delete). Every request is one line under its own guard; what comes back is
// written into the grids and the log by the list tags.
#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;
class QToolButton;

namespace qo {
class Prompts;
}

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools {
class AdminWindowActions;
}

namespace qo::tools::ui {

class ServerLogView;

class ServerFilesPanel : public QObject {
    Q_OBJECT
public:
    ServerFilesPanel(connection::ClientContext &ctx, Prompts &prompts, AdminWindowActions &actions, QWidget *window);

    QWidget *mediaPanel() const { return m_media; }
    QWidget *logPanel() const { return m_log; }
    QWidget *logManagerPanel() const { return m_logManager; }
    ServerLogView *logView() const { return m_logView; }
    QTableWidget *mediaGrid() const { return m_mediaGrid; }
    QTableWidget *logFilesGrid() const { return m_logFiles; }

    enum class Log { Server, Error, Directory };
    void refreshMedia();
    void uploadMedia();
    void deleteMedia();
    void downloadMedia();
    void fetchLog(Log which);
    void newLog();
    void openLogManager();
    void refreshLogManager();
    void viewSelectedLog();
    void deleteSelectedLog();
    void saveLog();
    void whoIs();
    // A new connection: the last server's lists and log go.
    void clear();

    // The address look-up page "Who Is" opens.
    static QString whoIsAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The panel to bring into view (SystemAdminForm::Panel).
    void panelWanted(int panel);

private:
    bool send(const QByteArray &tag, const QByteArray &payload, const QByteArray &failure);
    void chat(QByteArrayView text);
    void setLogButtonsEnabled(bool on);
    // Asks, then sends the kill line for the name column 0 of the selected row held when asked.
    void deleteSelected(QTableWidget *grid, QLabel *count, const QByteArray &tag, const QByteArray &failure, bool media);
    void addUploadedRow(const QByteArray &name);

    connection::ClientContext &m_ctx;
    Prompts &m_prompts;
    AdminWindowActions &m_actions;
    QWidget *m_media = nullptr, *m_log = nullptr, *m_logManager = nullptr;
    QTableWidget *m_mediaGrid = nullptr, *m_logFiles = nullptr;
    QLabel *m_mediaCount = nullptr, *m_logCount = nullptr, *m_loading = nullptr;
    ServerLogView *m_logView = nullptr;
    QToolButton *m_serverLog = nullptr, *m_dirLog = nullptr, *m_saveLog = nullptr, *m_errorLog = nullptr;
};

} // namespace qo::tools::ui

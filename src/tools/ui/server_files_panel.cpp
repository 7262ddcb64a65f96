// SPDX-License-Identifier: GPL-3.0-or-later
// The media, log and log manager panels.
#include "tools/ui/server_files_panel.h"

#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "shell/grid_sort.h"
#include "tools/admin_window_actions.h"
#include "tools/ui/server_log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

// Builds the three server-side panels of the admin window (media files, the server log, the list
// of log files) and turns their buttons into requests. List, download, delete and log requests
// leave as one tagged line through send(), which reports a failed send in the chat; an upload goes
// through the window's actions and reports back to a callback. The prompts let other events run
// while they are open, so upload and delete note connectGeneration beforehand and give up if it
// has moved. The grids double as the source of names: selectedName() reads the current row back as
// the payload of the next request. clear() puts lists, labels, log text and buttons back to their
// starting state.
constexpr int kMediaPanel = 3, kLogPanel = 4, kLogManagerPanel = 5;

// The new button is a child of `parent` and goes to the end of `layout`, so the order of calls is
// the order on screen. A null `hint` leaves it without a tooltip.
QToolButton *button(QWidget *parent, QLayout *layout, const char *name, const char *caption, const char *hint = nullptr)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    layout->addWidget(b);
    return b;
}

QTableWidget *fileGrid(QWidget *parent, const char *name, const QString &first, const QString &second)
{
    auto *g = new QTableWidget(0, 2, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({first, second});
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be edited because selectedName() sends their text back to the server as the file
    // name.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The label starts empty and is in no layout yet; the caller places it.
QLabel *namedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Returns the first column of the current row in wire encoding. With no current row (currentRow()
// is -1) or an unfilled cell the result is empty, which callers take as nothing selected.
QByteArray selectedName(const QTableWidget *grid)
{
    const int r = grid->currentRow();
    const QTableWidgetItem *item = r >= 0 ? grid->item(r, 0) : nullptr;
    return item ? text::toWire(item->text()) : QByteArray();
}

// The grid's rows as the list sort sees them.
class TableRows : public shell::GridRows {
public:
    explicit TableRows(QTableWidget *grid) : m_grid(grid) {}
    QList<QByteArray> row(int index) const override
    {
        QList<QByteArray> cells;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem *item = m_grid->item(index, c);
            // A cell without an item reads as empty, so the list has one entry per column and
            // positions still match the columns when setRow() writes it back.
            cells << (item ? text::toWire(item->text()) : QByteArray());
        }
        return cells;
    }
    void setRow(int index, const QList<QByteArray> &cells) override
    {
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->setItem(index, c, new QTableWidgetItem(text::fromWire(cells.value(c))));
    }

private:
    QTableWidget *m_grid;
};

} // namespace

// The panels are children of `window`, as is this object, so Qt's parent chain deletes them all.
// Using `this` as the context of the lambda connections cuts them when this object goes first.
ServerFilesPanel::ServerFilesPanel(connection::ClientContext &ctx, Prompts &prompts, AdminWindowActions &actions,
                                   QWidget *window)
    : QObject(window), m_ctx(ctx), m_prompts(prompts), m_actions(actions)
{
    // Media.
    m_media = new QWidget(window);
    auto *media = new QGridLayout(m_media);
    m_mediaGrid = fileGrid(m_media, "MediaFilesGrid", QStringLiteral("File Name"), QStringLiteral("File Size"));
    m_mediaGrid->setColumnWidth(0, 353);
    m_mediaGrid->setColumnWidth(1, 72);
    // The grid spans three rows of column 0, beside the buttons in row 0 and the help text in row
    // 1 of column 1.
    media->addWidget(m_mediaGrid, 0, 0, 3, 1);
    m_mediaCount = namedLabel(m_media, "MediaLabel3");
    m_loading = namedLabel(m_media, "Label1");
    auto *mediaButtons = new QVBoxLayout;
    media->addLayout(mediaButtons, 0, 1);
    connect(button(m_media, mediaButtons, "RefreshFilesButton", "Refresh Listing"), &QToolButton::clicked, this,
            [this] { refreshMedia(); });
    connect(button(m_media, mediaButtons, "UploadButton", "Upload Media "), &QToolButton::clicked, this,
            [this] { uploadMedia(); });
    connect(button(m_media, mediaButtons, "DeleteFileButton", "Delete Selected"), &QToolButton::clicked, this,
            [this] { deleteMedia(); });
    connect(button(m_media, mediaButtons, "DownloadButton", "Dnload Selected"), &QToolButton::clicked, this,
            [this] { downloadMedia(); });
    mediaButtons->addWidget(m_mediaCount);
    mediaButtons->addWidget(m_loading);
    QString help;
    for (const char *line : {"This panel lists", "all of the media", "in the server's", "smedia subfolder",
                             "To delete media", "click on it in the", "list to the left and", "click on Delete.",
                             "To upload media", "click Upload and", "select a file."})
        help += QString::fromLatin1(line) + QLatin1Char('\n');
    // Each line was added with a newline; the last one would show as an empty line at the bottom.
    help.chop(1);
    media->addWidget(new QLabel(help, m_media), 1, 1);
    // The list tags hide the grid while a list loads and show it at its end.
    m_mediaGrid->installEventFilter(this);

    // Log.
    m_log = new QWidget(window);
    auto *log = new QVBoxLayout(m_log);
    auto *logButtons = new QHBoxLayout;
    log->addLayout(logButtons);
    // These four are kept as members because setLogButtonsEnabled() switches them together while a
    // log is on its way; the other buttons of the row stay usable.
    m_serverLog = button(m_log, logButtons, "ServrLog", "Srvr Log", "Download and Display Server Log.");
    m_errorLog = button(m_log, logButtons, "ErrorLog", "Error Log", "Clear Log On Server.");
    m_dirLog = button(m_log, logButtons, "DirLog", "Dir Log");
    m_saveLog = button(m_log, logButtons, "SaveLog", "Save", "Save Log Here.");
    QToolButton *newLogButton = button(m_log, logButtons, "SpeedButton7", "New Log");
    QToolButton *logManager = button(m_log, logButtons, "SpeedButton6", "Log Mgr");
    QToolButton *copy = button(m_log, logButtons, "CopyFromLog", "Copy");
    QToolButton *copyAll = button(m_log, logButtons, "SpeedButton4", "Copy All");
    QToolButton *whoIsButton = button(m_log, logButtons, "SpeedButton5", "Who Is");
    // Must exist before the connections below, since Copy is connected straight to it.
    m_logView = new ServerLogView(m_log);
    log->addWidget(m_logView);
    connect(m_serverLog, &QToolButton::clicked, this, [this] { fetchLog(Log::Server); });
    connect(m_errorLog, &QToolButton::clicked, this, [this] { fetchLog(Log::Error); });
    connect(m_dirLog, &QToolButton::clicked, this, [this] { fetchLog(Log::Directory); });
    connect(m_saveLog, &QToolButton::clicked, this, [this] { saveLog(); });
    connect(newLogButton, &QToolButton::clicked, this, [this] { newLog(); });
    connect(logManager, &QToolButton::clicked, this, [this] { openLogManager(); });
    connect(copy, &QToolButton::clicked, m_logView, &QPlainTextEdit::copy);
    connect(copyAll, &QToolButton::clicked, this, [this] {
        // QPlainTextEdit copies only its selection, so everything is selected first; the selection
        // stays afterwards.
        m_logView->selectAll();
        m_logView->copy();
    });
    connect(whoIsButton, &QToolButton::clicked, this, [this] { whoIs(); });

    // Log manager.
    m_logManager = new QWidget(window);
    auto *manager = new QGridLayout(m_logManager);
    manager->addWidget(new QLabel(QStringLiteral("Qo Server Log Manager"), m_logManager), 0, 0, 1, 2);
    m_logFiles = fileGrid(m_logManager, "LogFilesGrid", QStringLiteral("Log Name"), QStringLiteral("File Size"));
    manager->addWidget(m_logFiles, 1, 0);
    auto *managerButtons = new QVBoxLayout;
    manager->addLayout(managerButtons, 1, 1);
    connect(button(m_logManager, managerButtons, "RefreshLogManager", "Refresh Listing"), &QToolButton::clicked, this,
            [this] { refreshLogManager(); });
    connect(button(m_logManager, managerButtons, "ViewSelectedLog", "View Selected"), &QToolButton::clicked, this,
            [this] { viewSelectedLog(); });
    connect(button(m_logManager, managerButtons, "DeleteSelectedLog", "Delete Selected"), &QToolButton::clicked, this,
            [this] { deleteSelectedLog(); });
    m_logCount = namedLabel(m_logManager, "LogLabel3");
    managerButtons->addWidget(m_logCount);
    connect(m_logFiles, &QTableWidget::cellDoubleClicked, this, [this] { viewSelectedLog(); });
}

bool ServerFilesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The grid coming into view ends the stand-by text set by refreshMedia(). The event is only
    // observed: it still goes to the base class and on to the grid.
    if (watched == m_mediaGrid && event->type() == QEvent::Show)
        m_loading->clear();
    return QObject::eventFilter(watched, event);
}

QString ServerFilesPanel::whoIsAddress()
{
    return QStringLiteral("https://lookup.icann.org/en/lookup");
}

void ServerFilesPanel::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

// True means the line was handed over, not that the server carried it out. Callers change their
// widgets only on true, so a failed request leaves the panel as it was. An empty `failure` keeps
// the chat silent.
bool ServerFilesPanel::send(const QByteArray &tag, const QByteArray &payload, const QByteArray &failure)
{
    if (m_ctx.sender.sendLine(tag, payload))
        return true;
    if (!failure.isEmpty())
        chat(failure);
    return false;
}

void ServerFilesPanel::refreshMedia()
{
    // The text is set only once the request has gone; otherwise it would stand there with no list
    // coming to clear it.
    if (send("[LIST MEDIA]", {}, "Error requesting media list."))
        m_loading->setText(QStringLiteral("STAND BY LOADING MEDIA LIST"));
}

void ServerFilesPanel::uploadMedia()
{
    // Taken before the file dialog, because a disconnect or a new connect can happen while it is
    // open. A plain connected check would miss a reconnect, which the changed number reveals.
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    const std::optional<QString> path = m_prompts.askOpenPath(
        QStringLiteral("Upload Media"), QDir::currentPath(),
        QStringLiteral("All Media (*.jpg *.png *.wav *.mpg *.avi *.wmv *.JPG *.PNG *.WAV *.MPG *.AVI *.WMV);;"
                       "All Files (*)"));
    if (!path || path->isEmpty())
        return;
    if (m_ctx.session.connectGeneration != generation || !m_ctx.session.connected.load()) {
        chat("Upload not requested: the connection changed.");
        return;
    }
    // The server's grant names the path back; it must come back exactly as asked.
    if (text::fromWire(text::toWire(*path)) != *path) {
        chat("Upload not requested: the path " + text::toWire(*path) + " has characters the server cannot receive.");
        return;
    }
    // Only the last part of the path is listed: for "/home/me/cat.png" the row reads "cat.png".
    const QByteArray name = text::toWire(QFileInfo(*path).fileName());
    QPointer<ServerFilesPanel> self(this);
    // The answer may come after this panel is deleted, hence the QPointer, or after a new connect,
    // when the row would land in another server's list. `self` has to be tested first, as the
    // other checks read through it.
    m_actions.requestMediaUpload(*path, [self, name, generation](bool ok) {
        if (self && ok && self->m_ctx.session.connectGeneration == generation)
            self->addUploadedRow(name);
    });
}

void ServerFilesPanel::addUploadedRow(const QByteArray &name)
{
    // With 4 rows present, r is 4, the table grows to 5, the new cells go into row 4, the sort
    // covers rows 0 to 4 and the count shows 5.
    const int r = m_mediaGrid->rowCount();
    m_mediaGrid->setRowCount(r + 1);
    m_mediaGrid->setItem(r, 0, new QTableWidgetItem(text::fromWire(name)));
    // The second column holds this word in place of a size, which isn't known here.
    m_mediaGrid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("Uploaded")));
    // The sort moves whole rows through this adapter, so a name keeps its own second column.
    TableRows rows(m_mediaGrid);
    shell::sortGridRows(rows, 0, m_mediaGrid->rowCount() - 1);
    m_mediaCount->setText(QString::number(m_mediaGrid->rowCount()));
}

// Shared by the media and log lists; `media` only picks the wording of the chat line. The row goes
// as soon as the request is sent, without waiting for the server's answer.
void ServerFilesPanel::deleteSelected(QTableWidget *grid, QLabel *count, const QByteArray &tag,
                                      const QByteArray &failure, bool media)
{
    // Copied before the question, so what is deleted is the name the user was asked about, even if
    // the current row changes meanwhile.
    const QByteArray name = selectedName(grid);
    if (name.isEmpty())
        return;
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    if (!m_prompts.askYesNo(QStringLiteral("Are you sure you want to delete ") + text::fromWire(name)))
        return;
    // The question ran a nested loop: the list may have been refilled, or the server changed.
    if (m_ctx.session.connectGeneration != generation)
        return;
    if (!send(tag, name, failure))
        return; // a failed kill keeps its row
    chat(media ? QByteArray("Requesting media Delete.") : "Requesting that the server Delete: " + name);
    // The row is looked up by name because its index may have shifted during the question. Only
    // the first match goes, and the loop stops there since removeRow() moves the later rows up. If
    // the name is no longer listed, nothing is removed and the count is just refreshed.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem *item = grid->item(r, 0);
        if (item && text::toWire(item->text()) == name) {
            grid->removeRow(r);
            break;
        }
    }
    count->setText(QString::number(grid->rowCount()));
}

void ServerFilesPanel::deleteMedia()
{
    deleteSelected(m_mediaGrid, m_mediaCount, "[KILL MEDIA]", "Error requesting media Delete.", true);
}

void ServerFilesPanel::downloadMedia()
{
    const QByteArray name = selectedName(m_mediaGrid);
    if (name.isEmpty())
        return;
    chat("Requesting media " + name + ".");
    send("[SEND MFILE]", name, "Error requesting media file: " + name + ".");
}

void ServerFilesPanel::setLogButtonsEnabled(bool on)
{
    for (QToolButton *b : {m_serverLog, m_dirLog, m_saveLog, m_errorLog})
        b->setEnabled(on);
}

void ServerFilesPanel::fetchLog(Log which)
{
    // Indexed by the value of `which`, so the order must follow the Log enumeration. The blanks
    // inside the brackets are part of the tags: they bring each to 12 characters.
    static constexpr const char *kTags[] = {"[SERVER LOG]", "[ERROR LOG ]", "[DIR LOG   ]"};
    // Off until "[END LOG   ]"; a request that did not go leaves them on.
    if (send(kTags[int(which)], {}, "Error requesting server log."))
        setLogButtonsEnabled(false);
}

void ServerFilesPanel::newLog()
{
    send("[SERVERNLOG]", {}, "Error requesting new server log.");
}

void ServerFilesPanel::openLogManager()
{
    // The panel is asked for first, so it comes up even when the list request fails.
    emit panelWanted(kLogManagerPanel);
    refreshLogManager();
}

void ServerFilesPanel::refreshLogManager()
{
    send("[LIST SLOGS]", {}, "Error requesting logs list.");
}

void ServerFilesPanel::viewSelectedLog()
{
    const QByteArray name = selectedName(m_logFiles);
    if (!name.isEmpty()) {
        chat("Requesting log " + name + ".");
        send("[SEND SLOG ]", name, "Error requesting log file: " + name + ".");
    }
    // Outside the condition: the log panel is asked for even with no row selected or after a
    // failed send.
    emit panelWanted(kLogPanel);
}

void ServerFilesPanel::deleteSelectedLog()
{
    deleteSelected(m_logFiles, m_logCount, "[KILL SLOG ]", "Error requesting server log file Delete.", false);
}

// The log as received: Windows-1252 bytes, CR LF, through a temporary name.
void ServerFilesPanel::saveLog()
{
    // Taken before the dialog, so the file gets the log as it stood when Save was clicked, even if
    // lines arrive or clear() runs while the dialog is open.
    const QList<QByteArray> lines = m_logView->lines();
    const std::optional<QString> path =
        m_prompts.askSavePath(QStringLiteral("Save Log"), QDir::currentPath(), QString(), QStringLiteral("Log Files (*.txt)"));
    if (!path || path->isEmpty())
        return;
    QString error;
    if (!files::writeLines(*path, lines, files::Access::Normal, &error))
        chat("Error saving log: " + text::toWire(error));
}

void ServerFilesPanel::whoIs()
{
    m_actions.openUrl(QUrl(whoIsAddress()));
}

void ServerFilesPanel::clear()
{
    for (QTableWidget *g : {m_mediaGrid, m_logFiles}) {
        g->setRowCount(0);
        // A list cut off while loading leaves its grid hidden, so both are shown again. Setting
        // the row count to 0 keeps the column headings.
        g->show();
    }
    m_mediaCount->clear();
    m_logCount->clear();
    // Needed besides the event filter: a grid that is already visible gets no show event, and the
    // stand-by text would stay.
    m_loading->clear();
    m_logView->clearLines();
    for (const QByteArray &line : ServerLogView::placeholderLines())
        m_logView->addLine(line);
    // A log that never reached its end tag would otherwise leave the four buttons off.
    setLogButtonsEnabled(true);
}

} // namespace qo::tools::ui

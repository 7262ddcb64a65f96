// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's behaviour.
#include "tools/ui/sounds_binding.h"

#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "shell/chat_log_writer.h"
#include "shell/mp3_request.h"
#include "shell/ui/sounds_form.h"
#include "tools/ui/mp3_row_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// `work` runs on a thread of its own; its whole result is handed to `apply` on the main thread,
// unless `owner` has gone by then. The thread deletes itself when it has finished.
template <typename Work, typename Apply> QThread *runOnWorker(QObject *owner, Work work, Apply apply)
{
    // The guard is copied into the worker but tested only in the queued call, on the main thread.
    // There nothing can destroy the owner between the test and `apply`; a test on the worker would
    // race with the owner's destruction.
    QPointer<QObject> guard(owner);
    QThread *thread = QThread::create([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = work();
        // The application object is the receiver, not `owner`, so the call goes to the main
        // thread's event loop and does not depend on `owner` still being alive.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                if (guard)
                    apply(std::move(result));
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("Mp3Scan")); // the worker's name in the process's thread list
    // Connected before start(), since a short job could otherwise finish before anyone listens.
    // Because the thread deletes itself, callers keep it in a QPointer, which turns null by
    // itself.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

// The grid text in the wire encoding. item() gives null for a cell that was not filled and for a
// row out of range, such as currentRow() == -1; both read as empty.
QByteArray cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? text::toWire(item->text()) : QByteArray();
}

// The row must already exist, so callers set the row count first. The grid owns the new item and
// deletes the one it replaces.
void setCell(QTableWidget *grid, int row, int column, const QByteArray &text)
{
    grid->setItem(row, column, new QTableWidgetItem(text::fromWire(text)));
}

bool isEnter(QEvent *event)
{
    // The type test has to come before the cast, which is valid only for a key event. Key_Return
    // is the main key and Key_Enter the one on the keypad.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// This object is a child of the form, so it may be deleted from the form's own destructor, when
// the derived part of the form is already gone. Nothing here may use m_form.
SoundsBinding::~SoundsBinding()
{
    // A scan still running reads nothing of this object, but it must not outlive the client: it
    // is asked to stop and waited for. Its queued result finds this object gone and is dropped.
    for (const QPointer<QThread> &worker : std::as_const(m_workers)) {
        // Null for a worker that finished and was deleted earlier.
        if (worker) {
            // This only sets a flag that the job may look at; wait() then blocks until the job has
            // returned, however long that takes.
            worker->requestInterruption();
            worker->wait();
        }
    }
}

// Wires the form's grids, edits and buttons to this object. The form becomes the parent; the
// context, chat log and desktop are kept as references and must outlive the binding.
SoundsBinding::SoundsBinding(shell::ui::SoundsForm &form, connection::ClientContext &ctx,
                             shell::ChatLogWriter &chatLog, SoundsDesktop &desktop)
    : QObject(&form), m_form(form), m_ctx(ctx), m_chatLog(chatLog), m_desktop(desktop)
{
    using Mode = shell::ui::SoundsForm::Mode;
    m_all = new Mp3RowModel(this);
    m_found = new Mp3RowModel(this);
    for (QTableView *v : {form.mp3sInFolderGrid(), form.findMp3sGrid()}) {
        // m_all holds the last scan and m_found the hits of the last search. Both are children of
        // this object and not of the views.
        v->setModel(v == form.mp3sInFolderGrid() ? m_all : m_found);
        v->setColumnHidden(1, true);
        v->setColumnHidden(2, true);
        connect(v, &QTableView::doubleClicked, this, [this, v](const QModelIndex &at) {
            // The view's row number is used as the model's row number. That holds because the
            // model is set on the view directly; a sorting proxy in between would need the index
            // mapped back first.
            const Mp3Row *row = (v == m_form.mp3sInFolderGrid() ? m_all : m_found)->row(at.row());
            if (row)
                playMp3(*row);
        });
    }
    // This start state must agree with m_showingFound == false, since switchMp3List() only flips
    // the flag and sets the widgets from it.
    form.findMp3sGrid()->hide();
    form.findMp3()->setEnabled(false);
    form.findMp3()->hide();
    for (QLineEdit *e : {form.soundsListFind(), form.midisListFind(), form.findMp3()})
        e->installEventFilter(this);

    // A name the form does not have is skipped without a message, so a misspelt name here shows
    // only as a button that does nothing.
    auto click = [this](const char *name, auto run) {
        if (QToolButton *b = m_form.button(name))
            connect(b, &QToolButton::clicked, this, run);
    };
    click("WavsButton", [this] { m_form.showMode(Mode::Wavs); });
    click("MidisButton", [this] { m_form.showMode(Mode::Midis); });
    click("Mp3sButton", [this] { m_form.showMode(Mode::Mp3s); });
    click("RadioButton", [this] { m_form.showMode(Mode::Radio); });
    click("SoundsSpeedButton", [this] {
        // The one row left is emptied too, so the old entries are gone as soon as a new list is
        // requested, and a double click on the blank row does nothing because playSound() ignores
        // it.
        m_form.soundsList()->setRowCount(1);
        m_form.soundsList()->clearContents();
        if (!m_ctx.sender.sendLine("[LISTSOUNDS]", {}))
            log("Error requesting sounds list.");
    });
    click("RequestMidis", [this] {
        m_form.midisList()->setRowCount(1);
        m_form.midisList()->clearContents();
        if (!m_ctx.sender.sendLine("[LIST MIDIS]", {}))
            log("Error requesting midis list.");
    });
    click("ListMp3s", [this] { listMp3s(); });
    click("FindMp3sButton", [this] {
        searchMp3s();
        m_form.showMode(Mode::Mp3s);
    });
    click("MP3sSpeedButton", [this] { switchMp3List(); });
    click("FindSubDirs", [this] { findSubDirs(); });
    click("AddMp3Dir", [this] { addDir(); });
    click("RadioToEdit", [this] { radioToEdit(); });
    click("RadioFromEdit", [this] { radioFromEdit(); });
    click("RadioAdd", [this] { radioAdd(); });
    click("RadioDelete", [this] { radioDelete(); });

    connect(form.soundsList(), &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { playSound(m_form.soundsList(), row, false); });
    connect(form.soundsSearchList(), &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { playSound(m_form.soundsSearchList(), row, false); });
    connect(form.midisSearchList(), &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { playSound(m_form.midisSearchList(), row, true); });
    connect(form.radioGrid(), &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openStation(row); });
}

void SoundsBinding::log(const QByteArray &line)
{
    m_ctx.chat.addChatLine(line);
}

// Sees the events of the three search edits and tells them apart by pointer. Anything but Enter
// goes on to the edit, so typing works as usual.
bool SoundsBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnter(event))
        return QObject::eventFilter(watched, event);
    if (watched == m_form.soundsListFind())
        searchSounds(false);
    else if (watched == m_form.midisListFind())
        searchSounds(true);
    else if (watched == m_form.findMp3())
        searchMp3s();
    else
        return QObject::eventFilter(watched, event);
    return true; // the key is swallowed
}

QList<SoundRow> SoundsBinding::soundRows(QTableWidget *grid) const
{
    QList<SoundRow> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.append({cell(grid, r, 0), cell(grid, r, 1)});
    return rows;
}

void SoundsBinding::searchSounds(bool midis)
{
    QLineEdit *find = midis ? m_form.midisListFind() : m_form.soundsListFind();
    QTableWidget *list = midis ? m_form.midisList() : m_form.soundsList();
    QTableWidget *results = midis ? m_form.midisSearchList() : m_form.soundsSearchList();
    // No value and an empty list differ: without a value the earlier results stay in view, while
    // an empty list cuts the results grid to zero rows.
    const std::optional<QList<SoundRow>> found = tools::searchSounds(soundRows(list), text::toWire(find->text()));
    if (!found)
        return;
    results->clearContents();
    results->setRowCount(int(found->size()));
    for (int r = 0; r < found->size(); ++r) {
        // The same columns as in the source list: the text shown in 0 and the file name in 1,
        // which is the one playSound() sends.
        setCell(results, r, 0, (*found)[r].shown);
        setCell(results, r, 1, (*found)[r].file);
    }
}

void SoundsBinding::playSound(QTableWidget *grid, int row, bool midi)
{
    const QByteArray file = cell(grid, row, 1);
    // An empty row names no sound: nothing is sent, and the window stays.
    if (file.isEmpty())
        return;
    // The blank before the bracket in the MIDI tag belongs to it: it brings the tag to 12
    // characters, the length of every other tag sent from here. Without a connection nothing is
    // sent, but the window still closes.
    if (m_ctx.session.connected.load())
        m_ctx.sender.sendLine(midi ? "[PLAY MIDI ]" : "[PLAY SOUND]", file);
    m_form.hide();
}

// Trims each row and leaves out blank ones: rows "/music ", "" and "/wav" give two folders. Grid
// row numbers therefore need not match positions in the result.
QStringList SoundsBinding::folders() const
{
    QStringList out;
    QTableWidget *dirs = m_form.dirsGrid();
    for (int r = 0; r < dirs->rowCount(); ++r) {
        const QString f = dirs->item(r, 0) ? dirs->item(r, 0)->text().trimmed() : QString();
        if (!f.isEmpty())
            out << f;
    }
    return out;
}

void SoundsBinding::setFolders(const QStringList &folders)
{
    QTableWidget *dirs = m_form.dirsGrid();
    dirs->clearContents();
    dirs->setRowCount(int(folders.size()));
    for (int r = 0; r < folders.size(); ++r)
        dirs->setItem(r, 0, new QTableWidgetItem(folders[r]));
    m_form.dirCount()->setText(QString::number(folders.size()));
}

void SoundsBinding::listMp3s()
{
    log("Loading mp3s/wmas/wavs from all specified Dirs.");
    // Counts the scans started whose rows are not yet applied; applyMp3Rows() takes one off. With
    // two running, the button comes back only after the second result.
    ++m_scans;
    m_form.listMp3sButton()->setEnabled(false);
    // Threads that have finished left null pointers behind; dropping them keeps the list from
    // growing with each scan.
    m_workers.removeIf([](const QPointer<QThread> &w) { return w.isNull(); });
    // The folder list is read from the grid here, on the main thread, and copied into the job,
    // because widgets must not be touched from a worker.
    m_workers.append(runOnWorker(this, [folders = folders()] { return listMp3Files(folders); },
                [this](QList<Mp3Row> rows) { applyMp3Rows(std::move(rows)); }));
}

// Runs on the main thread with a finished scan. The chat log's entries and the count are taken
// from `rows` first, since the rows are then moved into the model and must not be read again.
void SoundsBinding::applyMp3Rows(QList<Mp3Row> rows)
{
    if (!rows.isEmpty())
        log("Sorting mp3s/wmas/wavs....");
    QList<shell::Mp3Entry> entries;
    entries.reserve(rows.size());
    for (const Mp3Row &r : rows)
        entries.append({r.shown, r.folder, r.clean});
    m_chatLog.mp3List().setEntries(std::move(entries));
    m_form.mp3Count()->setText(QString::number(rows.size()));
    m_all->setRows(std::move(rows)); // exactly what was found, also when that is nothing
    log("Mp3s/wmas/wavs loaded and sorted....");
    if (--m_scans == 0)
        m_form.listMp3sButton()->setEnabled(true);
    // Emitted last, so a listener already finds the new rows in mp3Rows() and scanning() up to
    // date.
    emit mp3sListed();
}

const QList<Mp3Row> &SoundsBinding::mp3Rows() const
{
    return m_all->rows();
}

// Searches the last scan, whichever grid is in view. A later scan leaves these hits as they are
// until the next search.
void SoundsBinding::searchMp3s()
{
    QList<Mp3Row> hits = searchMp3Rows(m_all->rows(), text::toWire(m_form.findMp3()->text()));
    m_form.foundCount()->setText(QString::number(hits.size()));
    m_found->setRows(std::move(hits));
}

// With PlayMP3S on, the title is requested in the room; with it off, the local file is opened. The
// request is remembered in the chat log even when there is no connection to send it over.
void SoundsBinding::playMp3(const Mp3Row &row)
{
    if (row.shown.isEmpty())
        return;
    if (m_ctx.settings.checked(Setting::PlayMP3S)) {
        if (m_ctx.session.connected.load())
            m_ctx.sender.sendLine("[ROOMSPEACH]", ";PLAYMP3 " + row.shown);
        m_chatLog.setLastMp3Request(";PLAYMP3 " + row.shown);
    } else {
        // Built from the folder and the real file name, not from the text shown. The check is made
        // at the moment of playing, as the rows may be older than the files on disk.
        const QString path = QDir(row.folder).filePath(row.realName);
        if (shell::isPlayableSoundFile(path))
            m_desktop.openUrl(QUrl::fromLocalFile(path));
        else
            log("Cannot play " + text::toWire(path) + ": not a listed sound file.");
    }
    m_form.hide();
}

void SoundsBinding::switchMp3List()
{
    m_showingFound = !m_showingFound;
    m_form.findMp3sGrid()->setVisible(m_showingFound);
    m_form.mp3sInFolderGrid()->setVisible(!m_showingFound);
    m_form.findMp3()->setEnabled(m_showingFound);
    m_form.findMp3()->setVisible(m_showingFound);
}

void SoundsBinding::findSubDirs()
{
    QToolButton *button = m_form.button("FindSubDirs");
    if (button)
        button->setEnabled(false);
    // The button is guarded separately: runOnWorker() checks only that this object is alive. This
    // job is not counted in m_scans, so scanning() does not report it.
    QPointer<QToolButton> guard(button);
    m_workers.removeIf([](const QPointer<QThread> &w) { return w.isNull(); });
    m_workers.append(runOnWorker(this, [folders = folders()] { return findSubFolders(folders); },
                [this, guard](QStringList found) {
                    // The result replaces the whole grid. Nothing is written to disk here; a later
                    // addDir() saves whatever the grid then holds.
                    setFolders(found);
                    if (guard)
                        guard->setEnabled(true);
                    emit subFoldersFound();
                }));
}

void SoundsBinding::addDir()
{
    // A folder dialog can run an event loop of its own, in which the window may be closed and this
    // object deleted. So `alive` is tested first, before any member is used.
    const QPointer<SoundsBinding> alive(this);
    const std::optional<QString> chosen = m_desktop.chooseFolder(QDir::currentPath());
    if (!alive || !chosen || chosen->isEmpty())
        return;
    // Built from the grid, so blank rows disappear with the rewrite and the new folder comes last.
    // A folder chosen twice is listed twice.
    QStringList list = folders();
    list << *chosen;
    setFolders(list);
    QList<QByteArray> lines;
    for (const QString &f : list)
        lines << text::toWire(f);
    QString error;
    // Must come before the write: afterwards MP3Dirs.txt would exist and the older name would stay
    // behind. Both are relative to the current folder.
    if (QFile::exists(QStringLiteral("Dirs.txt")) && !QFile::exists(QString::fromLatin1("MP3Dirs.txt")))
        QFile::rename(QStringLiteral("Dirs.txt"), QStringLiteral("MP3Dirs.txt"));
    if (!files::writeLines(QStringLiteral("MP3Dirs.txt"), lines, files::Access::Normal, &error))
        log(text::toWire(error));
}

QList<RadioStation> SoundsBinding::stations() const
{
    QList<RadioStation> out;
    QTableWidget *g = m_form.radioGrid();
    for (int r = 0; r < g->rowCount(); ++r)
        out.append({cell(g, r, 0), cell(g, r, 1)});
    return out;
}

void SoundsBinding::setStations(const QList<RadioStation> &list)
{
    QTableWidget *g = m_form.radioGrid();
    g->clearContents();
    g->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        setCell(g, r, 0, list[r].name);
        setCell(g, r, 1, list[r].address);
    }
}

void SoundsBinding::radioToEdit()
{
    // With no row selected this is -1; cell() then gives empty text, and both edits are cleared.
    const int row = m_form.radioGrid()->currentRow();
    m_form.radioEditName()->setText(text::fromWire(cell(m_form.radioGrid(), row, 0)));
    m_form.radioEditAddress()->setText(text::fromWire(cell(m_form.radioGrid(), row, 1)));
}

void SoundsBinding::radioFromEdit()
{
    // The grid takes ownership of an item only for a row that exists, so without a selection
    // nothing may be set.
    const int row = m_form.radioGrid()->currentRow();
    if (row < 0)
        return;
    setCell(m_form.radioGrid(), row, 0, text::toWire(m_form.radioEditName()->text()));
    setCell(m_form.radioGrid(), row, 1, text::toWire(m_form.radioEditAddress()->text()));
}

void SoundsBinding::radioAdd()
{
    // The presets live only in the grid here, so adding and deleting read it into a list, change
    // that and write it all back.
    QList<RadioStation> list = stations();
    list.append({text::toWire(m_form.radioEditName()->text()), text::toWire(m_form.radioEditAddress()->text())});
    setStations(list);
}

void SoundsBinding::radioDelete()
{
    QList<RadioStation> list = stations();
    deleteStation(list, m_form.radioGrid()->currentRow());
    setStations(list);
}

// Only an address that radioUrl() accepts is opened. Unlike playSound() and playMp3(), the window
// stays open.
void SoundsBinding::openStation(int row)
{
    const QByteArray address = cell(m_form.radioGrid(), row, 1);
    if (const std::optional<QUrl> url = radioUrl(address))
        m_desktop.openUrl(*url);
    else
        log("Not a web radio address: " + address);
}

} // namespace qo::tools::ui

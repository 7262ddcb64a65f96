// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's directory half.
#include "tools/ui/directory_binding.h"

#include "common/settings_store.h"
#include "common/text_codec.h"
#include "shell/ui/connect_form.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// The connect window's check boxes that are stored settings.
struct StoredCheck {
    // The constructor copies this into each lambda by value, so the handler needs nothing from the
    // table later.
    Setting setting;
    // A function taking the form rather than a stored pointer, because the table is static and
    // exists before any form does. The lambdas below capture nothing, which is what lets them
    // convert to this pointer type.
    QCheckBox *(*box)(const shell::ui::ConnectForm &);
};
// Both the constructor and showSetting() walk this table, so a new stored check box needs one row
// here and no other wiring.
const StoredCheck kStoredChecks[] = {
    {Setting::ListAdult, [](const shell::ui::ConnectForm &f) { return f.listAdult(); }},
    {Setting::ListGeneral, [](const shell::ui::ConnectForm &f) { return f.listGeneral(); }},
    {Setting::ZeroUsers, [](const shell::ui::ConnectForm &f) { return f.zeroUsers(); }},
    {Setting::AutoConnect, [](const shell::ui::ConnectForm &f) { return f.autoConnect(); }},
    {Setting::ShowServer1, [](const shell::ui::ConnectForm &f) { return f.showServer(1); }},
    {Setting::ShowServer2, [](const shell::ui::ConnectForm &f) { return f.showServer(2); }},
    {Setting::ShowServer3, [](const shell::ui::ConnectForm &f) { return f.showServer(3); }},
};

// General servers green, adult ones red; a server without users darker.
QColor rowColour(const DirRow &row)
{
    // Only the exact text "Yes" counts as adult; any other value is coloured as general.
    const bool adult = row[DirAdult] == "Yes";
    // A text comparison, not a number: "0" gives the darker shade, while an empty field gives the
    // bright one. An adult row with "0" users becomes (200, 40, 40), a general row with "7"
    // becomes (64, 255, 64).
    const bool none = row[DirUsers] == "0";
    if (adult)
        return none ? QColor(200, 40, 40) : QColor(255, 64, 64);
    return none ? QColor(40, 200, 40) : QColor(64, 255, 64);
}

} // namespace

// Stored values go into the controls before their signals are connected, so filling the window
// writes nothing back. As a child of the form, the binding is deleted with it. The model is still
// null here, which is why the handlers that use it test it first.
DirectoryBinding::DirectoryBinding(shell::ui::ConnectForm &form, SettingsStore &settings)
    : QObject(&form), m_form(form), m_settings(settings)
{
    for (const StoredCheck &c : kStoredChecks) {
        QCheckBox *box = c.box(form);
        const Setting setting = c.setting;
        box->setChecked(settings.checked(setting));
        QObject::connect(box, &QCheckBox::toggled, this, [this, setting](bool on) {
            // A box changed by showSetting() already matches the store, so this test ends the
            // round trip from store to box and back.
            if (m_settings.checked(setting) != on)
                m_settings.setChecked(setting, on);
        });
    }
    form.startupServer()->setText(text::fromWire(settings.text(Setting::StartupServer)));
    // textEdited reports typing only, not setText(), so showSetting() can update the edit without
    // causing another write.
    QObject::connect(form.startupServer(), &QLineEdit::textEdited, this, [this](const QString &t) {
        m_settings.setText(Setting::StartupServer, text::toWire(t));
    });
    // The signal covers all settings; showSetting() picks out the ones that have a control here.
    QObject::connect(&settings, &SettingsStore::changed, this, &DirectoryBinding::showSetting);

    // ZeroUsersClick, ListAdultClick, ListGeneralClick: every name again.
    for (QCheckBox *box : {form.zeroUsers(), form.listAdult(), form.listGeneral()})
        QObject::connect(box, &QCheckBox::clicked, this, [this] { runFilter(true); });
    // A refresh asked for before bind() or while a load is running is dropped, not queued.
    QObject::connect(form.refreshDirectory(), &QToolButton::clicked, this, [this] {
        if (!m_model || m_model->loading())
            return;
        m_form.foundServers()->setColumnWidth(1, 232);
        m_model->refresh();
    });
    QTableWidget *grid = form.foundServers();
    QObject::connect(grid, &QTableWidget::cellClicked, this, [this, grid](int row, int column) {
        // Clicking any column moves the current cell to the first one, so the current cell marks
        // the row whichever column was hit.
        if (column != 0)
            grid->setCurrentCell(row, 0);
        if (m_model)
            m_model->selectServer(row);
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (m_model)
            m_model->connectTo(row);
    });
    // The filter compares the controls it keeps here: it still sees events while the form's
    // children are destroyed, when the form itself may no longer be asked.
    m_find = form.directoryFind();
    // eventFilter() tells the titles apart by their position in this array, so the order here and
    // the sort keys there must change together.
    m_sortLabels = {form.usersLabel(), form.chatsLabel(), form.minutesLabel()};
    m_find->installEventFilter(this);
    for (QObject *title : m_sortLabels)
        title->installEventFilter(this);
}

// The model is kept by address and must outlive its use here. Results it already holds are shown
// at once.
void DirectoryBinding::bind(DirectoryModel &model)
{
    m_model = &model;
    showFound();
}

void DirectoryBinding::showSetting(Setting setting)
{
    // When a changed value equals what the box shows, setChecked() emits nothing, so this cannot
    // loop.
    for (const StoredCheck &c : kStoredChecks) {
        if (c.setting == setting)
            c.box(m_form)->setChecked(m_settings.checked(setting));
    }
    if (setting == Setting::StartupServer) {
        const QString text = text::fromWire(m_settings.text(setting));
        // setText() would move the cursor to the end, so an edit that already shows the stored
        // text is left alone while the user types in it.
        if (m_form.startupServer()->text() != text)
            m_form.startupServer()->setText(text);
    }
}

// With allNames the find edit is first overwritten with "*" and then read back like typed text, so
// both ways build the filter from what the window shows.
void DirectoryBinding::runFilter(bool allNames)
{
    if (!m_model)
        return;
    if (allNames)
        m_form.directoryFind()->setText(QStringLiteral("*"));
    DirFilter filter;
    filter.find = text::toWire(m_form.directoryFind()->text());
    filter.adult = m_form.listAdult()->isChecked();
    filter.general = m_form.listGeneral()->isChecked();
    filter.zeroUsers = m_form.zeroUsers()->isChecked();
    m_model->runFilter(filter);
}

void DirectoryBinding::setLoading(bool loading)
{
    QTableWidget *grid = m_form.foundServers();
    // The grid is moved sideways instead of hidden, keeping its height position, and comes back
    // with the same call when loading ends.
    grid->move(loading ? kDirLeftOffScreen : kDirLeftShown, grid->y());
    m_form.refreshDirectory()->setEnabled(!loading);
    if (!loading)
        m_form.setWindowTitle(QStringLiteral("Qo Directory and Favorites."));
}

// Rebuilds the whole grid from the model's results. Row r of the grid is entry r of found(), and
// the click handlers rely on that when they pass a row number to the model.
void DirectoryBinding::showFound()
{
    if (!m_model)
        return;
    const std::vector<DirRow> &found = m_model->found();
    QTableWidget *grid = m_form.foundServers();
    grid->setRowCount(int(found.size()));
    for (int r = 0; r < int(found.size()); ++r) {
        const QColor colour = rowColour(found[std::size_t(r)]);
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(text::fromWire(found[std::size_t(r)][std::size_t(c)]));
            item->setForeground(colour);
            // The grid takes ownership of the item and deletes the one it replaces, so repeated
            // fills do not pile up items.
            grid->setItem(r, c, item);
        }
    }
    // This emits no cellClicked, so the model is not told of a selection. With no rows there is no
    // such cell and nothing becomes current.
    grid->setCurrentCell(0, 0);
    // The pattern comes from the model's filter, so the edit shows what produced this list even if
    // other text was typed since.
    m_form.directoryFind()->setText(text::fromWire(m_model->filter().find));
    m_form.chatsLabel()->setText(text::fromWire(m_model->chatsText()));
    m_form.usersLabel()->setText(text::fromWire(m_model->usersText()));
}

void DirectoryBinding::showServerFields(const QByteArray &chatName, const QByteArray &server,
                                        const QByteArray &port, const QByteArray &mediaPort)
{
    // Cleared for each server filled in, so a tick set for the previous one does not carry over.
    m_form.trustedServer()->setChecked(false);
    m_form.chatNameEdit()->setText(text::fromWire(chatName));
    m_form.serverEdit()->setText(text::fromWire(server));
    m_form.portEdit()->setText(text::fromWire(port));
    m_form.mediaPortEdit()->setText(text::fromWire(mediaPort));
}

void DirectoryBinding::showPicture(const QImage &picture)
{
    // A null image empties the label, so the previous server's picture does not stay beside the
    // new one.
    if (picture.isNull())
        m_form.serverImage()->clear();
    else
        m_form.serverImage()->setPixmap(QPixmap::fromImage(picture));
}

void DirectoryBinding::showDescription(const QString &text)
{
    // Replaces the whole text and takes it literally, so markup in a description is displayed as
    // characters.
    m_form.description()->setPlainText(text);
}

void DirectoryBinding::addDescriptionLine(const QString &line)
{
    m_form.description()->appendPlainText(line);
}

bool DirectoryBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the keypad one. Other keys go on to the edit, which
        // needs them for typing.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        runFilter(false);
        // The key is consumed, so it does not travel on to the window as well.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_model) {
        // Labels have no click signal, so the mouse release stands in for one. Positions 0, 1 and
        // 2 are the users, chats and minutes titles; the chats title sorts by name.
        if (watched == m_sortLabels[0])
            m_model->sortBy(DirSort::Users);
        else if (watched == m_sortLabels[1])
            m_model->sortBy(DirSort::Name);
        else if (watched == m_sortLabels[2])
            m_model->sortBy(DirSort::Minutes);
    }
    // Releases are only observed, so the label still gets the event.
    return false;
}

} // namespace qo::tools::ui

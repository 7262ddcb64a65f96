// SPDX-License-Identifier: GPL-3.0-or-later
// The friends panel (see friends_panel.h).
#include "tools/ui/friends_panel.h"

#include "common/file_names.h"
#include "common/text_codec.h"
#include "tools/setup_list_files.h"
#include "tools/ui/colour_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// Lets the user edit a list of friends and their colours, with the grid itself as the only copy of
// the list in memory. Each cell shows decoded text and also carries the original bytes, and it is
// the bytes that friends(), saving and row clicks read. Adding and deleting change the grid alone;
// the file changes only when saveFriends() runs, and loadFriends() replaces the grid with the
// file's content. Colours stay text throughout and are turned into numbers only when a row is
// clicked. Failed saves and unreadable colours are reported as lines in the host's chat.
QString friendsPath()
{
    return QString::fromLatin1(names::kFriendsFile);
}

// The colour cell's whole-number reading, or nothing with the conversion's message.
std::optional<int> colourValue(const QByteArray &text, QByteArray *error)
{
    // Surrounding blanks are ignored, so " 12 " reads as 12, but empty text and "12a" fail. The
    // message quotes the text as it was, blanks included.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        *error = "'" + text + "' is not a valid integer value";
        return std::nullopt;
    }
    return v;
}

} // namespace

FriendsPanel::FriendsPanel(QWidget *panel, SettingsPanelsHost &host) : QObject(panel), m_host(host)
{
    // A grid layout already on the panel is reused, since a widget holds only one layout.
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        grid = new QGridLayout(panel);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("FriendNameEdit"));
    m_colour = new ColourPicker(panel, "FriendsPaletteSelectGrid", "FriendColorImage32", "FriendColorLabelR",
                                "FriendColorLabelG", "FriendColorLabelB");
    // Starts with one row, the minimum that deleteFriend() and loadFriends() also keep.
    m_grid = new QTableWidget(1, 4, panel);
    m_grid->setObjectName(QStringLiteral("FriendsGrid"));
    // Columns 1 to 3 are hidden but still hold red, green and blue, which cell() reads as usual.
    for (int c = 1; c < 4; ++c) {
        m_grid->setColumnWidth(c, 0);
        m_grid->setColumnHidden(c, true);
    }
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_colour->swatch(), 0, 1);
    grid->addWidget(m_colour->red(), 0, 2);
    grid->addWidget(m_colour->green(), 0, 3);
    grid->addWidget(m_colour->blue(), 0, 4);
    grid->addWidget(m_colour->palette(), 1, 0);
    grid->addWidget(m_grid, 1, 1, 1, 4);
    const struct {
        const char *name, *caption;
        // A pointer to the member to run, so the loop below can connect every button the same way.
        void (FriendsPanel::*action)();
    } buttons[] = {{"AddFriend", "Add", &FriendsPanel::addFriend},
                   {"DeleteFriend", "Del", &FriendsPanel::deleteFriend},
                   {"LoadFriends", "Load", &FriendsPanel::loadFriends},
                   {"SaveFriends", "Save", &FriendsPanel::saveFriends}};
    int col = 0;
    for (const auto &b : buttons) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        grid->addWidget(button, 2, col++);
        connect(button, &QToolButton::clicked, this, b.action);
    }
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { rowClicked(row); });
    // Last, because loading writes into the grid built above.
    loadFriends();
}

// A cell without an item reads as empty bytes. Rows made by setRowCount() have no items until
// setRow() fills them.
QByteArray FriendsPanel::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    return i ? i->data(Qt::UserRole).toByteArray() : QByteArray();
}

void FriendsPanel::setRow(int row, const shell::FriendColour &f)
{
    const QByteArray cells[] = {f.name, f.red, f.green, f.blue};
    for (int c = 0; c < 4; ++c) {
        auto *i = new QTableWidgetItem(text::fromWire(cells[c]));
        // The bytes are kept beside the shown text so that cell() returns exactly what was put in,
        // without converting back from the display text.
        i->setData(Qt::UserRole, cells[c]);
        m_grid->setItem(row, c, i);
    }
}

// Rows are taken in grid order and none is skipped, so the blank row that stands for an empty list
// comes out as a friend with four empty fields.
QList<shell::FriendColour> FriendsPanel::friends() const
{
    QList<shell::FriendColour> out;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        out.append({cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)});
    return out;
}

// Only fills the controls. Nothing enters the list until addFriend() reads them back.
void FriendsPanel::fillEdits(const QByteArray &name, const QByteArray &red, const QByteArray &green,
                             const QByteArray &blue)
{
    m_name->setText(text::fromWire(name));
    m_colour->setLabels(red, green, blue);
}

void FriendsPanel::addFriend()
{
    const QByteArray name = text::toWire(m_name->text());
    // A name of blanks alone is refused, but the name is stored untrimmed, so " Bob" keeps its
    // space.
    if (name.trimmed().isEmpty())
        return;
    // The old count is the index of the new last row: with 3 rows the friend goes to row 3 and the
    // count becomes 4. Names are not compared, so adding one twice gives two rows.
    const int row = m_grid->rowCount();
    m_grid->setRowCount(row + 1);
    setRow(row, {name, m_colour->redText(), m_colour->greenText(), m_colour->blueText()});
    // The colours stay, ready for the next friend.
    m_name->clear();
}

void FriendsPanel::deleteFriend()
{
    // This is -1 when no row is current, which the test below also turns away.
    const int row = m_grid->currentRow();
    if (m_grid->rowCount() <= 1 || row < 0)
        return; // the grid never has fewer than one row
    m_grid->removeRow(row);
}

void FriendsPanel::loadFriends()
{
    const std::optional<QList<shell::FriendColour>> list = readFriendsFile(friendsPath());
    // A failed read leaves the grid as it was; an empty list is a successful read and clears it.
    if (!list)
        return;
    m_grid->setRowCount(std::max<int>(1, int(list->size())));
    // setRowCount() keeps the items of rows that remain, so the old first friend would still be
    // shown without this overwrite.
    if (list->isEmpty())
        setRow(0, {});
    for (int r = 0; r < list->size(); ++r)
        setRow(r, list->at(r));
}

void FriendsPanel::saveFriends()
{
    QString error;
    // A successful save says nothing.
    if (!writeFriendsFile(friendsPath(), friends(), &error))
        m_host.chat().addChatLine(text::toWire(error));
}

// The edit and the labels take the row; the swatch only when all three colours are numbers.
void FriendsPanel::rowClicked(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // Name and labels are filled before the colours are checked, so a row with a bad colour can
    // still be seen and corrected.
    m_name->setText(text::fromWire(cell(row, 0)));
    m_colour->setLabels(cell(row, 1), cell(row, 2), cell(row, 3));
    QByteArray error;
    const std::optional<int> r = colourValue(cell(row, 1), &error);
    // Each colour is read only if the one before it was good, so the message names the first bad
    // one. With "12", "x" and "y", red gives 12, green fails on 'x', and blue is not tried.
    const std::optional<int> g = r ? colourValue(cell(row, 2), &error) : std::nullopt;
    const std::optional<int> b = g ? colourValue(cell(row, 3), &error) : std::nullopt;
    // Testing the last value is enough, because blue has one only when red and green do too.
    if (!b) {
        m_host.chat().addChatLine(error);
        return;
    }
    m_colour->fillSwatch({*r, *g, *b});
}

} // namespace qo::tools::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// The props window (see props_form.h).
#include "avatars/ui/props_form.h"

#include "avatars/preview_av.h"
#include "avatars/prop_matrix.h"
#include "avatars/props_actions.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <functional>

namespace qo::avatars::ui {

// A picture of the model at one screen pixel per picture pixel, colour only, with its presses,
// releases and double clicks handed on in picture pixels.
class ImageView : public QWidget {
public:
    using Mouse = std::function<void(QPoint, Qt::MouseButton)>;
    // The view keeps a getter instead of a picture, so each paint reads the model's current image
    // and nothing has to be pushed into the view. Whatever the getter refers to must live as long
    // as the view.
    ImageView(const char *name, std::function<const QImage &()> image, QWidget *parent)
        : QWidget(parent), m_image(std::move(image))
    {
        setObjectName(QString::fromLatin1(name));
    }
    // Handlers left unset are skipped by the checks in the mouse events, so an owner fills in just
    // the ones it needs.
    Mouse onPress, onRelease, onDoubleClick;

protected:
    // Works on a converted image of its own: scanLine() detaches the data if it is still shared,
    // so forcing the alpha here never changes the model's picture.
    void paintEvent(QPaintEvent *) override
    {
        QImage shown = m_image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < shown.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
            // Sets the alpha byte and leaves the colour alone: 0x00123456 becomes 0xFF123456.
            // Otherwise pixels with zero alpha would let the black window show through.
            for (int x = 0; x < shown.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        // A null image has no rows for the loop and draws nothing, which the icon row of the strip
        // relies on.
        QPainter(this).drawImage(0, 0, shown);
    }
    // The base handler is not called, so the event stays accepted and does not travel on to the
    // parent widget.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (onPress)
            onPress(e->position().toPoint(), e->button());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (onRelease)
            onRelease(e->position().toPoint(), e->button());
    }
    // Qt sends this event in place of the second press, so a double click reaches the handlers as
    // onPress, onRelease, onDoubleClick, onRelease.
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (onDoubleClick)
            onDoubleClick(e->position().toPoint(), e->button());
    }

private:
    std::function<const QImage &()> m_image;
};

namespace {

// A bookmark acts on the release of any button: the right one stores.
class BookmarkButton : public QToolButton {
public:
    // The callback gets true for the right button and false for any other.
    BookmarkButton(std::function<void(bool)> released, QWidget *parent)
        : QToolButton(parent), m_released(std::move(released))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The base class goes first so that the button leaves its pressed state before the
        // bookmark acts.
        QToolButton::mouseReleaseEvent(e);
        // Dragging off the button before letting go cancels the action.
        if (rect().contains(e->position().toPoint()))
            m_released(e->button() == Qt::RightButton);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton)
            return; // a right press must not start the button's own click
        QToolButton::mousePressEvent(e);
    }

private:
    std::function<void(bool)> m_released;
};

// The caption beside an icon button: a click on it runs what the icon runs.
class CaptionLabel : public QLabel {
public:
    CaptionLabel(const QString &caption, std::function<void()> clicked, QWidget *parent)
        : QLabel(caption, parent), m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QLabel::mouseReleaseEvent(e);
        // Just a left release inside the label counts, so the user can back out by dragging away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// Bookmarks count from 1: 1 to 26 give "A" to "Z", and later ones start again with digits, so 27
// gives "1" and 30 gives "4".
QString bookmarkCaption(int n)
{
    return n <= 26 ? QString(QChar('A' + n - 1)) : QString::number(n - 26);
}

// The object name follows the caption, for example "PresetC" for 3 and "Preset4" for 30, which
// keeps the names distinct.
QString bookmarkName(int n)
{
    return QStringLiteral("Preset") + bookmarkCaption(n);
}

} // namespace

// The three build steps must come before the first refresh(), which uses the bars, name fields,
// check box and views they create without testing for null. The sets, preview and actions are held
// by reference and have to outlive the window.
PropsForm::PropsForm(PropMatrix &sets, PreviewAv &preview, PropsActions &actions)
    : QWidget(nullptr, Qt::Window), m_sets(sets), m_preview(preview), m_actions(actions)
{
    setObjectName(QStringLiteral("PropsForm"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // The height follows the setting that shows the strip (the client sets it).
    setFixedWidth(1007);
    // At this height the window ends four pixels below the top of the strip at y = 398. The
    // strip's controls exist all the same and come into sight when the window is made taller.
    resize(1007, 402);
    buildMatrix();
    buildSide();
    buildStrip();
    connect(&m_sets, &PropMatrix::changed, this, [this] { refresh(); });
    // The signal reports later changes only, so the model's present state has to be fetched once
    // by hand.
    refresh();
}

PropsForm::~PropsForm() = default;

// Makes the button as a child of the form, which then owns it, at a position in form coordinates.
// The caller connects the click. An empty hint leaves the button without a tool tip.
QToolButton *PropsForm::button(const char *name, const QString &caption, const QString &hint, QRect at)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setGeometry(at);
    return b;
}

void PropsForm::iconWithCaption(const char *name, const char *caption, const char *hint, QPoint at,
                                std::function<void()> run)
{
    // The icon stands in as the caption's first letter; the label beside it runs the same.
    const QString text = QString::fromLatin1(caption);
    QToolButton *icon = button(name, text.left(1), QString::fromLatin1(hint), {at.x(), at.y(), 20, 20});
    // Takes a copy of `run`; the label below gets the original by move, so this connection has to
    // come first.
    connect(icon, &QToolButton::clicked, this, run);
    auto *label = new CaptionLabel(text, std::move(run), this);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    label->setGeometry(at.x() + 22, at.y(), 72, 20);
}

void PropsForm::buildMatrix()
{
    // The getters passed to the views are called at paint time, so a view shows new model content
    // after a plain update().
    m_matrix = new ImageView("PropMatrix", [this]() -> const QImage & { return m_sets.matrix(); }, this);
    m_matrix->setGeometry(5, 5, kMatrixWidth, kMatrixHeight);
    m_matrix->onPress = [this](QPoint at, Qt::MouseButton b) {
        // pointAt() stands first so that it runs for a press of any button; the right button then
        // adds the prop only if the point was accepted.
        if (m_sets.pointAt(at) && b == Qt::RightButton)
            m_actions.addSelected();
    };
    // The position is not needed: the first press of the double click has already gone through
    // pointAt(), and the action works on the selection.
    m_matrix->onDoubleClick = [this](QPoint, Qt::MouseButton) { m_actions.wearSelected(); };

    auto *viewerPanel = new QWidget(this);
    viewerPanel->setObjectName(QStringLiteral("PropViewerPanel"));
    viewerPanel->setGeometry(585, 5, kPropSide, kPropSide);
    m_viewer = new ImageView("PropViewer", [this]() -> const QImage & { return m_sets.viewer(); }, viewerPanel);
    m_viewer->setGeometry(0, 0, kPropSide, kPropSide);

    // The navigation row starts 3 pixels below the matrix. The bar takes the width left between
    // the buttons with a gap of 2 pixels on each side, and the last button ends level with the
    // matrix's right edge.
    const int y = 5 + kMatrixHeight + 3;
    connect(button("FirstProp1", QStringLiteral("|<"), QStringLiteral("First prop in set."), {5, y, 22, 18}),
            &QToolButton::clicked, this, [this] { m_sets.firstProp(); });
    connect(button("PropsPrior", QStringLiteral("<"), {}, {27, y, 22, 18}), &QToolButton::clicked, this,
            [this] { m_sets.priorPage(); });
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setObjectName(QStringLiteral("PropsGaugeBar1"));
    m_bar->setGeometry(51, y, kMatrixWidth - 92, 18);
    // Only the user's moves set the top: Qt also changes the value when the range shrinks.
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int) {
        // actionTriggered comes before the bar takes over its new value, so the new place must be
        // read from sliderPosition(); value() would still give the old one.
        if (!m_syncing)
            m_sets.scrollMoved(m_bar->sliderPosition());
    });
    connect(button("PropsNext", QStringLiteral(">"), {}, {kMatrixWidth - 39, y, 22, 18}), &QToolButton::clicked,
            this, [this] { m_sets.nextPage(); });
    connect(button("LastProp1", QStringLiteral(">|"), QStringLiteral("Last prop in set."),
                   {kMatrixWidth - 17, y, 22, 18}),
            &QToolButton::clicked, this, [this] { m_sets.lastProp(); });

    // The loop number is captured by value, so each button keeps its own. The buttons sit 15
    // pixels apart: 1 at x = 5, 2 at x = 20.
    for (int n = 1; n <= kBookmarks; ++n) {
        auto *b = new BookmarkButton([this, n](bool right) { m_sets.bookmarkReleased(n, right); }, this);
        b->setObjectName(bookmarkName(n));
        b->setText(bookmarkCaption(n));
        b->setGeometry(5 + (n - 1) * 15, y + 22, 15, 18);
    }
    auto *hint = new QLabel(QStringLiteral("<-Right Click=Set, Left Click=Goto"), this);
    hint->setGeometry(5 + kBookmarks * 15 + 4, y + 22, 260, 18);
}

void PropsForm::buildSide()
{
    struct Op {
        const char *name, *label, *hint;
        void (PropsActions::*run)();
    };
    // The order of the rows is the order on screen, and each entry names the PropsActions method
    // its icon and caption run. An empty hint, as for SaveProp, means no tool tip.
    static const Op ops[] = {
        {"WearProp", "Wear Prop", "Add prop to your AV.", &PropsActions::wearSelected},
        {"AddProp", "Add Prop", "Add prop to your AV.", &PropsActions::addSelected},
        {"GetNaked2", "Naked", "Previous prop.", &PropsActions::getNaked},
        {"PutProp", "Add Props", "Save your AV's props to main prop set.", &PropsActions::putProp},
        {"PutProp2", "Add to 2nd Propset", "Save your AV's props to 2nd prop set.", &PropsActions::putProp2},
        {"SwapPropToLeft", "Swap Left", "Swap With Previous prop.", &PropsActions::swapLeft},
        {"SwapPropToRight", "Swap Right", "Swap With Next Prop.", &PropsActions::swapRight},
        {"CopyTo2ndPropSet", "Copy To 2nd Propset", "Copy to the end of the 2nd prop set.",
         &PropsActions::copyTo2nd},
        {"DeleteProp", "Delete Prop", "Delete prop.", &PropsActions::deleteProp},
        {"InsertProp", "Insert Props", "Insert prop(s) here.", &PropsActions::insertProps},
        {"NamedAVMacros", "Named AVs", "Open the named AV macros list.", &PropsActions::showNamedAvs},
        {"MakeAV", "Make Props", "Make an AV", &PropsActions::makeAv},
        {"EditProp", "Edit Prop", "Send prop to editor.", &PropsActions::editProp},
        {"SaveProp", "Save Prop", "", &PropsActions::saveProp},
        {"NewPropSet", "New Set", "Create a new prop set.", &PropsActions::newSet},
        {"SavePropSet", "Save Set", "Save prop set.", &PropsActions::saveSetAs},
    };
    int i = 0;
    for (const Op &op : ops) {
        // Ten entries fill a column before the next begins: entry 13 counted from 0 lands in
        // column 1, row 3, at (911, 71). The table ends at row 5 of the second column and the two
        // buttons below take rows 6 and 7, so a further entry would cover the first of them.
        iconWithCaption(op.name, op.label, op.hint, {815 + (i / 10) * 96, 5 + (i % 10) * 22},
                        [this, run = op.run] { (m_actions.*run)(); });
        ++i;
    }
    // The row is read when the button is clicked, not now; with no row selected, the name passed
    // on is empty.
    iconWithCaption("LoadPropSet2", "Load 2nd Prop Set", "Single click on a prop set above then click this to load.",
                    {911, 5 + 6 * 22}, [this] { m_sets.loadSet2(selectedSetRow()); });
    iconWithCaption("Show2ndPropSet", "2nd Prop Set", "Show or Hide the 2nd prop set.", {911, 5 + 7 * 22},
                    [this] { m_actions.showSecondSet(); });

    m_vpsGrid = new QTableWidget(1, 1, this);
    m_vpsGrid->setObjectName(QStringLiteral("vpsGrid"));
    m_vpsGrid->horizontalHeader()->hide();
    m_vpsGrid->verticalHeader()->hide();
    m_vpsGrid->verticalHeader()->setDefaultSectionSize(14);
    m_vpsGrid->setColumnWidth(0, 138);
    m_vpsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vpsGrid->setGeometry(585, 235, 160, 110);
    connect(m_vpsGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { m_actions.openSet(selectedSetRow()); });
    m_setName = new QLineEdit(this);
    m_setName->setObjectName(QStringLiteral("PropsSet"));
    m_setName->setReadOnly(true);
    m_setName->setGeometry(585, 348, 160, 20);

    m_previewMode = new QCheckBox(QStringLiteral("Preview AV"), this);
    m_previewMode->setObjectName(QStringLiteral("PropViewerMode"));
    m_previewMode->setGeometry(750, 235, 100, 20);
    // toggled also fires when code changes the box, so a change made by refresh() reaches
    // setMode() as well.
    connect(m_previewMode, &QCheckBox::toggled, this, [this](bool on) { m_preview.setMode(on); });
    for (int n = 1; n <= 9; ++n) {
        // Tiles run left to right in rows of three: tile 5 sits at (772, 280). The temporary name
        // lives until the call ends, which is enough because button() makes its own string from
        // it.
        QToolButton *b = button(QStringLiteral("AVGrid%1").arg(n).toLatin1().constData(), QString::number(n), {},
                                {750 + ((n - 1) % 3) * 22, 258 + ((n - 1) / 3) * 22, 20, 20});
        connect(b, &QToolButton::clicked, this, [this, n] {
            QString error;
            m_preview.drawTile(n, &error);
        });
    }
    connect(button("ClearPreview", QStringLiteral("CLEAR"), {}, {750, 326, 64, 20}), &QToolButton::clicked, this,
            [this] { m_preview.clear(); });
    connect(button("SendIntoProps", QStringLiteral("To Props"), {}, {750, 348, 64, 20}), &QToolButton::clicked,
            this, [this] { m_actions.sendIntoProps(); });
}

void PropsForm::buildStrip()
{
    m_stripPanel = new QWidget(this);
    m_stripPanel->setObjectName(QStringLiteral("Panel6"));
    const int y = 398;
    m_stripPanel->setGeometry(5, y, 540, 55);
    // Static because the getter returns a reference that is used after the lambda has ended. The
    // image is null, so this view paints nothing and serves to catch releases in the 10 pixel row
    // above the pictures.
    static const QImage noImage;
    auto *icons = new ImageView("secondpropseticons", []() -> const QImage & { return noImage; }, m_stripPanel);
    icons->setGeometry(0, 0, 540, 10);
    icons->onRelease = [this](QPoint at, Qt::MouseButton) { m_actions.stripIconReleased(at.x()); };
    // The model and the actions number the strip images from 1, while m_strip counts from 0; hence
    // the k - 1 for both the position and the array. Image 3 stands at x = 2 * kStripSide and is
    // stored in m_strip[2].
    for (int k = 1; k <= kStripImages; ++k) {
        auto *img = new ImageView(QStringLiteral("PropsImage2%1").arg(k).toLatin1().constData(),
                                  [this, k]() -> const QImage & { return m_sets.stripImage(k); }, m_stripPanel);
        img->setGeometry((k - 1) * kStripSide, 10, kStripSide, kStripSide);
        // The flag is true for the left button; every other button passes false.
        img->onPress = [this, k](QPoint, Qt::MouseButton b) { m_actions.stripPressed(k, b == Qt::LeftButton); };
        m_strip[static_cast<std::size_t>(k - 1)] = img;
    }
    const int by = y + 57; // the tall window's last rows
    connect(button("FirstProp2", QStringLiteral("|<"), QStringLiteral("First prop in set."), {5, by, 22, 16}),
            &QToolButton::clicked, this, [this] { m_sets.firstProp2(); });
    m_bar2 = new QScrollBar(Qt::Horizontal, this);
    m_bar2->setObjectName(QStringLiteral("PropsGaugeBar2"));
    m_bar2->setGeometry(29, by, 492, 16);
    // Works like the first bar: user moves arrive here with the new place in sliderPosition(), and
    // m_syncing keeps out moves made during a refresh.
    connect(m_bar2, &QScrollBar::actionTriggered, this, [this](int) {
        if (!m_syncing)
            m_sets.scroll2Moved(m_bar2->sliderPosition());
    });
    connect(button("LastProp2", QStringLiteral(">|"), QStringLiteral("Last prop in set."), {523, by, 22, 16}),
            &QToolButton::clicked, this, [this] { m_sets.lastProp2(); });
    m_set2Name = new QLineEdit(this);
    m_set2Name->setObjectName(QStringLiteral("PropsSet2"));
    m_set2Name->setReadOnly(true);
    m_set2Name->setGeometry(550, y + 10, 160, 20);
}

// Copies the model's state into the controls, one way, each time PropMatrix reports a change. The
// list of set files is not part of this; fillSetList() reads it when the window is shown.
void PropsForm::refresh()
{
    m_syncing = true;
    setWindowTitle(m_sets.caption());
    // The range must be set before the value, because Qt clamps the value to the current range.
    // With an old maximum of 10, a new position of 25 would end up at 10. The second bar needs the
    // same order.
    m_bar->setRange(0, m_sets.bar.max);
    m_bar->setValue(m_sets.bar.position);
    m_bar2->setRange(0, m_sets.bar2.max);
    m_bar2->setValue(m_sets.bar2.position);
    // Drops the four characters of the file extension. chopped() must not be given more than the
    // length, so the count is limited: an empty name, or one of up to four characters, shows as an
    // empty field.
    m_setName->setText(m_sets.activeFile().chopped(std::min<qsizetype>(4, m_sets.activeFile().size())));
    m_set2Name->setText(m_sets.set2File.chopped(std::min<qsizetype>(4, m_sets.set2File.size())));
    if (m_previewMode->isChecked() != m_sets.previewMode)
        m_previewMode->setChecked(m_sets.previewMode);
    m_syncing = false;
    // update() merely queues a repaint, so several refreshes in a row can end in a single paint,
    // which then fetches the latest images through the getters.
    m_matrix->update();
    m_viewer->update();
    for (ImageView *v : m_strip)
        v->update();
}

// Reading the folder on each show picks up sets that were added or removed while the window was
// hidden.
void PropsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fillSetList();
}

// Lists the sets found from the current working folder, so the result depends on where that points
// at the time. Clearing the contents drops the old items, and the row count then follows the new
// list, down to no rows at all.
void PropsForm::fillSetList()
{
    const QStringList rows = propSetRows(QStringLiteral("."));
    m_vpsGrid->clearContents();
    m_vpsGrid->setRowCount(int(rows.size()));
    // The table takes ownership of each item and deletes it when the contents are next cleared.
    for (int r = 0; r < rows.size(); ++r)
        m_vpsGrid->setItem(r, 0, new QTableWidgetItem(rows[r]));
}

// Gives the text of the current cell, or an empty string when there is none; both openSet() and
// loadSet2() can therefore be handed an empty name.
QString PropsForm::selectedSetRow() const
{
    const QTableWidgetItem *item = m_vpsGrid->currentItem();
    return item ? item->text() : QString();
}

} // namespace qo::avatars::ui

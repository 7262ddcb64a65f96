// SPDX-License-Identifier: GPL-3.0-or-later
// The games window's controls.
#include "tools/ui/games_form.h"

#include "common/prompts.h"
#include "common/text_codec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qo::tools::ui {

namespace {

// Builds the window for a trivia game with its question editor and a word scrambler, and leaves
// the game state to the model. Most buttons follow one path: a member function reads the controls,
// calls the model, then calls showState(), which redraws the display from the model. The
// constructor has to build all panels before that first redraw, since it writes to controls in
// each of them. Functions that open a file dialog check afterwards that the window still exists
// before touching it. Enter in the scrambler's edits is caught by an event filter and leads to the
// same model calls as the buttons.
const QString kSetFilter = QStringLiteral("Qo Triva Sets (*.set)");

QString shown(const QByteArray &wire)
{
    return text::fromWire(wire);
}

// The object name is how a control is found later: button(), edit() and grid() search by it.
QLabel *namedLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *namedEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QTableWidget *scoreGrid(QWidget *parent, const char *name, int columns)
{
    // One blank row to begin with; fillScores() and fillWords() never go below that either.
    auto *g = new QTableWidget(1, columns, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// A radio group whose buttons are numbered 0.. in caption order.
QButtonGroup *radioGroup(QWidget *parent, QLayout *into, const char *name, const QString &title,
                         const QStringList &captions)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions[i], box);
        // The id is the caption's position, so checkedId() can be stored directly as a question's
        // index and checkIndex() can use it the other way.
        group->addButton(r, i);
        row->addWidget(r);
    }
    // The captions must not be empty, as the first button is used without a test.
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

// Shows a stored index in a radio group. For example, index 2 in the points group checks "25",
// while index 9 matches no button and leaves the group blank.
void checkIndex(QButtonGroup *group, int index)
{
    if (QAbstractButton *b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An index no button has shows none checked.
    group->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so the rule is lifted for this
    // loop and restored after it.
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

// The model and the prompts are kept by reference and must outlive the window.
GamesForm::GamesForm(GamesModel &model, Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(model), m_prompts(prompts)
{
    setObjectName(QStringLiteral("GamesForm"));
    setWindowTitle(QStringLiteral("Games"));
    auto *top = new QVBoxLayout(this);
    auto *switcher = new QHBoxLayout;
    top->addLayout(switcher);
    auto *trivia = new QToolButton(this);
    trivia->setObjectName(QStringLiteral("TriviaSpeedButton"));
    trivia->setText(QStringLiteral("Trivia"));
    connect(trivia, &QToolButton::clicked, this, [this] { showPanel(true); });
    auto *scrambler = new QToolButton(this);
    scrambler->setObjectName(QStringLiteral("ScramblerSpeedButton"));
    scrambler->setText(QStringLiteral("Scrambler"));
    connect(scrambler, &QToolButton::clicked, this, [this] { showPanel(false); });
    auto *blank = new QToolButton(this);
    blank->setObjectName(QStringLiteral("BlankGameSpeedButton"));
    blank->setText(QStringLiteral("blank"));
    // This button has no action and stays disabled.
    blank->setEnabled(false);
    switcher->addWidget(trivia);
    switcher->addWidget(scrambler);
    switcher->addWidget(blank);
    switcher->addStretch();

    // Created before the two trivia builders run, because they use it as the parent of their
    // panels.
    m_triviaPanel = new QWidget(this);
    m_triviaPanel->setObjectName(QStringLiteral("TriviaPanel"));
    auto *triviaBox = new QVBoxLayout(m_triviaPanel);
    auto *parts = new QHBoxLayout;
    triviaBox->addLayout(parts);
    auto *play = new QToolButton(m_triviaPanel);
    play->setObjectName(QStringLiteral("PlayTriviaSpeedButton"));
    play->setText(QStringLiteral("Play Triva"));
    connect(play, &QToolButton::clicked, this, [this] { showTriviaPart(true); });
    auto *editor = new QToolButton(m_triviaPanel);
    editor->setObjectName(QStringLiteral("TriviaEditorSpeedButton"));
    editor->setText(QStringLiteral("Trivia Editor"));
    connect(editor, &QToolButton::clicked, this, [this] { showTriviaPart(false); });
    parts->addWidget(play);
    parts->addWidget(editor);
    parts->addStretch();
    m_playPanel = buildTriviaPlay();
    m_editorPanel = buildTriviaEditor();
    triviaBox->addWidget(m_playPanel);
    triviaBox->addWidget(m_editorPanel);
    m_scramblerPanel = buildScrambler();
    top->addWidget(m_triviaPanel);
    top->addWidget(m_scramblerPanel);

    // Comes before the set's file name is read and before showState(), so both see the model after
    // its setup.
    m_model.create();
    // The edit shows only the last part of the path.
    m_setName->setText(QFileInfo(m_model.setFileName()).fileName());
    // Both parts of each pair are visible by default, so one of each is hidden here. The window
    // opens on the play part of trivia.
    showPanel(true);
    showTriviaPart(true);
    showState();
}

// A null action gives a disabled button, so a control can have its place in the layout without
// doing anything.
QToolButton *GamesForm::addButton(QWidget *panel, const char *name, const QString &caption, void (GamesForm::*run)())
{
    auto *b = new QToolButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    // The member pointer is captured by value, as the caller's button table is gone once the panel
    // is built.
    if (run)
        connect(b, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
    else
        b->setEnabled(false);
    return b;
}

QWidget *GamesForm::buildTriviaPlay()
{
    auto *panel = new QWidget(m_triviaPanel);
    panel->setObjectName(QStringLiteral("TriviaPlayPanel"));
    auto *grid = new QGridLayout(panel);
    struct Button {
        const char *name;
        const char *caption;
        void (GamesForm::*run)();
    };
    // The order here is the order from left to right. The last two have no action and therefore
    // come out disabled.
    const Button buttons[] = {
        {"TriviaLoadButton", "Load", &GamesForm::loadPlay},
        {"TriviaRoundButton", "Round", &GamesForm::loadRound},
        {"TriviaStartButton", "Start", &GamesForm::triviaStart},
        {"TriviaRulesButton", "Rules", &GamesForm::triviaRules},
        {"TriviaAboutButton", "About", &GamesForm::triviaAbout},
        {"TriviaResetButton", "Reset", &GamesForm::triviaReset},
        {"TriviaHintButton", "Hint", &GamesForm::triviaHint},
        {"TriviaScoresButton", "Scores", &GamesForm::triviaScores},
        {"TriviaSendButton", "Send", &GamesForm::triviaSend},
        {"TriviaPauseButton", "Pause", nullptr},
        {"TriviaEndButton", "End", nullptr},
    };
    // Counts the columns used by the top row. After the loop it is 11, and the wider rows below
    // use it as their span to reach across all the buttons.
    int col = 0;
    for (const Button &b : buttons)
        grid->addWidget(addButton(panel, b.name, QString::fromLatin1(b.caption), b.run), 0, col++);
    auto *perRound = new QHBoxLayout;
    // Each number makes the object name, the caption and the value sent: 25 gives
    // "TriviaPerRound25Button", the text "25" and setQuestionsPerRound(25). It is captured by
    // value, so each button keeps its own.
    for (int n : {10, 20, 25, 50}) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QStringLiteral("TriviaPerRound%1Button").arg(n));
        b->setText(QString::number(n));
        connect(b, &QToolButton::clicked, this, [this, n] { m_model.setQuestionsPerRound(n); });
        perRound->addWidget(b);
    }
    auto *delay = new QComboBox(panel);
    delay->setObjectName(QStringLiteral("TriviaDelayComboBox"));
    delay->addItems({QStringLiteral("1 m"), QStringLiteral("90 s"), QStringLiteral("2 m"), QStringLiteral("3 m")});
    delay->setToolTip(QStringLiteral("Time to answer Qs"));
    delay->setEnabled(false);
    perRound->addWidget(delay);
    auto *team = new QCheckBox(QStringLiteral("Team Mode"), panel);
    team->setObjectName(QStringLiteral("TeamModeCheckBox"));
    team->setEnabled(false);
    perRound->addWidget(team);
    auto *status = namedLabel(panel, "TriviaStatusPanel", QStringLiteral(" Status: Inactive"));
    status->setEnabled(false);
    perRound->addWidget(status);
    grid->addLayout(perRound, 1, 0, 1, col);

    auto *down = addButton(panel, "TQDownButton", QStringLiteral("<"), &GamesForm::triviaDown);
    auto *up = addButton(panel, "TQUpButton", QStringLiteral(">"), &GamesForm::triviaUp);
    m_questionArrows = {down, up};
    // There are no questions to step through before a set is loaded; loadPlay() enables both
    // arrows.
    for (QToolButton *b : m_questionArrows)
        b->setEnabled(false);
    m_activeQ = namedLabel(panel, "ActiveQ");
    m_currentSet = namedLabel(panel, "CurrentTriviaSet");
    grid->addWidget(down, 2, 0);
    grid->addWidget(m_activeQ, 2, 1);
    grid->addWidget(up, 2, 2);
    grid->addWidget(m_currentSet, 2, 3, 1, 4);
    m_qDisplay = namedLabel(panel, "TriviaQDisplay");
    m_aDisplay = namedLabel(panel, "TriviaADisplay");
    m_note = namedLabel(panel, "TriviaNote");
    grid->addWidget(m_qDisplay, 3, 0, 1, col);
    grid->addWidget(m_aDisplay, 4, 0, 1, col);
    grid->addWidget(m_note, 5, 0, 1, col);
    m_triviaPlayers = scoreGrid(panel, "TriviaPlayersGrid", 2);
    grid->addWidget(m_triviaPlayers, 6, 0, 1, col);
    return panel;
}

QWidget *GamesForm::buildTriviaEditor()
{
    auto *panel = new QWidget(m_triviaPanel);
    panel->setObjectName(QStringLiteral("TriviaEditorPanel"));
    auto *box = new QVBoxLayout(panel);
    auto *head = new QHBoxLayout;
    box->addLayout(head);
    head->addWidget(addButton(panel, "TpSpeedButton1", QStringLiteral("|<"), &GamesForm::editorFirst));
    head->addWidget(addButton(panel, "TpSpeedButton2", QStringLiteral("<"), &GamesForm::editorPrevious));
    m_questionNumber = namedLabel(panel, "QuestionNumber");
    head->addWidget(m_questionNumber);
    head->addWidget(addButton(panel, "TpSpeedButton3", QStringLiteral(">"), &GamesForm::editorNext));
    head->addWidget(addButton(panel, "TpSpeedButton4", QStringLiteral(">|"), &GamesForm::editorLast));
    head->addWidget(addButton(panel, "TpNewSetInEditorButton", QStringLiteral("New"), &GamesForm::editorNew));
    head->addWidget(addButton(panel, "TpLoadSetInEditorButton", QStringLiteral("Open"), &GamesForm::editorOpen));
    m_setName = namedEdit(panel, "TpSetNameEdit");
    // Filled from the path chosen in a dialog, never by typing.
    m_setName->setReadOnly(true);
    head->addWidget(m_setName);

    auto *fields = new QGridLayout;
    box->addLayout(fields);
    const struct {
        const char *name;
        const char *label;
        // Names the member that receives the new edit, so one loop can both create the controls
        // and store their pointers.
        QLineEdit *GamesForm::*edit;
        // Used as the longest text the edit accepts, in characters, not as a size on screen.
        int width;
    } edits[] = {
        {"TpEditQuestion", "Q:", &GamesForm::m_question, 200},
        {"TpEditAnswer", " Ans", &GamesForm::m_answer, 50},
        {"TpEditMultiChoiceA", "A:", &GamesForm::m_choiceA, 50},
        {"TpEditMultiChoiceB", "B:", &GamesForm::m_choiceB, 50},
        {"TpEditMultiChoiceC", "C:", &GamesForm::m_choiceC, 50},
        {"TpEditCatagory", "Hint", &GamesForm::m_hint, 200},
    };
    int row = 0;
    for (const auto &e : edits) {
        fields->addWidget(new QLabel(QString::fromLatin1(e.label), panel), row, 0);
        QLineEdit *edit = namedEdit(panel, e.name);
        edit->setMaxLength(e.width);
        // editorQuestion() and showEditorQuestion() use these members without a null test, so each
        // of them needs its row in this table.
        this->*e.edit = edit;
        fields->addWidget(edit, row++, 1);
    }
    m_used = new QCheckBox(QStringLiteral("Used"), panel);
    m_used->setObjectName(QStringLiteral("TpUsedCheckBox"));
    box->addWidget(m_used);
    // The caption order fixes what a stored index means: 0 is 10 points and 3 is 50. Reordering
    // the captions would change the meaning of questions already stored.
    m_points = radioGroup(panel, box, "TpPointsRadioGroup", QStringLiteral("Points"),
                          {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("50")});
    // As with the points, the position is what is stored: 0 for Q/A, 1 for T/F and 2 for M/C.
    m_types = radioGroup(panel, box, "TpQuestionTypeRadioGroup", QStringLiteral("Type"),
                         {QStringLiteral("Q/A"), QStringLiteral("T/F"), QStringLiteral("M/C")});
    return panel;
}

QWidget *GamesForm::buildScrambler()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ScramblerPanel"));
    auto *grid = new QGridLayout(panel);
    m_scramblerWord = namedEdit(panel, "ScramblerWord");
    // This edit, the hint and the word list's edit send their events through eventFilter(), which
    // gives Enter its meaning in each.
    m_scramblerWord->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Word"), panel), 0, 0);
    grid->addWidget(m_scramblerWord, 0, 1);
    grid->addWidget(addButton(panel, "UseWordButton", QStringLiteral("Use Word"), &GamesForm::useWord), 0, 2);
    grid->addWidget(addButton(panel, "RndWordButton", QStringLiteral("Rnd Word"), &GamesForm::randomWord), 0, 3);
    m_scramblerHint = namedEdit(panel, "WordScramblerHint");
    m_scramblerHint->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Hint"), panel), 1, 0);
    grid->addWidget(m_scramblerHint, 1, 1);
    grid->addWidget(addButton(panel, "UseHintButton", QStringLiteral("Use Hint"), &GamesForm::useHint), 1, 2);
    grid->addWidget(addButton(panel, "EndWordButton", QStringLiteral("End Word"), &GamesForm::endWord), 1, 3);
    m_sameWord = namedLabel(panel, "SameWordLabel");
    grid->addWidget(m_sameWord, 2, 0, 1, 4);
    auto *play = new QHBoxLayout;
    play->addWidget(addButton(panel, "ScramblerResetButton", QStringLiteral("Reset"), &GamesForm::scramblerReset));
    play->addWidget(addButton(panel, "ScramblerScoresButton", QStringLiteral("Scores"), &GamesForm::scramblerScores));
    play->addWidget(addButton(panel, "ScramblerAboutButton", QStringLiteral("About"), &GamesForm::scramblerAbout));
    grid->addLayout(play, 3, 0, 1, 4);
    m_scramblerGrid = scoreGrid(panel, "ScramblerGrid", 2);
    grid->addWidget(m_scramblerGrid, 4, 0, 1, 2);

    auto *words = new QVBoxLayout;
    m_wordGrid = scoreGrid(panel, "WordScramblerGrid", 1);
    words->addWidget(m_wordGrid);
    m_wordEdit = namedEdit(panel, "WordScramblerEdit");
    m_wordEdit->installEventFilter(this);
    words->addWidget(m_wordEdit);
    auto *listButtons = new QHBoxLayout;
    // Kept apart from the three buttons below because it is enabled in exactly the opposite case.
    m_wordsLoad = addButton(panel, "LoadWordScramblerButton", QStringLiteral("Load"), &GamesForm::wordsLoad);
    listButtons->addWidget(m_wordsLoad);
    QToolButton *save = addButton(panel, "SaveWordScramblerButton", QStringLiteral("Save"), &GamesForm::wordsSave);
    QToolButton *sort = addButton(panel, "SortWordScramblerButton", QStringLiteral("Sort"), &GamesForm::wordsSort);
    QToolButton *add = addButton(panel, "AddWordScramblerButton", QStringLiteral("Add"), &GamesForm::wordsAdd);
    // These need a loaded word list, and showState() switches them together.
    m_wordListButtons = {save, sort, add};
    for (QToolButton *b : m_wordListButtons)
        listButtons->addWidget(b);
    listButtons->addWidget(addButton(panel, "DelWordScramblerButton", QStringLiteral("Del"), &GamesForm::wordsDelete));
    words->addLayout(listButtons);
    grid->addLayout(words, 4, 2, 1, 2);
    return panel;
}

// Enter in the scrambler's word, its hint and the word list's edit: the key is swallowed.
bool GamesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Anything but a press of Return or Enter takes the default route, so ordinary typing is
    // unaffected.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (watched == m_scramblerWord) {
        // Unlike the button's useWord(), this way passes the word on without testing for an empty
        // edit or a loaded list. The text is copied before the edit is cleared, and the edit is
        // already empty when the model runs.
        const QByteArray typed = text::toWire(m_scramblerWord->text());
        m_scramblerWord->clear();
        m_model.useWord(typed);
        showState();
        return true;
    }
    if (watched == m_scramblerHint) {
        useHint();
        return true;
    }
    if (watched == m_wordEdit) {
        // The Add button is disabled while no list is loaded, but Enter is not, so the test is
        // made here. Without a list the key is still swallowed and the typed word stays in the
        // edit.
        if (m_model.wordListLoaded())
            wordsAdd();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The search goes down through nested panels and matches the type as well as the name. An unknown
// name, or a name belonging to another kind of control, gives null.
QToolButton *GamesForm::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

QLineEdit *GamesForm::edit(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QTableWidget *GamesForm::grid(const QString &name) const
{
    return findChild<QTableWidget *>(name);
}

// Exactly one of the two games is shown. Hiding the trivia panel hides its play and editor parts
// too, and they return in the state they were left in.
void GamesForm::showPanel(bool trivia)
{
    m_triviaPanel->setVisible(trivia);
    m_scramblerPanel->setVisible(!trivia);
}

void GamesForm::showTriviaPart(bool play)
{
    m_playPanel->setVisible(play);
    m_editorPanel->setVisible(!play);
}

// Collects the editor's controls into a question as it stands on screen, saved or not. The
// editor's step functions pass it to the model together with the move.
TriviaQuestion GamesForm::editorQuestion() const
{
    TriviaQuestion q;
    q.question = text::toWire(m_question->text());
    q.answer = text::toWire(m_answer->text());
    q.choiceA = text::toWire(m_choiceA->text());
    q.choiceB = text::toWire(m_choiceB->text());
    q.choiceC = text::toWire(m_choiceC->text());
    q.hint = text::toWire(m_hint->text());
    q.used = m_used->isChecked();
    // checkedId() is -1 when no button is checked, which happens after checkIndex() met an index
    // without a button. Such a question is read back with index 0.
    q.pointsIndex = m_points->checkedId() < 0 ? 0 : m_points->checkedId();
    q.typeIndex = m_types->checkedId() < 0 ? 0 : m_types->checkedId();
    return q;
}

// Overwrites every editor field from the model, so typed changes have to be handed over through
// editorQuestion() before this runs.
void GamesForm::showEditorQuestion()
{
    // The same number picks the question from the set and appears in the caption; question 7 reads
    // "Q# 7 of 50".
    const int n = m_model.editorQuestionNo();
    const TriviaQuestion &q = m_model.set().at(n);
    m_questionNumber->setText(QStringLiteral("Q# %1 of 50").arg(n));
    m_question->setText(shown(q.question));
    m_answer->setText(shown(q.answer));
    m_choiceA->setText(shown(q.choiceA));
    m_choiceB->setText(shown(q.choiceB));
    m_choiceC->setText(shown(q.choiceC));
    m_hint->setText(shown(q.hint));
    m_used->setChecked(q.used);
    checkIndex(m_points, q.pointsIndex);
    checkIndex(m_types, q.typeIndex);
}

void GamesForm::fillScores(QTableWidget *grid, const shell::ScoreGrid &rows)
{
    // An empty table keeps one blank row, so 0 players give 1 row and 4 players give 4.
    grid->setRowCount(int(std::max<qsizetype>(1, rows.size())));
    // Changing the row count leaves the remaining cells as they were. Without this, an emptied
    // table would still show its first old player.
    grid->clearContents();
    for (int r = 0; r < rows.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(shown(rows[r].name)));
        grid->setItem(r, 1, new QTableWidgetItem(shown(rows[r].score)));
    }
}

void GamesForm::fillWords()
{
    const QList<QByteArray> &words = m_model.words();
    // Row r holds word r, which lets wordsDelete() pass the grid's row to the model as it is. An
    // empty list shows one blank row.
    m_wordGrid->setRowCount(int(std::max<qsizetype>(1, words.size())));
    m_wordGrid->clearContents();
    for (int r = 0; r < words.size(); ++r)
        m_wordGrid->setItem(r, 0, new QTableWidgetItem(shown(words[r])));
}

// The single place where the window is brought in line with the model, to be called after anything
// that may have changed it. It redraws everything, including panels that are hidden, so switching
// panels needs no refresh.
void GamesForm::showState()
{
    const shell::ChatQuiz &quiz = m_model.quiz();
    // This rewrites the editor's fields as well, even when the change came from the play part or
    // the scrambler.
    showEditorQuestion();
    m_activeQ->setText(QString::number(quiz.triviaQuestionNo));
    m_qDisplay->setText(shown(m_model.questionDisplay()));
    m_aDisplay->setText(shown(m_model.answerDisplay()));
    m_note->setText(shown(m_model.noteDisplay()));
    m_sameWord->setText(shown(m_model.sameWordLabel()));
    fillScores(m_triviaPlayers, quiz.triviaPlayersGrid);
    fillScores(m_scramblerGrid, quiz.scramblerGrid);
    fillWords();
    const bool loaded = m_model.wordListLoaded();
    // Load is offered only until a list is loaded; from then on Save, Sort and Add are available
    // instead.
    m_wordsLoad->setEnabled(!loaded);
    for (QToolButton *b : m_wordListButtons)
        b->setEnabled(loaded);
}

// The result is empty both when the user cancels and when the window was destroyed during the
// dialog. Callers must return at once on an empty result without touching a member, since the
// object may be gone.
std::optional<QString> GamesForm::askSet(const QString &caption)
{
    // A dialog can run its own event loop, in which this window may be deleted. The guarded
    // pointer turns null in that case, and being a local it can still be read.
    const QPointer<GamesForm> alive(this);
    std::optional<QString> path = m_prompts.askOpenPath(caption, QDir::currentPath(), kSetFilter);
    if (!alive)
        return std::nullopt;
    return path;
}

void GamesForm::editorFirst()
{
    // The arguments are evaluated before the call, so the fields are read while they still show
    // the question being left. showState() then fills them with the one arrived at.
    m_model.stepEditor(GamesModel::EditorStep::First, editorQuestion());
    showState();
}

void GamesForm::editorPrevious()
{
    m_model.stepEditor(GamesModel::EditorStep::Previous, editorQuestion());
    showState();
}

void GamesForm::editorNext()
{
    m_model.stepEditor(GamesModel::EditorStep::Next, editorQuestion());
    showState();
}

void GamesForm::editorLast()
{
    m_model.stepEditor(GamesModel::EditorStep::Last, editorQuestion());
    showState();
}

void GamesForm::editorNew()
{
    const QPointer<GamesForm> alive(this);
    const std::optional<QString> path =
        m_prompts.askSavePath(QStringLiteral("New Trivia Set"), QDir::currentPath(), QString(), kSetFilter);
    // The window is tested first. A cancelled dialog leaves the current set and its name as they
    // are.
    if (!alive || !path)
        return;
    m_model.newSet(*path);
    // The name is set here because showState() does not cover it.
    m_setName->setText(QFileInfo(*path).fileName());
    showState();
}

void GamesForm::editorOpen()
{
    const std::optional<QString> path = askSet(QStringLiteral("Open Trivia Set"));
    if (!path)
        return;
    m_model.openSet(*path);
    m_setName->setText(QFileInfo(*path).fileName());
    showState();
}

void GamesForm::loadPlay()
{
    const std::optional<QString> path = askSet(QStringLiteral("Load Trivia Set"));
    // Covers a cancelled dialog and a destroyed window alike, so nothing below runs on a dead
    // object.
    if (!path)
        return;
    m_model.loadForPlay(*path);
    // The play part has its own label for the set, separate from the editor's name edit, as the
    // two can have different files open.
    m_currentSet->setText(QFileInfo(*path).fileName());
    for (QToolButton *b : m_questionArrows)
        b->setEnabled(true);
    showState();
}

// Does not use askSet(), because here a cancelled dialog must be told apart from a destroyed
// window: the first still reaches the model, the second must not.
void GamesForm::loadRound()
{
    const QPointer<GamesForm> alive(this);
    const std::optional<QString> path = m_prompts.askOpenPath(QStringLiteral("Load Trivia Round"), QDir::currentPath(), kSetFilter);
    if (!alive)
        return;
    // The path is passed on even when it is empty, so the model learns of a cancelled choice too.
    m_model.loadRound(path);
    // After a cancelled dialog the label keeps the name it had.
    if (path)
        m_currentSet->setText(QFileInfo(*path).fileName());
    showState();
}

void GamesForm::triviaDown()
{
    m_model.questionDown();
    showState();
}

void GamesForm::triviaUp()
{
    m_model.questionUp();
    showState();
}

void GamesForm::triviaStart()
{
    // The redraw comes after the model call, so the labels and grids show the state that starting
    // has left.
    m_model.start();
    showState();
}

void GamesForm::triviaRules()
{
    m_model.rules();
}

void GamesForm::triviaAbout()
{
    m_model.about();
}

void GamesForm::triviaReset()
{
    // Goes through the model instead of clearing the grid directly; the redraw then fills the grid
    // from the model's table.
    m_model.resetTrivia();
    showState();
}

void GamesForm::triviaHint()
{
    m_model.hint();
}

void GamesForm::triviaScores()
{
    m_model.triviaScores();
}

void GamesForm::triviaSend()
{
    m_model.send();
    showState();
}

void GamesForm::wordsLoad()
{
    m_model.loadWords();
    showState();
}

// Reached from the Add button and from Enter in the edit. Both make sure beforehand that a list is
// loaded: the button by being disabled, the key by a test in eventFilter().
void GamesForm::wordsAdd()
{
    m_model.addWord(text::toWire(m_wordEdit->text()));
    m_wordEdit->clear();
    showState();
}

void GamesForm::wordsDelete()
{
    // The row is -1 when nothing is current and is handed on unchanged, so the decision about it
    // lies with the model.
    m_model.deleteWord(m_wordGrid->currentRow());
    showState();
}

void GamesForm::wordsSort()
{
    // The redraw is needed because row numbers must match the new word order before the next
    // delete.
    m_model.sortWords();
    showState();
}

void GamesForm::wordsSave()
{
    m_model.saveWords();
}

void GamesForm::randomWord()
{
    // Only places the word in the edit, where it can still be changed. It is put to use by the
    // button or by Enter.
    m_scramblerWord->setText(shown(m_model.randomWord()));
}

void GamesForm::useWord()
{
    // The button does nothing without a loaded list or with an empty edit, and a word typed too
    // early stays in place.
    if (!m_model.wordListLoaded() || m_scramblerWord->text().isEmpty())
        return;
    // Copied first, because the next line empties the edit.
    const QByteArray typed = text::toWire(m_scramblerWord->text());
    m_scramblerWord->clear();
    m_model.useWord(typed);
    showState();
}

// Shared by the button and by Enter in the hint edit. The text is passed on even when empty, and
// the edit is cleared afterwards for the next hint.
void GamesForm::useHint()
{
    m_model.useHint(text::toWire(m_scramblerHint->text()));
    m_scramblerHint->clear();
}

void GamesForm::endWord()
{
    m_model.endWord();
}

void GamesForm::scramblerReset()
{
    // Resetting one game leaves the other's table alone at this level; the two have separate calls
    // in the model.
    m_model.resetScrambler();
    showState();
}

void GamesForm::scramblerScores()
{
    m_model.scramblerScores();
}

void GamesForm::scramblerAbout()
{
    m_model.scramblerAbout();
}

} // namespace qo::tools::ui

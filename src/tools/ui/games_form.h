// SPDX-License-Identifier: GPL-3.0-or-later
// The games window "Games": the trivia panel (play and editor) and the word scrambler panel over
// GamesModel. The grids show the shared game state, which the chat log writer also changes: the
// client calls showState() after each answer it scored.
#pragma once

#include "tools/games_model.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace qo {
class Prompts;
}

namespace qo::tools::ui {

class GamesForm : public QWidget {
    Q_OBJECT
public:
    GamesForm(GamesModel &model, Prompts &prompts, QWidget *parent = nullptr);

    GamesModel &model() { return m_model; }
    // Everything shown from the model and the shared state.
    void showState();

    // A button of the window by object name; nullptr for none.
    QToolButton *button(const QString &name) const;
    QLineEdit *edit(const QString &name) const;
    QTableWidget *grid(const QString &name) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTriviaPlay();
    QWidget *buildTriviaEditor();
    QWidget *buildScrambler();
    QToolButton *addButton(QWidget *panel, const char *name, const QString &caption, void (GamesForm::*run)());
    void showPanel(bool trivia);
    void showTriviaPart(bool play);
    TriviaQuestion editorQuestion() const;
    void showEditorQuestion();
    void fillScores(QTableWidget *grid, const shell::ScoreGrid &rows);
    void fillWords();
    std::optional<QString> askSet(const QString &caption);

    void editorFirst();
    void editorPrevious();
    void editorNext();
    void editorLast();
    void editorNew();
    void editorOpen();
    void loadPlay();
    void loadRound();
    void triviaDown();
    void triviaUp();
    void triviaStart();
    void triviaRules();
    void triviaAbout();
    void triviaReset();
    void triviaHint();
    void triviaScores();
    void triviaSend();
    void wordsLoad();
    void wordsAdd();
    void wordsDelete();
    void wordsSort();
    void wordsSave();
    void randomWord();
    void useWord();
    void useHint();
    void endWord();
    void scramblerReset();
    void scramblerScores();
    void scramblerAbout();

    GamesModel &m_model;
    Prompts &m_prompts;
    QWidget *m_triviaPanel = nullptr, *m_scramblerPanel = nullptr, *m_playPanel = nullptr, *m_editorPanel = nullptr;
    // Editor.
    QLabel *m_questionNumber = nullptr;
    QLineEdit *m_question = nullptr, *m_answer = nullptr, *m_choiceA = nullptr, *m_choiceB = nullptr,
              *m_choiceC = nullptr, *m_hint = nullptr, *m_setName = nullptr;
    QCheckBox *m_used = nullptr;
    QButtonGroup *m_points = nullptr, *m_types = nullptr;
    // Play.
    QLabel *m_activeQ = nullptr, *m_currentSet = nullptr, *m_qDisplay = nullptr, *m_aDisplay = nullptr,
           *m_note = nullptr;
    QTableWidget *m_triviaPlayers = nullptr;
    QList<QToolButton *> m_questionArrows;
    // Scrambler.
    QTableWidget *m_scramblerGrid = nullptr, *m_wordGrid = nullptr;
    QLineEdit *m_wordEdit = nullptr, *m_scramblerWord = nullptr, *m_scramblerHint = nullptr;
    QLabel *m_sameWord = nullptr;
    QToolButton *m_wordsLoad = nullptr;
    QList<QToolButton *> m_wordListButtons; // Save, Sort, Add: enabled once the list is loaded
};

} // namespace qo::tools::ui

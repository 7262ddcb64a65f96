// SPDX-License-Identifier: GPL-3.0-or-later
// The tool windows over their models: the games window plays on the chat log writer's game
// state, which the writer scores; the tours window and the log window's tour band step through
// the list tags' one tour.
#include "app/client_parts.h"
#include "app/install.h"
#include "connection/client_context.h"
#include "tools/games_model.h"
#include "app/not_available.h"
#include "app/settings_panels_control.h"
#include "app/staff_window_control.h"
#include "shell/client_core.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "room/keyboard_input.h"
#include "room/own_av.h"
#include "room/ui/room_av_strip.h"
#include "tools/room_move_band.h"
#include "tools/spot_nudge_band.h"
#include "tools/ui/room_editor_form.h"
#include "tools/ui/av_macro_strip.h"
#include "tools/skin_file.h"
#include "tools/staff_badge.h"
#include "connection/list_tags.h"
#include "shell/ui/user_profile_form.h"
#include "tools/profile_friend.h"
#include "shell/ui/buddies_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sounds_form.h"
#include "tools/ui/friends_panel.h"
#include "tools/ui/games_form.h"
#include "tools/ui/log_form.h"
#include "tools/ui/room_lock_icon.h"
#include "tools/ui/setup_form.h"
#include "tools/ui/sounds_binding.h"
#include "tools/ui/tours_form.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>
#include <QToolButton>

namespace qo::app {

namespace {

// The desktop's opener and folder dialog for the sounds window.
class DesktopSounds final : public tools::ui::SoundsDesktop {
public:
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
    std::optional<QString> chooseFolder(const QString &from) override
    {
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Add Dir"), from);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }
};

// The settings window's friends panel: its edits filled with the profile's friend, then Add and Save.
class SetupFriendsEditor final : public tools::FriendsEditor {
public:
    explicit SetupFriendsEditor(ClientParts &p) : m_parts(p) {}
    void addAndSaveFriend(const tools::FriendEntry &entry) override
    {
        tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr;
        if (!setup)
            return;
        tools::ui::FriendsPanel &friends = setup->friendsPanel();
        friends.fillEdits(entry.name, entry.red, entry.green, entry.blue);
        friends.addFriend();
        friends.saveFriends();
    }

private:
    ClientParts &m_parts;
};

// The skin file, applied once, at the log window's first showing.
void applySkin(ClientParts &p)
{
    const QString path = paths::findNoCase(QStringLiteral("."), QString::fromLatin1(names::kSkinFile));
    const QList<QImage> icons = tools::readSkin(path, p.chatLog);
    shell::ui::MainWindow *main = p.windows->mainWindow();
    QImage band = main->toolBandPicture();
    QImage avButtons = p.avStrip ? p.avStrip->picture() : QImage();
    for (int n = 1; n <= icons.size(); ++n) {
        const QImage &icon = icons[n - 1];
        const tools::SkinCell cell = tools::skinCell(n);
        const QString target = QString::fromLatin1(cell.target);
        if (n <= 6) {
            tools::drawSkinIcon(band, cell.left, icon);
        } else if (n <= 11) {
            tools::drawSkinIcon(avButtons, cell.left, icon);
        } else if (QAction *action = p.logForm->staffAction(target)) {
            action->setIcon(QIcon(QPixmap::fromImage(icon)));
        } else if (auto *lock = p.logForm->findChild<tools::ui::RoomLockIcon *>(target)) {
            lock->setPicture(icon);
        }
    }
    if (!icons.isEmpty()) {
        main->setToolBandPicture(band);
        p.frame.setToolBand(band);
    }
    if (icons.size() >= 7 && p.avStrip)
        p.avStrip->setPicture(avButtons);
}

class FirstShowSkin final : public QObject {
public:
    explicit FirstShowSkin(ClientParts &p) : QObject(p.logForm), m_parts(p) { p.logForm->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == m_parts.logForm) {
            m_parts.logForm->removeEventFilter(this);
            applySkin(m_parts);
            deleteLater();
        }
        return false;
    }

private:
    ClientParts &m_parts;
};

// The room move band's presses and hover hints on its strip button; it rests while the room
// editor is open.
class RoomMoveBandControl final : public QObject, public tools::RoomMoveBandHost {
public:
    RoomMoveBandControl(ClientParts &p, QWidget *button)
        : QObject(button), m_parts(p), m_button(button), m_band(*p.context, p.prompts(), *this)
    {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    bool bandVisible() const override { return m_button->isVisible(); }
    bool authorIconVisible() const override
    {
        const QAction *author = m_parts.logForm->staffAction(QStringLiteral("AuthorIcon"));
        return author && author->isVisible();
    }
    bool roomEditorActive() const override { return m_parts.roomEditor.active(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_band.press(int(static_cast<QMouseEvent *>(event)->position().x()));
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            if (const std::optional<QByteArray> hint = tools::roomMoveHint(int(move->position().x()))) {
                m_button->setToolTip(QString::fromLatin1(*hint));
                QToolTip::showText(move->globalPosition().toPoint(), m_button->toolTip(), m_button);
            }
        }
        return false;
    }

private:
    ClientParts &m_parts;
    QWidget *m_button;
    tools::RoomMoveBand m_band;
};

// The spot nudge band's presses on its strip button, acting on the room editor's rectangle edits
// while the editor opened from the author icon is active.
class SpotNudgeBandControl final : public QObject, public tools::SpotNudgeEditor {
public:
    SpotNudgeBandControl(ClientParts &p, QToolButton *button) : QObject(button), m_parts(p), m_button(button)
    {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::MouseButtonPress)
            return false;
        const QAction *band = m_button->defaultAction();
        if (band && band->isEnabled() && m_parts.roomEditor.active() && m_parts.roomEditor.window()) {
            const auto *press = static_cast<QMouseEvent *>(event);
            tools::pressSpotNudgeBand(*this, int(press->position().x()), press->modifiers().testFlag(Qt::ShiftModifier));
        }
        return true;
    }

    QByteArray editText(Edit edit) const override
    {
        const QLineEdit *e = lineEdit(edit);
        return e ? e->text().toLatin1() : QByteArray();
    }
    // The edit shows the value and the editor's model takes it, as if it had been typed.
    void setEditValue(Edit edit, int value) override
    {
        tools::RoomEditorModel *model = m_parts.roomEditor.model();
        QLineEdit *e = lineEdit(edit);
        if (!model || !e)
            return;
        e->setText(QString::number(value));
        model->setText(kEdits[int(edit)], e->text());
    }
    void previousSpot() override { click("SRSpotDec"); }
    void nextSpot() override { click("SRSpotInc"); }
    void testRoom() override { click("SRTestRoomSpeedButton"); }
    // The same message box the editor's own conversions show.
    void conversionFailed(const QByteArray &message) override { m_parts.prompts().showMessage(QString::fromLatin1(message)); }

private:
    QLineEdit *lineEdit(Edit edit) const
    {
        tools::ui::RoomEditorForm *editor = m_parts.roomEditor.window();
        return editor ? editor->edit(kEdits[int(edit)]) : nullptr;
    }
    void click(const char *name)
    {
        tools::ui::RoomEditorForm *editor = m_parts.roomEditor.window();
        if (QToolButton *b = editor ? editor->button(name) : nullptr)
            b->click();
    }

    static constexpr const char *kEdits[] = {"RmSpotXEdit", "RmSpotYEdit", "RmSpotWidthEdit", "RmSpotHeightEdit"};
    ClientParts &m_parts;
    QToolButton *m_button;
};

// The AV-macro strip's presses: wear a macro (my own AV; refused while pinned), or save my worn AV
// into one. Both need my own slot.
class AvMacroStripControl final : public tools::ui::AvMacroStripActions {
public:
    explicit AvMacroStripControl(ClientParts &p) : m_parts(p) {}
    void wearAvMacro(int slot) override
    {
        if (!m_parts.ownAv)
            return;
        m_parts.ownAv->wearAvMacroSlot(slot);
        if (shell::ui::MainWindow *main = m_parts.windows->mainWindow()) {
            main->activateWindow();
            if (QLineEdit *chat = main->chatLine())
                chat->setFocus();
        }
    }
    void saveAvMacro(int slot) override
    {
        connection::RoomUsers &users = m_parts.users;
        const connection::RoomUserRec *me = users.at(users.myUserIndex());
        if (!me || !room::saveCurrentAvAsMacro(*me, m_parts.shell.avMacros, slot))
            return;
        if (m_parts.avMacroStrip)
            m_parts.avMacroStrip->showMacro(slot, me->av.frameCount > 0 ? &me->av.props[0] : nullptr);
    }

private:
    ClientParts &m_parts;
};

} // namespace

shell::ui::ToolWindowFactories toolWindowFactories(ClientParts &p)
{
    shell::ui::ToolWindowFactories f;
    f.games = [&p] {
        p.gameDice = std::make_unique<tools::SeededDice>(
            p.options.gameSeed.value_or(std::uint32_t(QDateTime::currentMSecsSinceEpoch())));
        p.games = std::make_unique<tools::GamesModel>(*p.context, p.chatLog.quiz(), *p.gameDice);
        p.gamesForm = new tools::ui::GamesForm(*p.games, p.prompts());
        return p.gamesForm;
    };
    f.tours = [&p] {
        // The band lives on the log window (made before this row), where the list tags find it.
        auto *band = new tools::ui::TourBand(*p.lists, p.logForm);
        band->raise();
        return new tools::ui::ToursForm(*p.context, p.logForm);
    };
    return f;
}

void attachToolWindows(ClientParts &p)
{
    p.soundsDesktop = std::make_unique<DesktopSounds>();
    p.sounds = new tools::ui::SoundsBinding(*p.windows->soundsForm(), *p.context, p.chatLog, *p.soundsDesktop);
    // The buddies window views the settings window's buddy list: one list, saved by that window.
    if (tools::ui::SetupForm *setup = p.settingsPanels ? p.settingsPanels->setupForm() : nullptr)
        p.windows->buddiesForm()->showBuddies(setup->buddiesModel());
    // The badge changer: the menu panels close, then a press while empowered steps the badge.
    if (QAction *badge = p.logForm->staffAction(QStringLiteral("ToolBandB"))) {
        QObject::connect(badge, &QAction::triggered, p.logForm, [&p] {
            p.logForm->showMenuPanel(0);
            tools::pressBadge(p.staff.empowered, p.core->session().connected.load(), p.staff.myBadge, *p.staffWindows,
                              p.core->connection());
        });
    }
    // The lock icons stand out of view until a room-state line places them.
    for (const bool locked : {true, false})
        (new tools::ui::RoomLockIcon(*p.context, locked, tools::kStaffStripTop, p.logForm))->raise();
    p.avMacroActions = std::make_unique<AvMacroStripControl>(p);
    p.avMacroStrip = new tools::ui::AvMacroStrip(*p.avMacroActions, p.logForm);
    p.avMacroStrip->move(p.logForm->width() - tools::ui::AvMacroStrip::kWidth - tools::ui::TourBand::kWidth - 2,
                         tools::kStaffStripTop);
    p.avMacroStrip->raise();
    new FirstShowSkin(p);
    if (auto *move = p.logForm->findChild<QToolButton *>(QStringLiteral("RoomMoveToolBand")))
        new RoomMoveBandControl(p, move);
    if (auto *nudge = p.logForm->findChild<QToolButton *>(QStringLiteral("ToolBandC")))
        new SpotNudgeBandControl(p, nudge);
    p.friendsEditor = std::make_unique<SetupFriendsEditor>(p);
    shell::ui::UserProfileForm *profile = p.windows->userProfileForm();
    QObject::connect(profile->addToFriendsButton(), &QToolButton::clicked, profile, [&p, profile] {
        tools::addFriendFromProfile(profile->profileUserName(), profile->profileColour(), *p.friendsEditor, p.chatLog);
    });
}

} // namespace qo::app

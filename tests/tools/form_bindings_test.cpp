// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/connect_binding.h"
#include "tools/staff_sign_on.h"

#include "connection/staff_tags.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/connect_form.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qo;

namespace {

// Sends the key press straight to the widget, so its handlers have finished when this returns and
// the caller can check the result on the next line. No release event follows, so what the tests
// expect must happen on the press itself. A line edit inserts the event's text, not its key code,
// so typing a character needs the text as well.
void press(QWidget *w, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
}

} // namespace

TEST(AuthenticateForm, EnterInThePasswordSignsOnAndOfflineSaysNothingWasSent)
{
    shell::ui::AuthenticateForm form;
    QWidget mainWindow;
    test::ContextFixture c;
    test::RecordingSender &sender = c.sender;
    test::RecordingChatLog &chat = c.chat;
    connection::StringCipher cipher;
    c.session.authChallenge = "CH";
    c.session.connected = true;
    connection::StaffState staff;
    staff.myBadge = 2;
    // The challenge, the connection and the badge are set before the binding exists, and it is
    // given the same context, so one object can be driven through the online and the offline case.
    tools::ui::AuthenticateBinding binding(form, c.ctx, staff, cipher, mainWindow);
    EXPECT_EQ(form.windowTitle(), "Authentication");
    auto *name = form.findChild<QLineEdit *>("AuthenticateName");
    auto *password = form.findChild<QLineEdit *>("AuthenticatePassword");
    ASSERT_TRUE(name && password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    form.show();
    press(name, Qt::Key_Return); // Enter in the name field does nothing special
    EXPECT_TRUE(sender.taken().isEmpty());
    name->setText("boss");
    press(password, Qt::Key_Return); // empty password: nothing, the dialog stays
    EXPECT_TRUE(form.isVisible());
    password->setText("pw");
    press(password, Qt::Key_Return);
    // taken() also empties the recorder: the one packet found here is gone by the later offline
    // check, which can then expect an empty list.
    const QList<QByteArray> sent = sender.taken();
    ASSERT_EQ(sent.size(), 1);
    // The first 12 bytes are left out of the decryption. The rest must open to the challenge CH,
    // the badge 2, then the name and password with a comma between. A failed decryption becomes an
    // empty array, which fails the comparison instead of the access.
    EXPECT_EQ(cipher.decryptString(sent[0].mid(12)).value_or(QByteArray()), "CH2boss,pw");
    EXPECT_FALSE(form.isVisible());

    c.session.connected = false;
    form.show();
    binding.signOn();
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_FALSE(form.isVisible());
    // Comparing the whole log, not just its last line, also shows that the earlier online sign-on
    // added nothing to it.
    EXPECT_EQ(chat.lines, QList<QByteArray>{tools::kStaffOfflineLine});
    EXPECT_EQ(binding.password(), "pw"); // kept for a later re-sign-on
}

namespace {

// With no open connection and no servers found, the model can be tested without a network.
struct NoPeers : tools::ConnectPeers {
    bool connectionOpen() const override { return false; }
    void closeConnection() override {}
    QList<std::pair<QByteArray, QByteArray>> foundServers() override { return {}; }
};

} // namespace

TEST(ConnectForm, PortSwallowsLettersAndServerEnterConnects)
{
    test::TempAppDir dir;
    test::ContextFixture c;
    NoPeers peers;
    shell::ServerFavorite config;
    shell::FavouritesFile file(dir.path());
    platform::MemorySecretStore secrets;
    tools::ConnectModel model(c.ctx, c.media, c.view, peers, config, file, secrets);
    shell::ui::ConnectForm form;
    // Declared after the form and the model it refers to, so it is destroyed before either of
    // them.
    tools::ui::ConnectBinding binding(form, model);
    QLineEdit *port = form.portEdit();
    QLineEdit *server = form.serverEdit();
    EXPECT_EQ(port->text(), "8080");
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.windowTitle(), "Qo Directory and Favorites.");
    form.show();
    port->setFocus();
    // setText leaves the cursor at the end, so the digit typed below is appended: 80 becomes 801.
    // If the letter were let through, the text would be 80a1.
    port->setText("80");
    press(port, Qt::Key_A, "a");
    press(port, Qt::Key_1, "1");
    EXPECT_EQ(port->text(), "801");
    form.nameEdit()->setText("Me");
    form.trustedServer()->setChecked(true);
    server->setText("chat.example");
    press(server, Qt::Key_Return);
    EXPECT_TRUE(c.session.connectRequested);
    EXPECT_EQ(c.session.serverAddress, "chat.example");
    EXPECT_EQ(c.session.serverPortText, "801");
    EXPECT_EQ(c.session.signOnName, "Me");
    EXPECT_TRUE(model.fields.trusted);
    EXPECT_FALSE(form.isVisible()); // Connect hides the window
    EXPECT_EQ(form.favouritesSave()->objectName(), "FavoritesSaveSpeedButton");
    // The lookup by object name must give the very button the accessor returns. The cast brings
    // both pointers to the same base type for the comparison.
    EXPECT_EQ(form.findChild<QAbstractButton *>("FavoritesSaveSpeedButton"), static_cast<QAbstractButton *>(form.favouritesSave()));
}

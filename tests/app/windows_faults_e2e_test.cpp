// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog, the profile window and the log window's staff strip in the running
// client against the scripted server: every field has its caption beside it and no control covers
// another; the staff strip's tools stand whole between the menu row and the chat log; a profile
// from the server shows its prop's picture once the prop arrives (pulled part by part, or its
// picture fetched from the media port) and its chat colour on the " Chat " label.
#include "http_media_server.h"
#include "running_client.h"

#include "avatars/prop_image.h"
#include "avatars/prop_record.h"
#include "connection/chunk_codec.h"
#include "connection/prop_header.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/user_profile_form.h"
#include "tools/log_window_model.h"
#include "tools/ui/log_form.h"

#include <QAction>
#include <QBuffer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// The caption label whose buddy is `field`, among `window`'s labels.
QLabel *captionOf(QWidget *window, const QWidget *field)
{
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy() == field)
            return l;
    }
    return nullptr;
}

// Names of the visible direct children of `window` that overlap another one.
QStringList overlapping(QWidget *window)
{
    QList<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown << w;
    }
    QStringList out;
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                out << shown[i]->objectName() + QStringLiteral("/") + shown[j]->objectName();
    return out;
}

// A prop whose pixels differ from each other; (0, 0) is transparent, all others opaque.
avatars::PropRec prop(const QByteArray &id)
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(255 - y), std::uint8_t(x ^ y), 255});
    }
    p.setPixel(0, 0, {1, 2, 3, 0});
    p.setId(id);
    p.setName("Face");
    return p;
}

QRgb opaque(const avatars::PlanePixel &p)
{
    return qRgb(p.r, p.g, p.b);
}

// The profile window shows `p`: its picture and what the screen shows of it, with the preview's
// own colour where the prop is transparent.
bool showsProp(shell::ui::UserProfileForm *form, const avatars::PropRec &p)
{
    const QImage picture = form->propPicture();
    const QImage screen = form->pictureLabel()->grab().toImage();
    for (const QPoint at : {QPoint(9, 4), QPoint(200, 17), QPoint(223, 223)}) {
        const QRgb want = opaque(p.pixel(at.x(), at.y()));
        if (qRgb(qRed(picture.pixel(at)), qGreen(picture.pixel(at)), qBlue(picture.pixel(at))) != want
            || (screen.pixel(at) & 0xFFFFFF) != (want & 0xFFFFFF))
            return false;
    }
    return picture.pixel(0, 0) == qRgb(96, 96, 116);
}

} // namespace

// Each field of the two windows has its caption, with the exact text, on its left in the same row;
// no control covers another, and the prop picture is 224 by 224.
TEST(WindowsFaultsE2e, FieldsHaveTheirCaptionsBesideThem)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::AuthenticateForm *staff = c.windows->authenticateForm();
    shell::ui::UserProfileForm *profile = c.windows->userProfileForm();
    ASSERT_TRUE(staff && profile);
    staff->show();
    profile->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(staff->windowTitle(), QStringLiteral("Authentication"));
    EXPECT_EQ(profile->windowTitle(), QStringLiteral("User Profile"));

    struct Case {
        QWidget *window;
        const char *field;
        const char *caption;
    };
    const Case cases[] = {
        {staff, "AuthenticateName", "Name:"},   {staff, "AuthenticatePassword", "Password:"},
        {profile, "ProfileName", "Name:"},      {profile, "ProfileEmail", "Email:"},
        {profile, "ProfileAbout1", "About:"},   {profile, "ProfileURL", "www:"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        QWidget *field = k.window->findChild<QWidget *>(QString::fromLatin1(k.field));
        ASSERT_NE(field, nullptr);
        QLabel *caption = captionOf(k.window, field);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QString::fromLatin1(k.caption));
        EXPECT_TRUE(caption->isVisible());
        const QRect f = field->geometry(), l = caption->geometry();
        EXPECT_LE(l.right(), f.left()) << "the caption stands left of its field";
        EXPECT_TRUE(l.center().y() >= f.top() && l.center().y() <= f.bottom()) << "in the field's row";
        EXPECT_GE(l.width(), caption->fontMetrics().horizontalAdvance(caption->text())) << "the whole text";
        EXPECT_TRUE(k.window->rect().contains(f) && k.window->rect().contains(l));
    }

    // The buttons and the labels without a field keep their own captions.
    EXPECT_EQ(staff->signOnButton()->text(), QStringLiteral("Sign On"));
    EXPECT_EQ(staff->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(staff->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(profile->chatColourLabel()->objectName(), QStringLiteral("LogChatColor"));
    EXPECT_EQ(profile->chatColourLabel()->text(), QStringLiteral(" Chat "));
    EXPECT_EQ(profile->pictureLabel()->objectName(), QStringLiteral("ProfilePropImage"));
    EXPECT_EQ(profile->pictureLabel()->size(), QSize(224, 224));
    for (int n = 2; n <= 5; ++n)
        EXPECT_TRUE(profile->aboutLabel(n)->isVisible()) << n;
    EXPECT_EQ(overlapping(staff), QStringList());
    EXPECT_EQ(overlapping(profile), QStringList());
}

// With every power granted, each tool of the staff strip is whole: below the menu row, above the
// chat log, its caption inside it, beside the others.
TEST(WindowsFaultsE2e, StaffStripStandsWholeBelowTheMenuRow)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    for (const char *tag : {"[MODERATOR ]", "[ADMINISTER]", "[CARPENTER ]"})
        c.server.inject(" ", tag, "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    log->show();
    QCoreApplication::processEvents();

    QList<QRect> menuRow;
    for (const char *name : {"FileSpeedButton", "EditSpeedButton", "AvatarSpeedButton", "PeopleSpeedButton",
                             "PlacesSpeedButton", "ActionsSpeedButton", "SoundsSpeedButton", "WindowsSpeedButton",
                             "HelpSpeedButton"})
        menuRow << log->button(QString::fromLatin1(name))->geometry();
    const int logTop = log->logRichEdit()->geometry().top();
    EXPECT_EQ(logTop, tools::kLogTop);

    QList<QRect> tools;
    for (const char *name : {"AdminIcon", "AuthorIcon", "ToolBandB", "RoomMoveToolBand", "ToolBandCop"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(log->staffAction(QString::fromLatin1(name))->isVisible());
        auto *tool = log->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(tool, nullptr);
        ASSERT_TRUE(tool->isVisible());
        const QRect r(tool->mapTo(log, QPoint(0, 0)), tool->size());
        EXPECT_EQ(r.top(), tools::kStaffStripTop);
        EXPECT_LE(r.bottom(), logTop - 1) << "clear of the chat log";
        for (const QRect &m : menuRow)
            EXPECT_FALSE(r.intersects(m)) << "clear of the menu row";
        for (const QRect &other : tools)
            EXPECT_FALSE(r.intersects(other)) << "clear of the other tools";
        const QFontMetrics fm = tool->fontMetrics();
        EXPECT_GE(r.height(), fm.height()) << "the caption's height fits";
        EXPECT_GE(r.width(), fm.horizontalAdvance(tool->text())) << "the caption's width fits";
        EXPECT_TRUE(log->rect().contains(r));
        tools << r;
    }
}

// "[USRPROFILE]" for a prop not in the cache: the window stands by, shows the texts and the chat
// colour; the profile prop, pulled part by part, then fills the picture.
TEST(WindowsFaultsE2e, ProfileShowsThePulledPropAndTheChatColour)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::UserProfileForm *form = c.windows->userProfileForm();
    ASSERT_NE(form, nullptr);
    const avatars::PropRec face = prop("FACE1");

    c.server.inject("Alpha", "[USRPROFILE]", "0|FACE1|Alpha A|a@example.org|http://example.org|1|2|3|4|five|10,200,30",
                    "Tester");
    ASSERT_TRUE(sent(c.server, "[SNDPRPTOME]Alpha|||-1,FACE1"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Profile for: Alpha"));
    EXPECT_EQ(form->nameLabel()->text(), QStringLiteral("Alpha A"));
    EXPECT_EQ(form->urlLabel()->text(), QStringLiteral("http://example.org"));
    EXPECT_EQ(form->aboutLabel(5)->text(), QStringLiteral("five"));
    EXPECT_EQ(form->chatColour(), QColor(10, 200, 30));
    // Standing by: black, with the text from (20, 20) on.
    const QImage standby = form->propPicture();
    EXPECT_EQ(standby.pixel(5, 5), qRgb(0, 0, 0));
    bool written = false;
    for (int y = 20; y < 40 && !written; ++y)
        for (int x = 20; x < 120 && !written; ++x)
            written = standby.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_TRUE(written);
    EXPECT_FALSE(c.logged(QStringLiteral("the profile window's")));

    // The profile prop's own exchange: each part asked for with "[NEEDPROPRP]", the last one ends it.
    const QByteArray text = connection::encodeBase64(face.bytes());
    constexpr qsizetype part = 32000; // a line holds at most 32,767 characters
    const qsizetype parts = (text.size() + part - 1) / part;
    c.server.inject(" ", "[PROPRPSTRT]", "x,FACE1.prp", "Tester");
    for (qsizetype k = 1; k <= parts; ++k) {
        ASSERT_TRUE(sent(c.server, "[NEEDPROPRP]" + QByteArray::number(k) + ",FACE1.prp"));
        const QByteArray tag = k < parts ? "[PRPPROPBIT]" : "[PROPROPLST]";
        c.server.inject(" ", tag, "x,FACE1.prp|||" + text.mid((k - 1) * part, part), "Tester");
    }
    ASSERT_TRUE(waitUntil([&] { return showsProp(form, face); }));

    // A later profile without a colour part leaves the parts it lacks at 0.
    c.server.inject("Beta", "[USRPROFILE]", "0||B||||||||7", "Tester");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Profile for: Beta"));
    EXPECT_EQ(form->chatColour(), QColor(7, 0, 0));
}

// The profile prop's header from its wearer fetches the prop's picture from the media port; the
// picture reaches the profile window once it is in.
TEST(WindowsFaultsE2e, ProfileShowsThePropPictureFromTheMediaPort)
{
    const avatars::PropRec hat = prop("HP2");
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(avatars::propToImage(hat).save(&buffer, "PNG"));
    media.serve("/%5BPROP%5DHP2.png", png);

    test::RunningClient c;
    c.server.addScriptedUser("Alpha", "IDAlpha||ab|||cd");
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    shell::ui::UserProfileForm *form = c.windows->userProfileForm();
    ASSERT_NE(form, nullptr);

    c.server.inject("Alpha", "[USRPROFILE]", "0|HP2|Alpha||||||||1,2,3", "Tester");
    ASSERT_TRUE(sent(c.server, "[SNDPRPTOME]Alpha|||-1,HP2"));
    c.server.inject(" ", "[PRPHEADDER]", "Alpha|||2,HP2|||" + connection::propHeaderText(hat));
    ASSERT_TRUE(waitUntil([&] { return media.requests.contains("/%5BPROP%5DHP2.png"); }));
    EXPECT_TRUE(waitUntil([&] { return showsProp(form, hat); }));
    EXPECT_EQ(form->chatColour(), QColor(1, 2, 3));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor in the running client: opened from the log window, a prop loaded through the
// faked chooser, copied to the canvas, drawn on with the mouse, copied back and appended to the
// active prop set by Ctrl+P and by the caption strip's "SAVE".
#include "running_client.h"

#include "avatars/av_macro.h"
#include "avatars/prop_image.h"
#include "avatars/prop_set_file.h"
#include "avatars/ui/av_editor_form.h"
#include "support/fakes/fake_picture_chooser.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qo::test {
namespace {

void ctrlKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &press);
}

QAbstractButton *buttonOf(QWidget *w, const char *name)
{
    return w->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

struct EditorClient {
    RunningClient c;
    FakePictureChooser chooser;
    avatars::ui::AVEditorForm *editor = nullptr;

    void start()
    {
        c.adjustOptions = [this](app::ClientOptions &o) { o.pictureChooser = &chooser; };
        c.start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        editor = c.windows->avEditorForm();
        ASSERT_NE(editor, nullptr);
    }
    QString setPath() const { return QDir::current().filePath(QString::fromLatin1(avatars::kDefaultPropSet)); }
};

TEST(AvEditorE2e, LoadDrawAndAppendToTheActiveSet)
{
    EditorClient e;
    e.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QFile startup(QStringLiteral("QoStartUpLog.txt"));
    ASSERT_TRUE(startup.open(QIODevice::ReadOnly));
    const QByteArray startLog = startup.readAll();
    EXPECT_TRUE(startLog.contains("Creating Av Editor...\r\nCreated Av Editor..."));

    // The log window's "Edit AVs" shows the editor.
    QAbstractButton *editAvs = buttonOf(e.c.windows->logForm(), "EditAVsSpeedButton2");
    ASSERT_NE(editAvs, nullptr);
    editAvs->click();
    ASSERT_TRUE(e.editor->isVisible());

    // A fixture prop: opaque blue, anchors 11..17, GridPos 5.
    avatars::PropRec fixture;
    fixture.fillPlanes({0, 0, 255, 255});
    for (int i = 0; i < 7; ++i)
        fixture.setAnchor(avatars::Anchor(i), std::uint8_t(11 + i));
    fixture.setGridPos(5);
    const QString prp = QDir::current().filePath(QStringLiteral("fixture.prp"));
    QFile out(prp);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(fixture.bytes());
    out.close();
    e.chooser.opens << avatars::ChosenFile{prp, 1};

    const int before = avatars::PropSetFile(e.setPath()).count();
    ASSERT_GE(before, 1);

    ctrlKey(e.editor, Qt::Key_O);
    EXPECT_TRUE(e.chooser.opens.isEmpty());
    ctrlKey(e.editor, Qt::Key_L);
    QWidget *canvas = e.editor->findChild<QWidget *>(QStringLiteral("AVExpandedImage32"));
    ASSERT_NE(canvas, nullptr);
    // The brush (black, size 1): a pixel per event, nothing filled between them.
    mouse(canvas, QEvent::MouseButtonPress, QPointF(30, 30));
    mouse(canvas, QEvent::MouseMove, QPointF(45, 30));
    mouse(canvas, QEvent::MouseMove, QPointF(60, 30));
    mouse(canvas, QEvent::MouseButtonRelease, QPointF(60, 30));
    ctrlKey(e.editor, Qt::Key_R);
    ctrlKey(e.editor, Qt::Key_P);

    avatars::PropSetFile set(e.setPath());
    ASSERT_EQ(set.count(), before + 1);
    const avatars::PropRec added = *set.read(before);
    const QImage picture = avatars::propToImage(added);
    EXPECT_EQ(picture, e.editor->editor().images.fullSize);
    EXPECT_EQ(picture.pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(picture.pixel(11, 10), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(15, 10), 0xFF000000u);
    EXPECT_EQ(picture.pixel(20, 10), 0xFF000000u);
    EXPECT_EQ(added.gridPos(), 5);
    // GetAVHash: 8 hex digits, "ddmmyyhhnnsszzz" and a counter, within the 28-character field.
    EXPECT_GE(added.id().size(), 24);
    EXPECT_LE(added.id().size(), 28);
    EXPECT_NE(added.id(), fixture.id());
    EXPECT_EQ(added.anchor(avatars::Anchor::TalkX), 11);
    EXPECT_EQ(added.anchor(avatars::Anchor::NameY), 17);

    // The caption strip's "SAVE" appends another, with a fresh ID.
    QAbstractButton *save = buttonOf(e.editor, "JvCaptionButtonSave");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("SAVE"));
    save->click();
    ASSERT_EQ(set.count(), before + 2);
    EXPECT_NE(set.read(before + 1)->id(), added.id());
    EXPECT_EQ(avatars::propToImage(*set.read(before + 1)), picture);
}

TEST(AvEditorE2e, ImporterButtonAndCtrlIShowTheImporter)
{
    EditorClient e;
    e.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QWidget *importer = e.c.windows->window("AVImporterForm");
    ASSERT_NE(importer, nullptr);
    importer->hide();
    ctrlKey(e.editor, Qt::Key_I);
    EXPECT_TRUE(importer->isVisible());
    importer->hide();
    QAbstractButton *button = buttonOf(e.editor, "ImportSpeedButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Importer"));
    button->click();
    EXPECT_TRUE(importer->isVisible());
}

TEST(AvEditorE2e, ToPropsIntoAMissingSetSaysSoInTheChatLog)
{
    EditorClient e;
    e.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(QFile::remove(e.setPath()));
    ASSERT_TRUE(QDir::current().mkdir(QString::fromLatin1(avatars::kDefaultPropSet))); // a folder in its place
    ctrlKey(e.editor, Qt::Key_P);
    EXPECT_TRUE(e.c.logged(QStringLiteral("AV Editor - To Props: cannot append to"))) << qPrintable(e.c.log->toPlainText());
}

TEST(AvEditorE2e, ChatLineSpeaksAndHandledKeysTypeNothing)
{
    EditorClient e;
    e.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto *line = e.editor->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    ASSERT_NE(line, nullptr);
    // Ctrl+E in the chat line: the erase colour, and no character typed.
    QKeyEvent ctrlE(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier, QStringLiteral("\x05"));
    QCoreApplication::sendEvent(line, &ctrlE);
    EXPECT_TRUE(e.editor->keySwallow());
    EXPECT_EQ(e.editor->editor().colour.active, 0x0000FF00u);
    EXPECT_TRUE(line->text().isEmpty());

    typeLine(line, QStringLiteral("hello from the editor"));
    EXPECT_TRUE(sent(e.c.server, "hello from the editor"));
    EXPECT_TRUE(line->text().isEmpty());

    // Up brings the typed line back as it was typed, accents and all (the history holds wire text).
    typeLine(line, QStringLiteral("caf\u00E9 cr\u00E8me"));
    EXPECT_TRUE(sent(e.c.server, "caf\xE9 cr\xE8me"));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &up);
    EXPECT_EQ(line->text(), QStringLiteral("caf\u00E9 cr\u00E8me"));
    EXPECT_EQ(line->cursorPosition(), line->text().size());
}

} // namespace
} // namespace qo::test

namespace qo::test {
namespace {

TEST(AvEditorE2e, AutoMagWithoutScreenAccessShowsOwnPixelsAndSaysSoOnce)
{
    EditorClient e;
    e.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QAbstractButton *toggle = buttonOf(e.editor, "AutoMagSpeedButton");
    ASSERT_NE(toggle, nullptr);
    QWidget *mag = e.editor->findChild<QWidget *>(QStringLiteral("AutoMag"));
    ASSERT_NE(mag, nullptr);
    toggle->click();
    EXPECT_TRUE(mag->isEnabled());
    toggle->click();
    EXPECT_FALSE(mag->isEnabled());
    toggle->click();
    const QString note = QStringLiteral("AV Editor - AutoMag: this desktop lets no program read other windows' pixels");
    EXPECT_EQ(e.c.log->toPlainText().count(note), 1);
}

} // namespace
} // namespace qo::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/go_commands.h"

#include "common/settings_store.h"
#include "support/fakes/command_fixture.h"

#include <gtest/gtest.h>

using qo::Setting;
using qo::shell::GoCommands;

namespace {

// Runs the 'GO commands with a recorder in place of the chat log's links and the fixture's fake
// desktop, so nothing is really opened. A typed line either picks a page address from the settings
// or takes the last link seen in the log. The tests then compare where the address went, what was
// said locally and what was left as the copy. Every table row gets a new fixture, so the records
// of one row cannot leak into the next.
class RecordingLinks : public qo::shell::LogLinks {
public:
    QByteArray lastLogLink() const override { return last; }
    void setLastLogLink(const QByteArray &link) override { last = link; }
    void dispatchUrl(const QByteArray &link) override { dispatched << link; }
    QByteArray last;
    QByteArrayList dispatched;
};

struct GoFixture : qo::test::CommandFixture {
    RecordingLinks links;
    GoCommands go{ctx, links};

    GoFixture()
    {
        // The directory addresses are stored without a query; the command has to add it when it
        // opens them.
        c.settings.setText(Setting::DirServerEdit, "http://d1/list.asp");
        c.settings.setText(Setting::DirServerEdit2, "http://d2/list.asp");
        c.settings.setText(Setting::DirServerEdit3, "http://d3/list.asp");
        c.settings.setText(Setting::WikiPage, "http://wiki.example/");
        c.settings.setText(Setting::BarnPage, "http://barn.example/");
        c.settings.setText(Setting::HomePage, "http://home.example/");
        c.settings.setText(Setting::ToolsPage, "http://tools.example/");
    }
};

} // namespace

TEST(GoCommands, PagesFromSettingsAndTheDirectoryPrefix)
{
    struct Case {
        QByteArray line;
        QByteArrayList opened;
        QList<QByteArray> said;
        QByteArray copyAfter;
    };
    // The directory commands add ?Action=WebView and set the copy to one blank, while the others
    // open the setting as it is and leave the copy alone. 'GOWIKIX shows that a matching beginning
    // is enough, and 'GONE that an unknown name does nothing.
    const Case cases[] = {
        {"'GODIR", {"http://d1/list.asp?Action=WebView"}, {"** Going to the Qo directory."}, " "},
        {"'GODIR2", {"http://d2/list.asp?Action=WebView"}, {"** Going to the Qo directory."}, " "},
        {"'godir3", {"http://d3/list.asp?Action=WebView"}, {"** Going to the Qo directory."}, " "},
        {"'GOWIKIX", {"http://wiki.example/"}, {"** Going to the Qo wiki."}, "'GOWIKIX"},
        {"'GOBARN", {"http://barn.example/"}, {}, "'GOBARN"},
        {"'GOHOME", {"http://home.example/"}, {}, "'GOHOME"},
        {"'GOTOOLS", {"http://tools.example/"}, {"** Going to the Qo tools web page."}, "'GOTOOLS"},
        {"'GONE", {}, {}, "'GONE"},
    };
    for (const Case &k : cases) {
        GoFixture f;
        EXPECT_EQ(f.run(f.go, k.line), k.copyAfter) << k.line.constData();
        EXPECT_EQ(f.desktop.opened, k.opened) << k.line.constData();
        EXPECT_EQ(f.said(), k.said) << k.line.constData();
    }
}

TEST(GoCommands, GoWebCutsTheLinkAndOpensOnlySafeSchemes)
{
    struct Case {
        QByteArray last;
        QByteArray keptLink;
        QByteArrayList opened, dispatched;
        QList<QByteArray> said;
    };
    const Case cases[] = {
        {"http://x.example/a more words", "http://x.example/a", {"http://x.example/a"}, {},
         {"** Going to: http://x.example/a"}},
        {"www.x.example", "www.x.example", {"http://www.x.example"}, {}, {"** Going to: www.x.example"}},
        {"mailto:bob@x.example", "mailto:bob@x.example", {"mailto:bob@x.example"}, {},
         {"** Going to: mailto:bob@x.example"}},
        {"qoc://host:1/", "qoc://host:1/", {}, {"qoc://host:1/"}, {"** Going to: qoc://host:1/"}},
        {"file:///etc/passwd", "file:///etc/passwd", {}, {},
         {"** Going to: file:///etc/passwd", qo::shell::kLinkNotOpenedLine}},
        {"javascript:alert(1)", "javascript:alert(1)", {}, {},
         {"** Going to: javascript:alert(1)", qo::shell::kLinkNotOpenedLine}},
        {"", "", {}, {}, {}},
        {" leading", "", {}, {}, {}},
    };
    for (const Case &k : cases) {
        GoFixture f;
        f.links.last = k.last;
        f.run(f.go, "'GOWEB");
        // The shortened link is also stored back, so a later 'GOWEB starts from the cut form.
        EXPECT_EQ(f.links.last, k.keptLink) << k.last.constData();
        EXPECT_EQ(f.desktop.opened, k.opened) << k.last.constData();
        EXPECT_EQ(f.links.dispatched, k.dispatched) << k.last.constData();
        EXPECT_EQ(f.said(), k.said) << k.last.constData();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/log_window_model.h"

#include "common/settings_store.h"

#include <gtest/gtest.h>

using qo::Setting;
using qo::tools::WebPage;

// Checks that webPageAddress() reads each page of the log window from its own settings row, first
// with the home page's default in a fresh store and then with changed texts.
TEST(WebPageSettings, TheLogWindowsPagesAreTheSettingsRows)
{
    qo::SettingsStore settings;
    EXPECT_EQ(webPageAddress(WebPage::Home, settings), QStringLiteral("http://www.qochat.example/index.html"));
    const std::pair<WebPage, Setting> rows[] = {{WebPage::Home, Setting::HomePage},
                                                {WebPage::Wiki, Setting::WikiPage},
                                                {WebPage::Group, Setting::GroupPage},
                                                {WebPage::Tutorials, Setting::TutorialsPage},
                                                {WebPage::Hosts, Setting::HostsPage}};
    for (const auto &[page, row] : rows) {
        // The row's number is part of the text, so a page that read another row would return a
        // different address and fail.
        settings.setText(row, "https://other.example/" + QByteArray::number(int(row)));
        EXPECT_EQ(webPageAddress(page, settings), QStringLiteral("https://other.example/%1").arg(int(row)));
    }
}

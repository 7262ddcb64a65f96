// SPDX-License-Identifier: GPL-3.0-or-later
// Qo.ini read from disk into a fresh store over recording hooks: any bytes, lines of any length
// and any values; then the writer's lines, which must read back to the same lines.
#include "fuzz_files.h"
#include "common/settings_store.h"
#include "shell/settings_file.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct QuietHooks : qo::shell::SettingsHooks {
    void updateTaskButtons() override {}
    void applyColorScheme() override {}
    void setTimerInterval(int ms) override { if (ms < 0) std::abort(); }
    void setVoiceVolume(int) override {}
    void setVoiceRate(int) override {}
    void setBalloonFontSizes(int, int) override {}
    void lockValueUnreadable() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo;
    static QTemporaryDir dir;
    const QString path = dir.filePath("Qo.ini");
    qo::fuzz::writeInput(path, QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    SettingsStore store;
    QuietHooks hooks;
    if (!shell::readSettingsFile(path, store, hooks))
        std::abort();
    const QList<QByteArray> written = shell::settingsLines(store);
    SettingsStore again;
    shell::applyPreReadDefaults(again);
    shell::readSettings(written, again, hooks);
    if (shell::settingsLines(again) != written)
        std::abort();
    return 0;
}

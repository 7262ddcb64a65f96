// SPDX-License-Identifier: GPL-3.0-or-later
// The caption file read from disk into recording windows: any bytes; every key's text reaches only
// a control the reader knows, and all hint keys are present afterwards.
#include "fuzz_files.h"
#include "shell/caption_file.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Windows : qo::shell::CaptionTarget {
    void setCaption(const QByteArray &control, const QByteArray &) override { if (control.isEmpty()) std::abort(); }
    void setHint(const QByteArray &control, const QByteArray &) override { if (control.isEmpty()) std::abort(); }
    int taskButtonTask(int n) const override { return 1 + n % 13; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::shell;
    static QTemporaryDir dir;
    const QString path = dir.filePath("language.txt");
    qo::fuzz::writeInput(path, QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    Windows windows;
    HintTexts hints;
    if (!readCaptionFile(path, windows, &hints))
        std::abort();
    for (const HintKey &k : hintKeys()) {
        if (!hints.contains(k.key))
            std::abort();
    }
    return 0;
}

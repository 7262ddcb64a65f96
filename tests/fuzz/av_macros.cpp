// SPDX-License-Identifier: GPL-3.0-or-later
// Macro files (.mav) read from disk: any file gives ten macros or an error naming the size; every
// macro's count stays in 0..16 and its IDs are read.
#include "fuzz_files.h"
#include "avatars/av_macro.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::avatars;
    static QTemporaryDir dir;
    const QString path = dir.filePath("set.mav");
    // Short inputs are padded to the file's size half of the time, so that the records get read.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.isEmpty() && (bytes[0] & 1) && bytes.size() < kAvMacroFileSize)
        bytes = bytes.repeated(int(kAvMacroFileSize / bytes.size()) + 1).left(kAvMacroFileSize);
    qo::fuzz::writeInput(path, bytes);
    QString error;
    const auto macros = readAvMacroFile(path, &error);
    if (macros.has_value() == (bytes.size() != kAvMacroFileSize) || (!macros && error.isEmpty()))
        std::abort();
    if (macros) {
        for (const AvMacroRec &m : *macros) {
            if (m.propCount() < 0 || m.propCount() > kAvMacroProps)
                std::abort();
            for (int k = 0; k <= kAvMacroProps + 1; ++k)
                (void)m.propId(k);
        }
    }
    return 0;
}

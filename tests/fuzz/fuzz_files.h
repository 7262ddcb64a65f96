// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-reader targets share: the application object of the run and the input written as
// the file the reader opens.
#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace qo::fuzz {

// The run's QCoreApplication, made once.
inline void startCoreApplication()
{
    static int argc = 1;
    static char name[] = "qo_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// `bytes` as the whole file at `path`; a write that fails stops the run, since no reader was tried.
inline void writeInput(const QString &path, QByteArrayView bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
}

} // namespace qo::fuzz

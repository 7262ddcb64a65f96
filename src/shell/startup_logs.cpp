// SPDX-License-Identifier: GPL-3.0-or-later
// Log-file writers of start-up and shutdown.
#include "shell/startup_logs.h"

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/text_codec.h"

#include <QFile>
#include <QLocale>

namespace qo::shell {

// Adds lines to the start-up and shutdown logs through appendLogLine, which opens the file, writes
// the line and its CR LF in one call and closes it as f goes out of scope; begin and writeHeader
// replace the whole file through rewriteLog instead. The log classes hold no open file, just a
// path and, for two of them, a clock. startupLogHeader only builds lines, which writeHeader must
// put down before the first step, since it drops whatever the file held.
bool appendLogLine(const QString &path, const QByteArray &line)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray out = line + "\r\n";
    return f.write(out) == out.size();
}

// Replaced whole: a crash while a log starts over leaves the previous run's log, never half a new one.
bool rewriteLog(const QString &path, const QList<QByteArray> &lines)
{
    return files::writeLines(path, lines);
}

AppStartupLog::AppStartupLog(QString path) : m_path(std::move(path)) {}

bool AppStartupLog::begin()
{
    return rewriteLog(m_path, {QByteArrayLiteral("Starting up Qo")});
}

bool AppStartupLog::append(const QByteArray &line)
{
    return appendLogLine(m_path, line);
}

StartupLog::StartupLog(QString path, Clock clock) : m_path(std::move(path)), m_clock(std::move(clock))
{
    // Calling an empty std::function throws, so the tick counter stands in when no clock is given.
    if (!m_clock)
        m_clock = [] { return tickCount(); };
}

bool StartupLog::writeHeader(const QList<QByteArray> &lines)
{
    return rewriteLog(m_path, lines);
}

bool StartupLog::step(const QByteArray &text)
{
    // The time is kept before the write, so lastStepTime() moves on even if the line cannot be
    // written. Started at 1000 with the clock at 2234, the line begins with 1234.
    m_lastStepTime = m_clock();
    return appendLogLine(m_path, QByteArray::number(ticksBetween(m_startUpTime, m_lastStepTime)) + text);
}

bool StartupLog::plain(const QByteArray &text)
{
    return appendLogLine(m_path, text);
}

bool StartupLog::debug(const QByteArray &text)
{
    return appendLogLine(m_path, logStamp(QDateTime::currentDateTime()) + "Debug: " + text);
}

ShutdownLog::ShutdownLog(QString path, Now now) : m_path(std::move(path)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

bool ShutdownLog::write(const QByteArray &text)
{
    // The first write to a missing file adds two lines, each with its own reading of the clock. If
    // the first of them fails, the text is not tried.
    if (!QFile::exists(m_path) && !appendLogLine(m_path, logStamp(m_now()) + "Created Shutdown Log."))
        return false;
    return appendLogLine(m_path, logStamp(m_now()) + "Shutdown Log: " + text);
}

QByteArray logStamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return "[" + text::toWire(locale.toString(when.date(), QLocale::ShortFormat)) + " " +
           text::toWire(locale.toString(when.time(), QLocale::LongFormat)) + "] ";
}

QByteArray groupedThousands(std::uint64_t value)
{
    if (value == 0)
        return {};
    QByteArray digits = QByteArray::number(static_cast<qulonglong>(value));
    QByteArray out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in when the digits still to come, this one included, are a multiple of
        // three: 1234567 gets one at i = 1 and i = 4. Without the i > 0 test, 123 would start with
        // a comma.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

QList<QByteArray> startupLogHeader(const HeaderFacts &f)
{
    const QLocale locale = QLocale::system();
    QList<QByteArray> lines;
    lines << "Begin Log: " + text::toWire(locale.toString(f.now.date(), QLocale::ShortFormat)) + " @ " +
                 text::toWire(locale.toString(f.now.time(), QLocale::ShortFormat));
    // Seven characters with the point, cut and not rounded: 1.23456789 gives 1.23456, and 1.0
    // gives 1.00000.
    const QByteArray version = QByteArray::number(f.clientVersion, 'f', 12).left(7);
    lines << "Qo " + version + ", Win " + QByteArray::number(f.kernelMajor) + "." + QByteArray::number(f.kernelMinor) +
                 " " + QByteArray::number(f.screenWidth) + "x" + QByteArray::number(f.screenHeight) + "-" +
                 QByteArray::number(f.bitsPerPixel) + "bit-" + QByteArray::number(f.dpi) + "dpi, " +
                 (f.haveCfg ? " Cfg," : " NoCfg,") + (f.haveIni ? " Ini," : " NoIni,") +
                 (f.haveSkin ? " Skin" : " NoSkin");
    // The shift turns bytes into whole mebibytes, so 8589934592 prints as 8,192. Less than 1048576
    // bytes shifts to 0, which prints as nothing.
    lines << "RAM: Avail/Phys[" + groupedThousands(f.availPhys >> 20) + "/" + groupedThousands(f.totalPhys >> 20) +
                 "m " + QByteArray::number(f.memoryLoad) + "%]";
    lines << "Qo Dir: [" + f.appDir + "] qoc: [" + f.qocHandler + "]";
    return lines;
}

} // namespace qo::shell

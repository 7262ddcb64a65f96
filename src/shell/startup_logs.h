// SPDX-License-Identifier: GPL-3.0-or-later
// The client's log files, each line opened, appended and closed so a hang leaves every line before
// it: the application start-up log, the start-up log with its step lines, the debug and shutdown
// logs. Lines end with CR LF; texts are Windows-1252 bytes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace qo::shell {

// Appends one line; false when the file cannot be written.
bool appendLogLine(const QString &path, const QByteArray &line);
// Replaces the file with `lines`.
bool rewriteLog(const QString &path, const QList<QByteArray> &lines);

// "QoAppStartUpLog.txt": truncated with "Starting up Qo" at every start, whatever the mode.
class AppStartupLog {
public:
    explicit AppStartupLog(QString path);
    bool begin();
    bool append(const QByteArray &line);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// "QoStartUpLog.txt": a header, then step lines "<ms since StartUpTime><text>", the text keeping
// its leading blank ("1234 loading cfg...").
class StartupLog {
public:
    using Clock = std::function<std::uint32_t()>;
    explicit StartupLog(QString path, Clock clock = {});

    void setStartUpTime(std::uint32_t t) { m_startUpTime = t; }
    std::uint32_t startUpTime() const { return m_startUpTime; }
    std::uint32_t lastStepTime() const { return m_lastStepTime; }

    bool writeHeader(const QList<QByteArray> &lines);
    bool step(const QByteArray &text);  // with the time
    bool plain(const QByteArray &text); // without
    // DebugLog: "[" + date + " " + time + "] Debug: " + text.
    bool debug(const QByteArray &text);
    const QString &path() const { return m_path; }

private:
    QString m_path;
    Clock m_clock;
    std::uint32_t m_startUpTime = 0;
    std::uint32_t m_lastStepTime = 0;
};

// "QoShutDownLog.txt", never truncated: created with "[date time] Created Shutdown Log.", then
// "[date time] Shutdown Log: " + text per line.
class ShutdownLog {
public:
    using Now = std::function<QDateTime()>;
    explicit ShutdownLog(QString path, Now now = {});
    bool write(const QByteArray &text);
    const QString &path() const { return m_path; }

private:
    QString m_path;
    Now m_now;
};

// "[" + short date + " " + long time + "] " of the system locale's formats.
QByteArray logStamp(const QDateTime &when);

// "#,###" of Delphi's FormatFloat: thousands separated by ",", and 0 prints as "".
QByteArray groupedThousands(std::uint64_t value);

// The start-up log's second header line.
struct HeaderFacts {
    double clientVersion = 1.0;
    int kernelMajor = 0;
    int kernelMinor = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int bitsPerPixel = 0;
    int dpi = 0;
    bool haveCfg = false;
    bool haveIni = false;
    bool haveSkin = false;
    std::uint64_t availPhys = 0;
    std::uint64_t totalPhys = 0;
    int memoryLoad = 0;
    QByteArray appDir;
    QByteArray qocHandler;
    QDateTime now;
};
QList<QByteArray> startupLogHeader(const HeaderFacts &facts);

} // namespace qo::shell

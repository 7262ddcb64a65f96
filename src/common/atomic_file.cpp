// SPDX-License-Identifier: GPL-3.0-or-later
// Atomic whole-file writes through a temporary file in the target's folder, and CR LF text lines.
//
// The temporary file is ".qo-write-<pid>-<six random characters>" beside the target. A process
// killed during a write leaves its temporary file behind, whole or not; the next write into that
// folder removes the ones whose process has ended, so nothing half-written stays on disk. Files
// of live processes are left alone, so that two writers never remove each other's.
#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qo::files {

namespace {

// The wildcard in removeStaleTemporaries spells this prefix again, so both must change together or
// leftovers are no longer found.
constexpr char kTempPrefix[] = ".qo-write-";

// The process id in a temporary file's name; 0 for a name that is not one of ours.
pid_t writerOf(const QString &name)
{
    // sizeof counts the closing NUL, hence the minus one. ".qo-write-4711-aB3xY9" leaves
    // "4711-aB3xY9": the dash is at 4, 11 - 4 - 1 = 6 characters follow it, and the result is
    // 4711.
    const QString rest = name.mid(int(sizeof kTempPrefix) - 1);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (!name.startsWith(QLatin1String(kTempPrefix)) || dash <= 0 || rest.size() - dash - 1 != 6)
        return 0;
    bool ok = false;
    const long pid = rest.first(dash).toLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

void removeStaleTemporaries(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral(".qo-write-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const pid_t pid = writerOf(name);
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it has ended; EPERM means it lives under another user, so its file stays. Our own id is
        // skipped because another writer in this process may be using that file.
        if (pid != 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

AtomicWriter::AtomicWriter(QString path, Access access) : m_path(std::move(path)), m_access(access) {}

AtomicWriter::~AtomicWriter()
{
    // After a successful commit() the descriptor is already -1, so this does nothing and the new
    // target stays.
    cancel();
}

// Records the message, drops the temporary file and always returns false, so that callers can end
// with "return fail(...)". The caller's errno is turned into text before cancel() makes system
// calls that could change it.
bool AtomicWriter::fail(const QString &why)
{
    m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, why);
    cancel();
    return false;
}

void AtomicWriter::cancel()
{
    // An open descriptor is the one sign that a temporary file is pending, which makes repeated
    // calls harmless. m_error is left alone, so the reason for a failure outlives the clean-up.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temp.constData());
    m_fd = -1;
}

bool AtomicWriter::open()
{
    cancel();
    m_error.clear();
    // The temporary file must share the target's folder, because rename() cannot cross file
    // systems.
    const QString folder = QFileInfo(m_path).absolutePath();
    removeStaleTemporaries(folder);

    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // O_EXCL makes open() fail with EEXIST rather than reuse a file that is already there. Only
    // that error leads to another random suffix; any other, such as a missing folder, ends the
    // attempt at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        QByteArray suffix(6, Qt::Uninitialized);
        for (char &c : suffix)
            c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        m_temp = QFile::encodeName(folder) + '/' + kTempPrefix + QByteArray::number(::getpid()) + '-' + suffix;
        // 0666 lets the umask decide, as for any new file.
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      m_access == Access::Normal ? 0666 : 0600);
        if (m_fd < 0 && errno != EEXIST)
            return fail(systemError(errno));
    }
    if (m_fd < 0)
        return fail(QStringLiteral("no free temporary name"));

    const QByteArray target = QFile::encodeName(m_path);
    struct stat existing {};
    // The umask can take bits away from the mode given to open(), so Secret and Program set theirs
    // explicitly, and a failure here fails the open. Program starts as 0600 and gains its execute
    // bit only at this point.
    if (m_access != Access::Normal) {
        const mode_t mode = m_access == Access::Secret ? S_IRUSR | S_IWUSR : S_IRWXU;
        if (::fchmod(m_fd, mode) != 0)
            return fail(QStringLiteral("cannot set its permissions"));
    } else if (::stat(target.constData(), &existing) == 0) {
        ::fchmod(m_fd, existing.st_mode & 07777); // a replaced file keeps its permissions
    }
    return true;
}

bool AtomicWriter::write(QByteArrayView data)
{
    // A write after a failed one returns false and keeps the first message; "not open" is reported
    // only when no earlier error is stored.
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(QStringLiteral("not open")) : false;
    // write() may take fewer bytes than offered, so the loop goes on from `done`; a call
    // interrupted by a signal is repeated. Empty data succeeds without a system call.
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(m_fd, data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so ENOSPC stands in for it; without this case the loop
        // could spin forever.
        if (n <= 0)
            return fail(systemError(n < 0 ? errno : ENOSPC));
        done += n;
    }
    return true;
}

bool AtomicWriter::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(QStringLiteral("not open")) : false;
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    if (::fsync(m_fd) != 0)
        return fail(systemError(errno));
    // The member is cleared before close() so that no later cancel() closes the same number again,
    // which might by then belong to another file. From here on cancel() does nothing, so the
    // failure branches unlink the temporary file themselves.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        // Saved first, because unlink() may overwrite errno.
        const int code = errno;
        ::unlink(m_temp.constData());
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, systemError(code));
        return false;
    }
    // rename() swaps the target in one step: anyone opening the path gets either the whole old
    // file or the whole new one.
    if (::rename(m_temp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int code = errno;
        ::unlink(m_temp.constData());
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, systemError(code));
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, QByteArrayView data, Access access, QString *error)
{
    AtomicWriter out(path, access);
    // The chain stops at the first step that fails, and its message is still in `out` for the
    // caller.
    if (out.open() && out.write(data) && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

bool copyAtomically(const QString &source, const QString &target, Access access, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    AtomicWriter out(target, access);
    bool ok = out.open();
    while (ok && !in.atEnd()) {
        // Blocks of 1 MiB keep memory use flat for large files: 2.5 MiB goes through in three
        // rounds.
        const QByteArray block = in.read(1 << 20);
        // An empty block alone is no error; only together with an error state does it end the
        // copy. Returning here destroys `out` uncommitted, so the target keeps its old content.
        if (block.isEmpty() && in.error() != QFile::NoError) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
            return false;
        }
        ok = out.write(block);
    }
    if (ok && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

bool writeLines(const QString &path, const QList<QByteArray> &lines, Access access, QString *error)
{
    QByteArray text;
    qsizetype size = 0;
    // The 2 is the CR LF added to each line, so the buffer is reserved at its exact final size.
    for (const auto &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return writeAtomically(path, text, access, error);
}

// Empty lines are kept, but a final line end opens no further line: "a\r\n\nb" gives "a", "" and
// "b", while "a\n" gives just "a" and empty text gives no lines.
QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        qsizetype stop = end;
        // Only one CR directly before the line's end is dropped; others stay part of the line. The
        // test against `start` keeps an empty line from looking at the byte before it.
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.append(text.sliced(start, stop - start).toByteArray());
        // For a last line without an end this is one past the size, which stops the loop.
        start = end + 1;
    }
    return lines;
}

// `lines` is replaced as a whole on success and left untouched when the file cannot be opened.
bool readLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *lines = splitLines(file.readAll());
    return true;
}

} // namespace qo::files

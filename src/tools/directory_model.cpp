// SPDX-License-Identifier: GPL-3.0-or-later
// The server directory's load chain, server details and auto-connect.
#include "tools/directory_model.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "shell/url_dispatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

namespace qo::tools {

namespace {

// Loads the server directory in one chain on the event loop: refresh clears the old files,
// fetchDirectory and directoryDone take the ticked directories in turn, parseAll builds the
// servers and found tables, and finishLoad reopens the window. Selecting a found row then fills
// the connection fields and fetches that server's picture and description, whose completions come
// back through done, the same callback the directories use. m_directory tells the two kinds of
// download apart, and m_wantPicture and m_wantDescription decide which late files may still show.
// While m_loading is set, selecting and connecting do nothing.
constexpr int kFirstWaitMs = 25;  // after the status shows, before the first directory
constexpr int kShowWaitMs = 200;  // after a picture or description arrived, before it shows

QString dirFile(int k)
{
    return QStringLiteral("qodir%1.tmp").arg(k);
}

const QString kMergedFile = QStringLiteral("qodir.tmp");
const QString kOldFile = QStringLiteral("QoDirOld.txt");

// Changes only the bytes A to Z, by adding 32 ('Q' is 81 and becomes 113, 'q'), so bytes of other
// characters pass through unchanged whatever the locale.
QByteArray lowerAscii(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

// Strict mode turns malformed text into an invalid QUrl instead of a corrected one, so a mistyped
// address is not fetched as something else.
QUrl webUrl(const QByteArray &text)
{
    return QUrl(text::fromWire(text), QUrl::StrictMode);
}

} // namespace

DirectoryModel::DirectoryModel(connection::ClientContext &ctx, DirectoryWindow &window, DirectoryPeers &peers,
                               shell::UrlDispatcher &links)
    : m_ctx(ctx), m_window(window), m_peers(peers), m_links(links), m_downloads(ctx, *this, this)
{
    m_downloads.setSizeCap(kDirectorySizeCap);
    labels();
}

DirectoryModel::~DirectoryModel() = default;

// The text stays in the shared tick requests, and fetchDirectory reads it back from there to
// append to it.
void DirectoryModel::status(const QByteArray &text)
{
    m_ctx.tick.dirStatusText = text;
}

void DirectoryModel::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

// Returns at once, with the rest of the load run by timers and download completions. m_loading is
// set before the timer starts, so a second click cannot start a second chain over the same files.
void DirectoryModel::refresh()
{
    if (m_loading)
        return;
    m_window.showDescription(QString());
    m_window.addDescriptionLine(QStringLiteral("Loading Directory, Please Wait..."));
    // parseAll reads whichever of these files exist, so one left from an earlier load would pass
    // for a fresh answer when its directory now fails or is unticked.
    for (int k = 1; k <= 3; ++k)
        QFile::remove(dirFile(k));
    if (QFileInfo::exists(kMergedFile))
        files::copyAtomically(kMergedFile, kOldFile);
    m_loading = true;
    m_window.setLoading(true);
    status("Status: Retrieving...");
    QTimer::singleShot(kFirstWaitMs, this, [this] { fetchDirectory(1); });
}

// Starts the first ticked directory from k on, or parses when none is left. With only 1 and 3
// ticked, the end of directory 1 calls this with 2, the loop moves on to 3, and the end of 3 calls
// it with 4, which goes to parseAll.
void DirectoryModel::fetchDirectory(int k)
{
    static constexpr Setting kShow[] = {Setting::ShowServer1, Setting::ShowServer2, Setting::ShowServer3};
    static constexpr Setting kUrl[] = {Setting::DirServerEdit, Setting::DirServerEdit2, Setting::DirServerEdit3};
    while (k <= 3 && !m_ctx.settings.checked(kShow[k - 1]))
        ++k;
    if (k > 3) {
        parseAll();
        return;
    }
    // Set before the fetch, because done recognises a directory's completion by this number and
    // its file name.
    m_directory = k;
    if (k == 1)
        status("Getting Dir 1..");
    else
        status(m_ctx.tick.dirStatusText + " getting Dir " + QByteArray::number(k) + "..");
    QByteArray url = m_ctx.settings.text(kUrl[k - 1]);
    // An address ending in .txt, in any case, is requested as it stands; any other is taken as a
    // script and gets the query that asks for the list.
    if (lowerAscii(url.right(4)) != ".txt")
        url += "?Action=ClientDir";
    const QUrl address = webUrl(url);
    // A false result means that the download did not start, so the chain has to be moved on here
    // or the load would stay open.
    if (!m_downloads.fetch(address, dirFile(k), kDirectorySizeCap, dirFile(k).toLatin1(), false)) {
        const QString why = room::isWebAddress(address) ? QStringLiteral("the file cannot be written")
                                                        : QStringLiteral("not an http or https address");
        // The next directory starts from the event loop, as after a download.
        QTimer::singleShot(0, this, [this, k, why] { directoryDone(k, why); });
    }
}

// An error is reported but does not stop the chain: a failed directory costs only its own servers,
// and the next one is still tried.
void DirectoryModel::directoryDone(int k, const QString &error)
{
    if (!error.isEmpty())
        chat("Error retrieving directory " + QByteArray::number(k) + ": " + text::toWire(error));
    status(k == 3 ? QByteArray("Status: Directory 3 Retrieved...") : "Status: Got Dir " + QByteArray::number(k) + "..");
    fetchDirectory(k + 1);
}

void DirectoryModel::parseAll()
{
    // The fetching is over, so from here on done treats each completion as a picture or
    // description.
    m_directory = 0;
    QList<QByteArray> texts;
    QByteArray merged;
    for (int k = 1; k <= 3; ++k) {
        QFile file(dirFile(k));
        // A directory that was unticked or failed has no file, since refresh removed the old one,
        // and is passed over.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        texts.append(text);
        for (const QByteArray &line : files::splitLines(text))
            merged += line + "\r\n";
    }
    // With nothing retrieved, the previous tables and the merged file stay as they were, and the
    // load still has to be closed.
    if (texts.isEmpty()) {
        finishLoad();
        return;
    }
    files::writeAtomically(kMergedFile, merged);

    // Each directory is parsed on its own, so one's empty end line or short last record cannot
    // end or misframe the next one's records.
    m_servers.clear();
    int records = 0;
    const bool blockLocal = m_ctx.settings.checked(Setting::BlockLocalServers);
    for (const QByteArray &text : texts)
        parseDirectory(text, blockLocal, m_servers, records, [this](int n) {
            status("Status: Processing: " + QByteArray::number(n - 1) + " Servers.");
        });
    if (!m_servers.empty() && !m_servers[0][DirUsers].isEmpty()) {
        status("Status: Sorting...");
        sortAndCollapse(m_servers);
    }
    // Starts from the current filter and replaces the search text and the three check box values,
    // so a load ends with every name searched for and the boxes as saved in the settings.
    DirFilter filter = m_filter;
    filter.find = "*";
    filter.adult = m_ctx.settings.checked(Setting::ListAdult);
    filter.general = m_ctx.settings.checked(Setting::ListGeneral);
    filter.zeroUsers = m_ctx.settings.checked(Setting::ZeroUsers);
    m_filter = filter;
    m_found = filterServers(m_servers, m_filter);
    labels();
    finishLoad();
}

// The order matters: selectServer returns early while m_loading is set, so the flag is cleared
// first. The status is emptied last, after the selection and the auto-connect have run.
void DirectoryModel::finishLoad()
{
    m_loading = false;
    m_window.setLoading(false);
    m_window.showFound();
    selectServer(0);
    autoConnect();
    status({});
}

void DirectoryModel::autoConnect()
{
    // The exchange uses up the one chance before the other conditions are looked at. A first load
    // that does not connect, for instance because the program was started with a link, therefore
    // also keeps later refreshes from connecting.
    if (!std::exchange(m_autoConnectPending, false))
        return;
    if (m_peers.startedWithArgument() || !m_ctx.settings.checked(Setting::AutoConnect))
        return;
    const QByteArray target = m_ctx.settings.text(Setting::StartupServer);
    if (lowerAscii(target.left(6)) == "qoc://") {
        chat("Auto connecting to URL: " + target);
        m_links.dispatchUrl(target);
        m_peers.leaveForChat();
        return;
    }
    chat("Auto connecting to: " + target);
    const QByteArray wanted = lowerAscii(target);
    for (const DirRow &row : m_found) {
        // Names match without regard to ASCII case and the first match wins. The test for an empty
        // name keeps the blank placeholder row from matching an empty setting.
        if (!row[DirName].isEmpty() && lowerAscii(row[DirName]) == wanted) {
            m_links.dispatchUrl(row[DirAddress]);
            m_peers.leaveForChat();
            return;
        }
    }
}

// Caches both label texts, so it has to run after the contents of m_servers or m_found change.
// Sorting keeps the same rows and needs no call.
void DirectoryModel::labels()
{
    m_chatsText = chatsLabel(m_found.size(), m_servers.size());
    m_usersText = usersLabel(m_found);
}

void DirectoryModel::runFilter(const DirFilter &filter)
{
    m_filter = filter;
    // Empty search text leaves the found rows as they are, though the new filter is still stored.
    if (!filter.find.isEmpty())
        m_found = filterServers(m_servers, filter);
    labels();
    m_window.showFound();
    selectServer(0);
}

void DirectoryModel::sortBy(DirSort by)
{
    // Fewer than two rows need no sorting, and an empty user count in the first row leaves the
    // order alone, as in parseAll.
    if (m_found.size() < 2 || m_found[0][DirUsers].isEmpty())
        return;
    sortFound(m_found, by);
    m_window.showFound();
    selectServer(0);
}

DirRow DirectoryModel::foundRow(int row) const
{
    return row >= 0 && row < int(m_found.size()) ? m_found[std::size_t(row)] : DirRow{};
}

// Fills the fields from the row's address, then shows or fetches its two files. Out-of-range rows
// and rows without a name are ignored, which covers the placeholder row.
void DirectoryModel::selectServer(int row)
{
    if (m_loading || row < 0 || row >= int(m_found.size()))
        return;
    DirRow &server = m_found[std::size_t(row)];
    const QByteArray name = server[DirName];
    if (name.isEmpty())
        return;
    QByteArray address = server[DirAddress];
    const qsizetype scheme = address.indexOf("://");
    if (scheme >= 0)
        address.remove(0, scheme + 3);
    const qsizetype firstColon = address.indexOf(':');
    const qsizetype secondColon = firstColon < 0 ? -1 : address.indexOf(':', firstColon + 1);
    const QByteArray host = firstColon < 0 ? address : address.left(firstColon);
    const QByteArray port = firstColon < 0 ? QByteArray()
        : secondColon < 0                  ? address.mid(firstColon + 1)
                                           : address.mid(firstColon + 1, secondColon - firstColon - 1);
    const QByteArray mediaPort = secondColon < 0 ? QByteArray() : address.mid(secondColon + 1);
    m_window.showServerFields(name, host, port, mediaPort);

    m_window.showPicture(QImage());
    m_window.showDescription(QString());
    // Forgotten before the folder name is checked, so that even after a refusal a late file of the
    // previous server cannot show beside this one.
    m_wantPicture.clear();
    m_wantDescription.clear();
    const QByteArray folderName = chatFolderName(name);
    if (!paths::isSafeName(text::fromWire(folderName))) {
        chat("Refused directory folder name: " + folderName);
        return;
    }
    const QString folder = QString::fromLatin1(names::kMediaDir) + '/' + text::fromWire(folderName);
    QDir().mkpath(folder);

    // server refers to the row in m_found, so the default filled in here stays there for later
    // selections until the found table is rebuilt.
    if (server[DirPicture].isEmpty())
        server[DirPicture] = m_ctx.settings.text(Setting::DirDefaultPicture);
    if (server[DirDescription].isEmpty())
        server[DirDescription] = m_ctx.settings.text(Setting::DirDefaultDescription);

    // Gives the local path for a URL's last segment, or nothing, after a chat line, when
    // pathInFolder rejects the name. Both callers then skip the download.
    auto target = [this, &folder](const QByteArray &url) -> std::optional<QString> {
        const QByteArray file = lastUrlSegment(url);
        const auto path = paths::pathInFolder(folder, QByteArrayView(file));
        if (!path)
            chat("Refused download file name: " + file);
        return path;
    };
    if (m_ctx.settings.checked(Setting::LoadDirectoryImages)) {
        QByteArray picture = server[DirPicture];
        // showDownloaded displays pictures only from .jpg files, so any other name is replaced by
        // the default picture.
        if (!lowerAscii(lastUrlSegment(picture)).endsWith(".jpg"))
            picture = m_ctx.settings.text(Setting::DirDefaultPicture);
        if (const auto path = target(picture)) {
            m_wantPicture = *path;
            // A picture already in the folder shows at once without a download, whereas the
            // description is fetched at each selection.
            if (QFileInfo(*path).isFile())
                showDownloaded(*path);
            else
                m_downloads.fetch(webUrl(picture), *path, kDirectorySizeCap, lastUrlSegment(picture), true);
        }
    }
    if (m_ctx.settings.checked(Setting::LoadDirectoryDescriptions)) {
        const QByteArray description = server[DirDescription];
        const QByteArray file = lastUrlSegment(description);
        const qsizetype dot = file.lastIndexOf('.');
        if (dot < 0 || lowerAscii(file.mid(dot)) != ".txt") {
            m_window.showDescription(QStringLiteral("Error, Description must be a text file"));
            m_window.addDescriptionLine(QString());
            m_window.addDescriptionLine(
                QStringLiteral("Server operators: see the server setup tutorials on the Qo web site."));
        } else if (const auto path = target(description)) {
            m_wantDescription = *path;
            m_downloads.fetch(webUrl(description), *path, kDescriptionSizeCap, file, true);
        }
    }
}

// Completions of directories, pictures and descriptions all arrive here. One for the current
// directory continues the load, failed or not; a failed picture or description is dropped without
// a message.
void DirectoryModel::done(const room::CompletedDownload &download)
{
    if (m_directory > 0 && download.path == dirFile(m_directory)) {
        directoryDone(m_directory, download.ok ? QString() : download.error);
        return;
    }
    if (!download.ok)
        return;
    const QString path = download.path;
    QTimer::singleShot(kShowWaitMs, this, [this, path] { showDownloaded(path); });
}

void DirectoryModel::showDownloaded(const QString &path)
{
    // Only the latest selection's files show; a slower answer for an earlier one is dropped.
    if (path.isEmpty() || (path != m_wantPicture && path != m_wantDescription))
        return;
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".txt"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_window.showDescription(text::fromWire(file.readAll()));
        return;
    }
    if (!lower.endsWith(QLatin1String(".jpg")))
        return;
    QImageReader reader(path, "jpeg");
    // Both switches hold the reader to the JPEG format named above, so a file with other contents
    // under a .jpg name ends in an error instead of being decoded as what it is.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    QImage picture;
    QString error;
    // The size comes from the image header, so an oversized picture is turned away before memory
    // is taken for its pixels. A side of exactly 4096 still passes.
    if (!size.isValid() || size.width() > kDirPictureMaxSide || size.height() > kDirPictureMaxSide)
        error = QStringLiteral("not a JPEG picture of at most %1 by %1 pixels").arg(kDirPictureMaxSide);
    else if (!reader.read(&picture))
        error = reader.errorString();
    if (!error.isEmpty()) {
        m_window.addDescriptionLine(QStringLiteral("Error viewing Qo Chat image: ") + error);
        return;
    }
    m_window.showPicture(picture);
}

void DirectoryModel::connectTo(int row)
{
    if (m_loading || row < 0 || row >= int(m_found.size()))
        return;
    QByteArray address = m_found[std::size_t(row)][DirAddress];
    if (address.isEmpty())
        return;
    connection::SessionState &session = m_ctx.session;
    // The session is marked and the current server's name kept before the link is dispatched,
    // while serverName still holds the old server.
    session.disconnectExpected = true;
    session.lastServerName = session.serverName;
    const qsizetype marker = address.indexOf(kDirProxyMarker);
    if (marker >= 0) {
        // sizeof counts the terminating null of the marker array, hence the minus one. Only the
        // marker is cut out; the text on both sides of it is joined.
        address.remove(marker, qsizetype(sizeof kDirProxyMarker - 1));
        chat("Going to Proxied Server: " + address);
    }
    m_links.dispatchUrl(address);
    m_peers.leaveForChat();
}

} // namespace qo::tools

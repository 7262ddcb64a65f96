// SPDX-License-Identifier: GPL-3.0-or-later
// Browser views and Flash placeholders of the web spots.
#include "room/modules/web_spot_views.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace qo::room::modules {

namespace {

// The browser engine shares its pictures through Qt's global OpenGL context, which the
// application makes at its start only when the engine is linked into the program. Opened from
// this module, the engine finds none and fails on it; the context is made here, just before the
// first browser. One that cannot be created (a machine without OpenGL) still serves: the engine
// then draws in software. It stays for the rest of the run, as the application's own would.
void ensureSharedGlContext()
{
    if (qt_gl_global_share_context())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

void WebSpotGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    // Pages may use data: and blob: resources of their own; every network request is checked.
    const QString scheme = url.scheme().toLower();
    if (scheme == "data" || scheme == "blob")
        return;
    const QByteArray address = url.toEncoded();
    switch (m_check.verdict(address)) {
    case WebVerdict::Allowed:
        return;
    case WebVerdict::Refused:
        info.block(true);
        return;
    case WebVerdict::Pending:
        info.block(true);
        m_check.check(address, [guard = QPointer<WebSpotGuard>(this)](bool allowed) {
            if (allowed && guard && guard->allowedLater)
                guard->allowedLater();
        });
        return;
    }
}

WebSpotViews::WebSpotViews(QWidget *roomArea, WebRequestCheck &check) : m_area(roomArea), m_check(check)
{
    for (int n = 1; n <= kWebSpots; ++n) {
        auto *flash = new QLabel(QString::fromLatin1(kFlashUnavailable), m_area);
        flash->setAlignment(Qt::AlignCenter);
        flash->setGeometry(-1900, -1900, 1, 1);
        m_flash[static_cast<std::size_t>(n - 1)] = flash;
    }
}

// The browsers and their profile go with the views when the room area outlives them: the guard
// checks against the check these views were made with.
WebSpotViews::~WebSpotViews()
{
    if (m_guard)
        m_guard->allowedLater = nullptr;
    for (QPointer<QWebEngineView> &v : m_browsers)
        delete v.data();
    delete m_profile.data();
}

QWebEngineView *WebSpotViews::browser(int n)
{
    auto &view = m_browsers[static_cast<std::size_t>(n - 1)];
    if (!view) {
        // Made on first use: a room without web pages starts no browser engine.
        if (!m_profile) {
            ensureSharedGlContext();
            m_profile = new QWebEngineProfile(m_area); // off the record: no disk cache
            m_guard = new WebSpotGuard(m_check, m_profile);
            m_guard->allowedLater = [this] { retryPages(); };
            m_profile->setUrlRequestInterceptor(m_guard);
        }
        view = new QWebEngineView(m_area);
        view->setPage(new QWebEnginePage(m_profile, view));
        view->setGeometry(m_browserRects[static_cast<std::size_t>(n - 1)]);
        view->show();
    }
    return view;
}

// A browser that has shown nothing yet only keeps its place: an empty web spot starts no engine.
void WebSpotViews::placeBrowser(int n, const QRect &rect)
{
    if (n < 1 || n > kWebSpots)
        return;
    m_browserRects[static_cast<std::size_t>(n - 1)] = rect;
    if (QWebEngineView *v = m_browsers[static_cast<std::size_t>(n - 1)])
        v->setGeometry(rect);
}

void WebSpotViews::navigate(int n, const QUrl &url)
{
    if (n < 1 || n > kWebSpots)
        return;
    m_retries[static_cast<std::size_t>(n - 1)] = kRetriesPerPage;
    browser(n)->setUrl(url);
}

// Several names answering together give one reload.
void WebSpotViews::retryPages()
{
    if (m_retryQueued)
        return;
    m_retryQueued = true;
    QTimer::singleShot(50, &m_timers, [this] {
        m_retryQueued = false;
        for (std::size_t i = 0; i < m_browsers.size(); ++i) {
            QWebEngineView *v = m_browsers[i].data();
            if (v && !v->url().isEmpty() && m_retries[i] > 0) {
                --m_retries[i];
                v->reload();
            }
        }
    });
}

void WebSpotViews::placeFlash(int n, const QRect &rect)
{
    if (n >= 1 && n <= kWebSpots) {
        m_flash[static_cast<std::size_t>(n - 1)]->setGeometry(rect);
        m_flash[static_cast<std::size_t>(n - 1)]->show();
    }
}

std::optional<QString> WebSpotViews::loadFlash(int, const QUrl &)
{
    return QString::fromLatin1(kFlashUnavailable);
}

void WebSpotViews::stopFlash(int) {}

void WebSpotViews::reload(int n)
{
    if (n < 1 || n > kWebSpots)
        return;
    QWebEngineView *v = m_browsers[static_cast<std::size_t>(n - 1)].data();
    if (v && !v->url().isEmpty())
        v->reload();
}

void WebSpotViews::navigateAll(const QUrl &url)
{
    for (QWebEngineView *v : m_browsers) {
        if (v)
            v->setUrl(url);
    }
}

void WebSpotViews::hideAll()
{
    m_browserRects.fill(QRect(-1900, -1900, 1, 1));
    for (QWebEngineView *v : m_browsers) {
        if (v)
            v->setGeometry(-1900, -1900, 1, 1);
    }
    for (auto *f : m_flash)
        f->setGeometry(-1900, -1900, 1, 1);
}

} // namespace qo::room::modules

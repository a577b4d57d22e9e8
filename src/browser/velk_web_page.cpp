#include "browser/velk_web_page.h"

#include <QDebug>
#include <QSet>

namespace {

// What a page may lead to: the web, the engine's own blank, inline and
// generated documents, mail, and the messenger's own links, which it checks
// as it does those of a message.
bool mayNavigateTo(const QUrl& url) {
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"),  QStringLiteral("about"),
                                       QStringLiteral("data"), QStringLiteral("blob"),   QStringLiteral("mailto"),
                                       QStringLiteral("qv")};
    return schemes.contains(url.scheme().toLower());
}

}  // namespace

VelkWebEnginePage::VelkWebEnginePage(QObject* parent) : QWebEnginePage(parent) {}

VelkWebEnginePage::VelkWebEnginePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool VelkWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!mayNavigateTo(url)) {
        qWarning() << "not following a page to an address of scheme" << url.scheme().left(32);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

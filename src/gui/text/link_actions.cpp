#include "gui/text/link_actions.h"

#include "gui/gui_hooks.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>

namespace {

// Types a click could run rather than show: these always ask first.
const QSet<QString> &executableTypes() {
    static const QSet<QString> types{
        "exe", "msi", "msp", "bat", "cmd", "com", "scr", "pif", "cpl", "dll", "ps1", "psm1", "vbs",
        "vbe", "js", "jse", "wsf", "wsh", "hta", "jar", "lnk", "reg", "msc", "inf", "application",
        "sh", "run", "appimage", "desktop", "deb", "apk", "app", "dmg", "pkg",
    };
    return types;
}

bool namesExecutable(const QUrl &url) {
    const QString path = url.path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash && executableTypes().contains(path.mid(dot + 1).toLower());
}

bool isWebScheme(const QString &scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

// An address the parser rejects means nothing to the system's handler.
bool openWithSystem(const QUrl &url) {
    return url.isValid() && linkActions().openUrl && linkActions().openUrl(url);
}

// The rewrites of public-host links, tried in order.
struct Rewrite {
    QString path;   // after the host; group 1 is the name or code
    QString target; // the internal address up to the encoded name
    bool keepRest;  // the rest of the address after the match follows as "&rest"
};

QString rewritten(const QString &url, const QString &host) {
    static const Rewrite rewrites[] = {
        {QStringLiteral(R"(/([a-zA-Z0-9\._]+)/?(\?|$))"), QStringLiteral("qv://resolve/?domain="), true},
        {QStringLiteral(R"(/joinchat/([a-zA-Z0-9\._\-]+)(\?|$))"), QStringLiteral("qv://join?invite="), false},
        {QStringLiteral(R"(/addstickers/([a-zA-Z0-9\._]+)(\?|$))"), QStringLiteral("qv://addstickers?set="), false},
    };
    const QString start = QStringLiteral("^https?://(?i:%1)").arg(QRegularExpression::escape(host));
    for (const Rewrite &r : rewrites) {
        const auto m = QRegularExpression(start + r.path).match(url);
        if (m.hasMatch()) {
            QString result = r.target + QString::fromLatin1(QUrl::toPercentEncoding(m.captured(1)));
            const QString rest = url.mid(m.capturedEnd());
            if (r.keepRest && !rest.isEmpty()) {
                result += QLatin1Char('&') + rest;
            }
            return result;
        }
    }
    const auto share = QRegularExpression(start + QStringLiteral(R"(/share/url\?(.+)$)")).match(url);
    if (share.hasMatch()) {
        return QStringLiteral("qv://msg_url?") + share.captured(1);
    }
    return url;
}

} // namespace

LinkActions &linkActions() {
    static LinkActions actions;
    return actions;
}

QString internalLinkFor(const QString &url) {
    const QString host = linkActions().linkHost;
    return host.isEmpty() ? url : rewritten(url, host);
}

void openLinkAddress(const QString &address, bool confirmed) {
    const QString url = internalLinkFor(address);
    static const QRegularExpression internal(QStringLiteral("^qv://[a-zA-Z0-9]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (internal.match(url).hasMatch()) {
        if (mainWidgetExists() && linkActions().openInternalLink) {
            linkActions().openInternalLink(url);
        }
        return;
    }
    const QUrl parsed(url);
    // A mail address is the mail program's, without a question.
    if (parsed.scheme().toLower() == QLatin1String("mailto")) {
        openWithSystem(parsed);
        return;
    }
    if (!confirmed && (!isWebScheme(parsed.scheme().toLower()) || namesExecutable(parsed))) {
        confirmLinkAddress(url);
        return;
    }
    if (confirmed || (linkActions().hasKnownFileExtension && linkActions().hasKnownFileExtension(url))) {
        openWithSystem(parsed);
        return;
    }
    // After the click handler has returned, so the browser's window comes up
    // outside the mouse event.
    QTimer::singleShot(1, [url] {
        if (!linkActions().openInBrowser || !linkActions().openInBrowser(url)) {
            openWithSystem(QUrl(url));
        }
    });
}

void confirmLinkAddress(const QString &url) {
    if (linkActions().confirmOpen) {
        linkActions().confirmOpen(url, [url] { openLinkAddress(url, true); });
    }
}

void openMailTo(const QString &address) {
    // The address goes into the path, so nothing in it can add headers or
    // become a command line.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    if (!openWithSystem(mail) && linkActions().openFile) {
        linkActions().openFile(QString::fromUtf8(mail.toEncoded()));
    }
}

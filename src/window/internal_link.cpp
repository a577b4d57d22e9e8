/*
 * Turns the text of a link into an InternalLink by matching it against one pattern per link form,
 * and holds the single slot where a link can wait. A text whose start fits but whose parameters
 * don't match keeps Kind::None, so callers need to test just the kind.
 */
#include "window/internal_link.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QRegularExpression::PatternOptions kAnyCase = QRegularExpression::CaseInsensitiveOption;

QString decoded(const QStringRef &value) {
    return QUrl::fromPercentEncoding(value.toUtf8());
}

}  // namespace

InternalLink readInternalLink(const QString &text) {
    const QString link = text.trimmed();
    InternalLink result;
    if (link.startsWith(QLatin1String("qv://resolve"), Qt::CaseInsensitive)) {
        // The name must run up to an "&" or the end: "domain=a-b" stops at the hyphen and reads as
        // None.
        static const QRegularExpression pattern(
            QStringLiteral(R"(^qv://resolve/?\?domain=([a-zA-Z0-9\.\_]+)(&(start|startgroup)=([a-zA-Z0-9\.\_\-]+))?(&|$))"),
            kAnyCase);
        const QRegularExpressionMatch match = pattern.match(link);
        if (match.hasMatch()) {
            result.kind = InternalLink::Kind::Resolve;
            result.peer = match.captured(1);
            // Without the optional second parameter captured(3) is empty, so profile stays false:
            // "?domain=anna" opens the chat, "?domain=anna&startgroup=x" the profile.
            result.profile = match.captured(3).compare(QLatin1String("startgroup"), Qt::CaseInsensitive) == 0;
        }
    } else if (link.startsWith(QLatin1String("qv://join"), Qt::CaseInsensitive)) {
        static const QRegularExpression pattern(QStringLiteral(R"(^qv://join/?\?invite=([a-zA-Z0-9\.\_\-]+)(&|$))"),
                                                kAnyCase);
        const QRegularExpressionMatch match = pattern.match(link);
        if (match.hasMatch()) {
            result.kind = InternalLink::Kind::Join;
            result.invite = match.captured(1);
        }
    } else if (link.startsWith(QLatin1String("qv://msg_url"), Qt::CaseInsensitive)) {
        // Up to a fragment, which names nothing to share.
        static const QRegularExpression pattern(QStringLiteral(R"(^qv://msg_url/?\?(.+?)(#|$))"), kAnyCase);
        const QRegularExpressionMatch match = pattern.match(link);
        if (!match.hasMatch()) {
            return result;
        }
        const QString query = match.captured(1);
        // Split before decoding, so an escaped "&" stays inside its value: "url=a%26b" yields
        // "a&b". Of a repeated key the last one counts.
        for (const QStringRef &part : query.splitRef(QLatin1Char('&'))) {
            if (part.startsWith(QLatin1String("url="), Qt::CaseInsensitive)) {
                result.url = decoded(part.mid(4));
            } else if (part.startsWith(QLatin1String("text="), Qt::CaseInsensitive)) {
                result.text = decoded(part.mid(5));
            }
        }
        // A link with text alone stays None, although text has been filled in.
        if (!result.url.isEmpty()) {
            result.kind = InternalLink::Kind::Share;
        }
    }
    return result;
}

// Returned by reference, so the same call serves to store, read and clear the link.
QString &pendingInternalLink() {
    static QString link;
    return link;
}

// The links written in the message text area's text.
#include "gui/flat_textarea.h"
#include "gui/text/text_chars.h"
#include "gui/text/text_entities.h"
#include "gui/text/text_entity_patterns.h"

#include <QVector>

#include <algorithm>

namespace {

bool isLinkEndChar(QChar ch) {
    return ch.unicode() == TextCommand || isBad(ch) || isSpace(ch, false) || isNewline(ch) || ch.isSurrogate();
}

bool isLinkTrailingChar(QChar ch) {
    return QStringLiteral("!\"',.:?").contains(ch);
}

QChar closerOf(QChar opener) {
    switch (opener.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    default:
        return QLatin1Char('>');
    }
}

// Where a link found at `domainEnd` ends: before a space or other end
// character, before trailing punctuation, and before a closing bracket that
// closes nothing of the link (at an opener a different bracket closes); or
// `limit` (or a little past it) once the scan reaches it.
int linkEnd(const QString &text, int domainEnd, int limit) {
    const int length = text.size();
    QVector<int> openers;
    int p = domainEnd;
    for (; p < length && p < limit; ++p) {
        if (isLinkEndChar(text[p])) {
            break;
        }
        if (isLinkTrailingChar(text[p])) {
            int after = p + 1;
            while (after < length && isLinkTrailingChar(text[after])) {
                ++after;
            }
            if (after >= length || isLinkEndChar(text[after])) {
                break;
            }
            p = after;
        }
        const QChar ch = text[p];
        if (ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char('{') || ch == QLatin1Char('<')) {
            openers.push_back(p);
        } else if (ch == QLatin1Char(')') || ch == QLatin1Char(']') || ch == QLatin1Char('}') ||
                   ch == QLatin1Char('>')) {
            if (openers.isEmpty()) {
                break;
            }
            const int opener = openers.takeLast();
            if (closerOf(text[opener]) != ch) {
                return opener;
            }
        }
    }
    return p;
}

} // namespace

void FlatTextarea::rescanLinks() {
    const QString text = toPlainText();
    if (text.isEmpty()) {
        if (!links_.isEmpty()) {
            links_.clear();
            emit linksChanged();
        }
        return;
    }
    buildLinkDomainSets();
    QList<LinkRange> found;
    int offset = 0, matchOffset = 0;
    while (offset < text.size()) {
        const QRegularExpressionMatch m = reDomain.match(text, matchOffset);
        if (!m.hasMatch()) {
            break;
        }
        const int domainStart = m.capturedStart(), domainEnd = m.capturedEnd();
        const QString protocol = m.captured(1).toLower();
        const QString topDomain = m.captured(3).toLower();
        const bool protocolValid = protocol.isEmpty() || isLinkScheme(protocol);
        const bool topDomainValid = !protocol.isEmpty() || isLinkDomain(topDomain);
        if (protocol.isEmpty() && domainStart > offset + 1 && text[domainStart - 1] == QLatin1Char('@')) {
            // The name is searched for only where it can be: the text from
            // offset grows with every domain passed over.
            const int nameFrom = std::max(offset, domainStart - 1 - kMailNameMax);
            if (reMailName.match(text.midRef(nameFrom, domainStart - 1 - nameFrom)).hasMatch()) {
                offset = matchOffset = domainEnd;
                continue;
            }
        }
        if (!protocolValid || !topDomainValid) {
            offset = matchOffset = domainEnd;
            continue;
        }
        // Past a domain followed by neither a path nor a query only a few
        // characters tell whether the link stops at the domain; scanning on
        // to the next space for every domain of a text without spaces would
        // take time in the square of its length on every edit.
        const bool pathOrQuery = isPathOrQueryAt(text, domainEnd);
        const int end = linkEnd(text, domainEnd, pathOrQuery ? text.size() : domainEnd + kUrlTailLook);
        if (end > domainEnd && !pathOrQuery) {
            matchOffset = domainEnd;
            continue;
        }
        found.push_back({domainStart - 1, end - domainStart + 2});
        offset = matchOffset = end;
    }
    if (found != links_) {
        links_ = found;
        emit linksChanged();
    }
}

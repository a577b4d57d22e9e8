/*
 * Finds code spans, links, mail addresses, mentions, hashtags and bot commands in a text and
 * returns them as entities ordered by offset. findTextEntities first lets findMonoSpans strip the
 * code marks, which rewrites the text, and then walks the result once, taking the nearest match of
 * several patterns at each step. Domains and schemes are checked against sets of hashes that are
 * filled on first use. CachedMatch and the limited look around a domain keep the time from growing
 * with the square of the length.
 */
#include "gui/text/text_entities.h"

#include "gui/text/text_chars.h"
#include "gui/text/text_entity_patterns.h"

#include <QByteArray>
#include <QRegularExpressionMatch>

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

std::unordered_set<quint32> &schemeSet() {
    static std::unordered_set<quint32> set;
    return set;
}

std::unordered_set<quint32> &domainSet() {
    static std::unordered_set<quint32> set;
    return set;
}

// Surrogates count as an end, so an emoji directly after a url is not drawn into it.
bool isLinkEnd(QChar ch) {
    return ch.unicode() == TextCommand || isBad(ch) || isSpace(ch, false) || isNewline(ch) || ch.isSurrogate();
}

// These characters belong to a url only when more of it follows; urlScanEnd decides that.
bool isAlmostLinkEnd(QChar ch) {
    switch (ch.unicode()) {
    case '!': case '"': case '\'': case ',': case '.': case ':': case '?':
        return true;
    default:
        return false;
    }
}

QChar matchingBracket(QChar closing) {
    switch (closing.unicode()) {
    case ')': return QLatin1Char('(');
    case ']': return QLatin1Char('[');
    case '}': return QLatin1Char('{');
    case '>': return QLatin1Char('<');
    default: return QChar();
    }
}

bool isOpeningBracket(QChar ch) {
    return ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char('{') || ch == QLatin1Char('<');
}

// The end of the command at `at`, or `at` when none starts there.
int commandEnd(const QString &text, int at) {
    const QChar *data = text.constData();
    // Passing true for canLink makes link commands that carry a url count too, so their raw
    // arguments are skipped like the others.
    return int(skipTextCommand(data + at, data + text.size(), true) - data);
}

int nextCommand(const QString &text, int from) {
    const int found = text.indexOf(QChar(TextCommand), from);
    // With no command ahead the result is the text's size, which lies behind every match start, so
    // the callers' comparisons need no special case.
    return found < 0 ? text.size() : found;
}

// The code point of the character that ends at `end` (exclusive).
uint codePointBefore(const QString &text, int end) {
    // Needs end to be at least 1. A surrogate pair is joined, so letters beyond the 16-bit range
    // can be classed.
    const QChar last = text.at(end - 1);
    if (last.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(text.at(end - 2), last);
    }
    return last.unicode();
}

uint codePointAt(const QString &text, int at) {
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    }
    return first.unicode();
}

// A pattern's match in one text that is searched again only when the search
// point has passed its start: a pattern that finds nothing ahead finds nothing
// later either, and searching again at every entity would take time in the
// square of the text's length.
class CachedMatch {
public:
    // Pattern and text are held by reference: both must outlive the object, and the text must not
    // change between searches.
    CachedMatch(const QRegularExpression &pattern, const QString &text)
        : pattern_(pattern), text_(text),
          // The pattern library checks the whole text before every search
          // unless told it is sound, which again adds up to the square of
          // the length; a text that is not sound keeps being checked.
          options_(QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                    : QRegularExpression::NoMatchOption) {}
    // Positions must not go backwards from call to call, because a kept match says nothing about
    // text before the point it was searched from. A match at 10 is kept for from 4 or 10 and
    // searched again for 11. The returned reference shows the new match after the next search.
    const QRegularExpressionMatch &at(int from) {
        if (!searched_ || (match_.hasMatch() && match_.capturedStart() < from)) {
            match_ = pattern_.match(text_, from, QRegularExpression::NormalMatch, options_);
            searched_ = true;
        }
        return match_;
    }

private:
    const QRegularExpression &pattern_;
    const QString &text_;
    const QRegularExpression::MatchOptions options_;
    QRegularExpressionMatch match_;
    bool searched_ = false;
};

// Moves the text into copy piece by piece without the marks. offset is the end of what has been
// copied, while matchOffset is where searching goes on; they differ after a command has been
// skipped.
TextEntities findMonoSpans(QString &text, bool rich) {
    TextEntities result;
    QString copy;
    const int length = text.size();
    // In plain text the command position starts at the length, so no span is ever taken to begin
    // inside a command.
    int offset = 0, matchOffset = 0, commandOffset = rich ? 0 : length;
    CachedMatch preMatch(rePre, text), codeMatch(reCode, text);
    while (true) {
        if (commandOffset <= offset) {
            commandOffset = nextCommand(text, offset);
        }
        const QRegularExpressionMatch &pre = preMatch.at(matchOffset);
        const QRegularExpressionMatch &code = codeMatch.at(matchOffset);
        if (!pre.hasMatch() && !code.hasMatch()) {
            break;
        }
        // A non-empty group 1 is one character before the span, which stays in the ordinary text;
        // group 4 below is its counterpart after the span.
        auto spanStart = [](const QRegularExpressionMatch &m) {
            return m.capturedStart() + (m.capturedLength(1) > 0 ? 1 : 0);
        };
        // When both begin at the same place, the pre span wins.
        const bool isPre = pre.hasMatch() && (!code.hasMatch() || spanStart(pre) <= spanStart(code));
        const QRegularExpressionMatch &m = isPre ? pre : code;
        int start = spanStart(m);
        const int end = m.capturedEnd() - (m.capturedLength(4) > 0 ? 1 : 0);
        if (commandOffset < start) {
            const int after = commandEnd(text, commandOffset);
            if (after > commandOffset && after > start) {
                // The span would begin inside the command's arguments, so the search restarts
                // behind it. offset stays, which lets the skipped stretch still be copied.
                matchOffset = commandOffset = after;
                continue;
            }
        }
        // Groups 2 and 3 are the opening and closing marks, left out of the inner text.
        int innerStart = start + m.capturedLength(2);
        int innerEnd = end - m.capturedLength(3);
        int after = end;
        bool newlineBefore = false, newlineAfter = false;
        auto isInlineSpace = [&](int i) { return text.at(i).isSpace() && !isNewline(text.at(i)); };
        // A pre span has to stand on lines of its own. Spaces around it are dropped, one newline
        // next to each mark is swallowed, and newlines are added where the neighbouring text has
        // none. With three backticks as marks, "a ```x``` b" becomes "a", "x" and "b" on three
        // lines, and the entity has offset 2 and length 1.
        if (isPre) {
            while (start > offset && isInlineSpace(start - 1)) {
                --start;
            }
            // At the very start of the text no newline is added, since no line comes before.
            newlineBefore = start > 0 && !isNewline(text.at(start - 1));
            int i = innerStart;
            while (i < innerEnd && isInlineSpace(i)) {
                ++i;
            }
            if (i < innerEnd && isNewline(text.at(i))) {
                innerStart = i + 1;
            }
            int j = innerEnd;
            while (j > innerStart && isInlineSpace(j - 1)) {
                --j;
            }
            if (j > innerStart && isNewline(text.at(j - 1))) {
                innerEnd = j - 1;
            }
            while (after < length && isInlineSpace(after)) {
                ++after;
            }
            newlineAfter = after < length && !isNewline(text.at(after));
        }
        copy.append(text.midRef(offset, start - offset));
        if (newlineBefore) {
            copy.append(QLatin1Char('\n'));
        }
        const int inner = std::max(innerEnd - innerStart, 0);
        // The offset is read after the added newline and before the content goes in, so it points
        // at the content in the new text.
        result.push_back({isPre ? EntityPre : EntityCode, copy.size(), inner, QString()});
        copy.append(text.midRef(innerStart, inner));
        if (newlineAfter) {
            copy.append(QLatin1Char('\n'));
        }
        offset = matchOffset = after;
    }
    // The text is replaced only here, after the last search, because both cached matches refer to
    // it.
    if (!result.empty()) {
        copy.append(text.midRef(offset));
        text = copy;
    }
    return result;
}

// The end of a url whose domain ends at `from`, or `limit` (or a little
// past it) once the scan reaches it.
int urlScanEnd(const QString &text, int from, int limit) {
    const int length = text.size();
    // Positions of the brackets still open. One that is never closed does not end the url.
    std::vector<int> brackets;
    int p = from;
    while (p < length && p < limit) {
        const QChar ch = text.at(p);
        if (isLinkEnd(ch)) {
            break;
        }
        if (isAlmostLinkEnd(ch)) {
            int q = p + 1;
            while (q < length && isAlmostLinkEnd(text.at(q))) {
                ++q;
            }
            // Punctuation followed by an end or the text's end is left out: "site.com/a..." stops
            // after "a", while "site.com/a.b" goes on.
            if (q >= length || isLinkEnd(text.at(q))) {
                break;
            }
            p = q;
            continue;
        }
        if (isOpeningBracket(ch)) {
            brackets.push_back(p);
        } else if (const QChar opening = matchingBracket(ch); !opening.isNull()) {
            // A closing bracket that was not opened within the url belongs to the sentence around
            // it, as in "(site.com/a)".
            if (brackets.empty()) {
                break;
            }
            const int top = brackets.back();
            brackets.pop_back();
            // On a mismatched pair the url is cut back to before the opening bracket:
            // "site.com/x(y]" ends after "x".
            if (text.at(top) != opening) {
                p = top;
                break;
            }
        }
        ++p;
    }
    return p;
}

} // namespace

bool isPathOrQueryAt(const QString &text, int at) {
    return at < text.size() && (text.at(at) == QLatin1Char('/') || text.at(at) == QLatin1Char('?'));
}

quint32 linkNameHash(QStringView name) {
    QByteArray bytes;
    bytes.reserve(name.size() * 2);
    // Each unit goes in low byte first, whatever the machine's own order, so "ru" is hashed as 72
    // 00 75 00. Changing this layout would make lookups miss the entries of the hash tables.
    for (QChar ch : name) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

void buildLinkDomainSets() {
    static std::once_flag once;
    // The sets are filled once even when several threads ask at the same time, and nothing changes
    // them afterwards, so lookups take no lock.
    std::call_once(once, [] {
        schemeSet().insert(linkSchemeHashes.begin(), linkSchemeHashes.end());
        domainSet().insert(linkDomainHashes.begin(), linkDomainHashes.end());
    });
}

// The name must already be in lower case, since the hash tells cases apart; findTextEntities
// lowers it before the call.
bool isLinkScheme(QStringView lowerName) {
    buildLinkDomainSets();
    return schemeSet().count(linkNameHash(lowerName)) > 0;
}

bool isLinkDomain(QStringView lowerName) {
    buildLinkDomainSets();
    return domainSet().count(linkNameHash(lowerName)) > 0;
}

TextEntities findTextEntities(QString &text, int flags, bool rich) {
    // This has to come first: it may shorten or lengthen the text, and length, the cached matches
    // and all later offsets refer to the result.
    const TextEntities mono = (flags & RichTextMono) ? findMonoSpans(text, rich) : TextEntities();
    TextEntities result;
    const int length = text.size();
    std::size_t monoIndex = 0;
    int monoEnd = 0;
    int offset = 0, matchOffset = 0, mentionSkip = 0, commandOffset = rich ? 0 : length;
    CachedMatch domain(reDomain, text), explicitDomain(reExplicitDomain, text), hashtag(reHashtag, text),
        mention(reMention, text), botCommand(reBotCommand, text);
    // Larger than any position, so a kind without a match loses each comparison below.
    constexpr int None = 0x7FFFFFFF;
    while (offset < length) {
        if (commandOffset <= offset) {
            commandOffset = nextCommand(text, offset);
        }
        const QRegularExpressionMatch &mDomain = domain.at(matchOffset);
        const QRegularExpressionMatch &mExplicit = explicitDomain.at(matchOffset);
        const QRegularExpressionMatch *mHashtag = (flags & RichTextHashtags) ? &hashtag.at(matchOffset) : nullptr;
        const QRegularExpressionMatch *mBot = (flags & RichTextBotCommands) ? &botCommand.at(matchOffset) : nullptr;
        const QRegularExpressionMatch *mMention = nullptr;
        int mentionStart = None, mentionEnd = 0;
        if (flags & RichTextMentions) {
            while (true) {
                // mentionSkip remembers the rejected mentions across turns of the outer loop, so
                // they are not examined again.
                mMention = &mention.at(std::max(matchOffset, mentionSkip));
                if (!mMention->hasMatch()) {
                    break;
                }
                mentionStart = mMention->capturedStart() + (mMention->capturedLength(1) > 0 ? 1 : 0);
                mentionEnd = mMention->capturedEnd(2);
                const uint first = codePointAt(text, mentionStart + 1);
                const uint last = codePointBefore(text, mentionEnd);
                // The name has to start with a letter and end with a letter or number. Otherwise
                // the search goes on behind it, with mentionStart reset in case nothing more is
                // found.
                if (QChar::isLetter(first) && QChar::isLetterOrNumber(last)) {
                    break;
                }
                mentionSkip = mentionEnd;
                mentionStart = None;
            }
        }
        const QRegularExpressionMatch *mUrl = nullptr;
        if (mDomain.hasMatch()) {
            mUrl = &mDomain;
        }
        // The explicit pattern takes over only when it starts strictly earlier; on a tie the
        // domain match stays.
        if (mExplicit.hasMatch() && (!mUrl || mExplicit.capturedStart() < mUrl->capturedStart())) {
            mUrl = &mExplicit;
        }
        const int domainStart = mUrl ? mUrl->capturedStart() : None;
        const int hashtagStart = mHashtag && mHashtag->hasMatch() ? mHashtag->capturedStart() : None;
        const int botStart = mBot && mBot->hasMatch()
                                 ? mBot->capturedStart() + (mBot->capturedLength(1) > 0 ? 1 : 0)
                                 : None;
        if (domainStart == None && hashtagStart == None && botStart == None && mentionStart == None) {
            break;
        }
        TextEntity entity;
        // The earliest start wins. As the comparisons are strict, a tie goes to the url first,
        // then the bot command, then the hashtag, and last the mention.
        if (mentionStart < hashtagStart && mentionStart < domainStart && mentionStart < botStart) {
            entity = {EntityMention, mentionStart, mentionEnd - mentionStart, QString()};
        } else if (hashtagStart < domainStart && hashtagStart < botStart) {
            entity = {EntityHashtag, hashtagStart, mHashtag->capturedEnd() - 1 - hashtagStart, QString()};
        } else if (botStart < domainStart) {
            const int end = mBot->capturedEnd() - (mBot->capturedLength(3) > 0 ? 1 : 0);
            entity = {EntityBotCommand, botStart, end - botStart, QString()};
        } else {
            // The length is still unknown; the url branch below fills it in or drops the match.
            entity = {EntityUrl, domainStart, 0, QString()};
        }
        if (commandOffset < entity.offset) {
            const int after = commandEnd(text, commandOffset);
            // A match inside a command's arguments is not visible text, so both positions move
            // behind the command.
            if (after > commandOffset && entity.offset < after) {
                offset = matchOffset = after;
                continue;
            }
        }
        if (entity.type == EntityUrl) {
            const int domainEnd = mUrl->capturedEnd();
            const QString scheme = mUrl->captured(1).toLower();
            const QString topLevel = mUrl->captured(3).toLower();
            bool mail = false;
            if (scheme.isEmpty() && domainStart >= offset + 2 && text.at(domainStart - 1) == QLatin1Char('@')) {
                // Only the characters a mail name can take are searched: the
                // text from offset grows with every domain passed over, and
                // searching all of it each time takes time in its square.
                const int nameFrom = std::max(offset, domainStart - 1 - kMailNameMax);
                const QRegularExpressionMatch name = reMailName.match(text.midRef(nameFrom, domainStart - 1 - nameFrom));
                if (name.hasMatch()) {
                    const int from = nameFrom + name.capturedStart();
                    entity = {EntityEmail, from, domainEnd - from, QString()};
                    mail = true;
                }
            }
            if (!mail) {
                // A written scheme must be a known one, and the top-level domain is then not
                // checked; without a scheme the top-level domain must be known.
                const bool validScheme = scheme.isEmpty() || isLinkScheme(scheme);
                const bool validDomain = !scheme.isEmpty() || isLinkDomain(topLevel);
                if (!validScheme || !validDomain) {
                    // Only the search point moves. offset stays, so the passed text can still
                    // serve as the name of a later mail address.
                    matchOffset = domainEnd;
                    continue;
                }
                // A domain followed by anything but a path or a query makes
                // a url only when the url stops at the domain, which a few
                // characters tell: scanning on to the next space for every
                // domain of a text without spaces takes time in its square.
                const bool pathOrQuery = isPathOrQueryAt(text, domainEnd);
                const int end = urlScanEnd(text, domainEnd, pathOrQuery ? length : domainEnd + kUrlTailLook);
                // "site.com, x" has its scan stop right at the domain and is kept; "site.com-x"
                // scans past it and is rejected.
                if (end > domainEnd && !pathOrQuery) {
                    matchOffset = domainEnd;
                    continue;
                }
                entity.length = end - domainStart;
            }
        }
        // Code spans that begin at or before the entity go in first, which keeps the result
        // ordered by offset.
        while (monoIndex < mono.size() && mono[monoIndex].offset <= entity.offset) {
            monoEnd = std::max(monoEnd, mono[monoIndex].offset + mono[monoIndex].length);
            result.push_back(mono[monoIndex++]);
        }
        // An entity that starts inside a code span is dropped: after a span at 5 of length 10, one
        // at 8 is lost and one at 15 is kept.
        if (entity.offset >= monoEnd) {
            result.push_back(entity);
        }
        offset = matchOffset = entity.offset + entity.length;
    }
    // Spans behind the last entity, or all of them when no entity was found, are still to be
    // added.
    while (monoIndex < mono.size()) {
        result.push_back(mono[monoIndex++]);
    }
    return result;
}

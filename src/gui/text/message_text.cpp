/*
 * Prepares message text and cuts long text into parts, keeping entity offsets, which count UTF-16
 * units, in step with the text. entitiesInText runs its passes in a fixed order: clean, find
 * entities, replace smileys, trim, each working on the text and list the one before left.
 * splitMessageText takes one part at a time off the front of the remaining text and lets
 * breakLevel rank the places to cut. searchKeyOf stands apart and folds text for searching.
 */
#include "gui/text/message_text.h"

#include "gui/text/emoji.h"
#include "gui/text/text_chars.h"
#include "gui/text/text_entities.h"

#include <algorithm>
#include <vector>

namespace {

bool isReplacedBySpace(ushort u) {
    return u <= 0x02 || (u >= 0x07 && u <= 0x09) || (u >= 0x0B && u <= 0x1F) || u == 0x030A || u == 0x0333 ||
           u == 0x033F || (u >= 0x2028 && u <= 0x202D);
}

bool isMono(const TextEntity &entity) { return entity.type == EntityCode || entity.type == EntityPre; }

// The break level of a position; higher is a better place to cut.
int breakLevel(const QString &text, int pos, const TextEntities &entities) {
    const TextEntity *inside = nullptr;
    bool preStartsNext = false, preEndsHere = false;
    for (const TextEntity &entity : entities) {
        const int end = entity.offset + entity.length;
        if (entity.offset < pos && pos < end) {
            inside = &entity;
        }
        if (entity.type == EntityPre) {
            preStartsNext = preStartsNext || entity.offset == pos + 1;
            preEndsHere = preEndsHere || end == pos;
        }
    }
    // Cutting here would lose the entity, since splitMessageText carries only code and pre across
    // a cut.
    if (inside && !isMono(*inside)) {
        return 0;
    }
    const QChar ch = text.at(pos);
    if (isNewline(ch)) {
        const bool newlineNext = pos + 1 < text.size() && isNewline(text.at(pos + 1));
        if (inside) {
            return newlineNext ? 12 : 11;
        }
        if (newlineNext) {
            return 15;
        }
        return preStartsNext || preEndsHere ? 14 : 13;
    }
    // Outside code a place ranks one higher than the same place inside it. In plain text the space
    // in "Hi. You" gets 10, a space after a comma 8, one after a letter 6, and a place inside a
    // word 2.
    const int outside = inside ? 0 : 1;
    const QChar before = pos > 0 ? text.at(pos - 1) : QChar();
    if (ch.isSpace()) {
        switch (before.unicode()) {
        case '.': case '!': case '?':
            return 9 + outside;
        case ',': case ':': case ';':
            return 7 + outside;
        default:
            return 5 + outside;
        }
    }
    return (pos > 0 && isWordSeparator(before) ? 3 : 1) + outside;
}

// A letter or digit of any script, for telling a smiley glued to a word.
bool isLetterOrDigit(QChar ch) { return ch.isLetterOrNumber(); }

} // namespace

bool isWordSeparator(QChar ch) {
    const ushort u = ch.unicode();
    if (isNewline(ch) || ch.isSpace()) {
        return true;
    }
    const bool asciiPunctuation = u > 0x20 && u < 0x7F && !ch.isLetterOrNumber();
    return asciiPunctuation && u != '\\' && u != '_';
}

void cleanMessageText(QString &text, TextEntities &entities) {
    const int size = text.size();
    // Where each old position lands in the cleaned text.
    std::vector<int> moved(std::size_t(size) + 1);
    QString result;
    result.reserve(size);
    for (int i = 0; i < size; ++i) {
        moved[std::size_t(i)] = result.size();
        const ushort u = text.at(i).unicode();
        // Tab and carriage return are tested first because isReplacedBySpace holds for both and
        // would make each a single space.
        if (u == '\t') {
            result.append(QLatin1String("  "));
        } else if (u == '\r') {
        } else if (isReplacedBySpace(u)) {
            result.append(QLatin1Char(' '));
        } else {
            result.append(text.at(i));
        }
    }
    // The extra slot maps entities that run to the end of the text. In "a\tb\r\nc" an entity at 2
    // of length 4 moves to 3 with length 3: the tab grew by one and the carriage return vanished.
    moved[std::size_t(size)] = result.size();
    for (TextEntity &entity : entities) {
        const int from = std::clamp(entity.offset, 0, size);
        const int to = std::clamp(entity.offset + std::max(entity.length, 0), from, size);
        entity.offset = moved[std::size_t(from)];
        entity.length = moved[std::size_t(to)] - entity.offset;
    }
    text = result;
}

QString replaceTextSmileys(const QString &text, TextEntities &entities) {
    QString result;
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *copied = begin;
    // Where smileys were replaced, in the text's offsets, and by how much
    // the length changed there.
    std::vector<std::pair<int, int>> changes;
    std::size_t next = 0;
    for (const QChar *ch = begin; ch < end;) {
        const int position = int(ch - begin);
        // This walk needs the entities sorted by offset: `next` only moves forward, past those
        // that have ended by `position`.
        while (next < entities.size() && entities[next].offset + entities[next].length <= position) {
            ++next;
        }
        const QChar *smileyEnd = nullptr;
        quint32 code = 0;
        EmojiPtr emoji = nullptr;
        if (emojiFromText(ch, end, &smileyEnd, &code)) {
            emoji = emojiFromCode(code);
        }
        if (!emoji || emoji == EmojiPairSentinel) {
            ++ch;
            continue;
        }
        const int smileyTo = int(smileyEnd - begin);
        // Only a letter or digit at the smiley's edge can be glued: "xD" in "boxDog" stays text,
        // while "hi:-)" is replaced because ':' is neither.
        const bool gluedLeft = ch > begin && isLetterOrDigit(*ch) && isLetterOrDigit(ch[-1]);
        const bool gluedRight = smileyEnd < end && isLetterOrDigit(*smileyEnd) && isLetterOrDigit(smileyEnd[-1]);
        // Keeps entity text as written, so replacements change no entity's length and only the
        // offsets have to move afterwards.
        const bool overlaps = next < entities.size() && entities[next].offset < smileyTo &&
                              entities[next].offset + entities[next].length > position;
        if (gluedLeft || gluedRight || overlaps) {
            ++ch;
            continue;
        }
        result.append(copied, int(ch - copied));
        const QString shown = emojiText(emojiWithPickedColour(emoji));
        result.append(shown);
        changes.emplace_back(smileyTo, shown.size() - (smileyTo - position));
        copied = ch = smileyEnd;
    }
    if (changes.empty()) {
        return text;
    }
    result.append(copied, int(end - copied));
    for (TextEntity &entity : entities) {
        int shift = 0;
        for (const auto &[at, change] : changes) {
            // `at` and the offset both count in the old text. For ":-) @bob" with a two-unit emoji
            // the change is -1 at 3, so the entity moves from 4 to 3.
            if (at <= entity.offset) {
                shift += change;
            }
        }
        entity.offset += shift;
    }
    return result;
}

QString entitiesInText(QString text, int flags, TextEntities &entities) {
    cleanMessageText(text, entities);
    // Searching after the cleaning makes the found offsets fit the cleaned text. With flags set,
    // the list passed in is replaced; with 0 it is kept.
    if (flags) {
        entities = findTextEntities(text, flags, false);
    }
    if (replaceSmileysEnabled()) {
        text = replaceTextSmileys(text, entities);
    }
    trimMessageText(text, entities);
    return text;
}

void trimMessageText(QString &text, TextEntities &entities) {
    int last = text.size() - 1;
    while (last >= 0 && isTrimmed(text.at(last), false)) {
        --last;
    }
    if (last < 0) {
        text.clear();
        entities.clear();
        return;
    }
    const int length = last + 1;
    // Entities are cut to fit, not removed, so the list can hold some of length 0 afterwards.
    for (TextEntity &entity : entities) {
        if (entity.offset > length) {
            entity.offset = length;
            entity.length = 0;
        } else if (entity.offset + entity.length > length) {
            entity.length = length - entity.offset;
        }
    }
    text.truncate(length);
    int first = 0;
    while (first < length && isTrimmed(text.at(first), false)) {
        ++first;
    }
    if (first > 0) {
        for (TextEntity &entity : entities) {
            const int end = entity.offset + entity.length;
            if (end <= first) {
                entity.offset = 0;
                entity.length = 0;
            } else if (entity.offset < first) {
                // With two characters trimmed from the front, an entity from 1 to 5 becomes offset
                // 0, length 3.
                entity.length = end - first;
                entity.offset = 0;
            } else {
                entity.offset -= first;
            }
        }
        text.remove(0, first);
    }
}

// Meant to be called until it returns false: each true result is one part, and the left pair holds
// the remainder with offsets counted from its new start. Nothing is trimmed at the cut, so a
// remainder can begin with a space or newline.
bool splitMessageText(QString &leftText, TextEntities &leftEntities, QString &sendingText,
                      TextEntities &sendingEntities) {
    sendingText.clear();
    sendingEntities.clear();
    if (leftText.isEmpty()) {
        return false;
    }
    const int size = leftText.size();
    int characters = 0, best = -1, bestLevel = -1, cut = -1;
    for (int pos = 0; pos < size;) {
        int units = 1, counted = 1;
        const QChar ch = leftText.at(pos);
        if (ch.isHighSurrogate() && pos + 1 < size && leftText.at(pos + 1).isLowSurrogate()) {
            units = 2;
        }
        // An emoji sequence is never cut; it counts as its characters.
        int emojiLength = 0;
        const QChar *at = leftText.constData() + pos;
        if (emojiAtText(at, leftText.constData() + size, &emojiLength) && emojiLength > units) {
            units = emojiLength;
            // A family of three people is 8 units but counts as 5 characters: three people and two
            // joiners.
            counted = QStringView(at, emojiLength).toUcs4().size();
        }
        // Looking only past the middle avoids tiny parts, and `>=` below prefers the later of
        // equal places. If the limit were 10, places after 6 to 10 characters would compete.
        if (characters > MessagePartLength / 2) {
            const int level = breakLevel(leftText, pos, leftEntities);
            if (level >= bestLevel) {
                bestLevel = level;
                best = pos;
            }
        }
        if (characters >= MessagePartLength) {
            cut = best > 0 ? best : pos;
            break;
        }
        characters += counted;
        pos += units;
    }
    if (cut < 0) {
        sendingText = leftText;
        sendingEntities = leftEntities;
        leftText.clear();
        leftEntities.clear();
        return true;
    }
    TextEntities left;
    for (const TextEntity &entity : leftEntities) {
        const int end = entity.offset + entity.length;
        if (end <= cut) {
            sendingEntities.push_back(entity);
        } else if (entity.offset >= cut) {
            left.push_back({entity.type, entity.offset - cut, entity.length, entity.text});
        } else if (isMono(entity)) {
            // Code and pre go on in both parts: from 90 to 130 with a cut at 100 they give 90 with
            // length 10, then 0 with length 30. Other types spanning the cut go into neither list.
            sendingEntities.push_back({entity.type, entity.offset, cut - entity.offset, entity.text});
            left.push_back({entity.type, 0, end - cut, entity.text});
        }
    }
    sendingText = leftText.left(cut);
    leftText.remove(0, cut);
    leftEntities = left;
    return true;
}

QString searchKeyOf(const QString &text) {
    const QString lower = text.trimmed().toLower();
    QString result;
    result.reserve(lower.size());
    const int size = lower.size();
    for (int i = 0; i < size; ++i) {
        const QChar ch = lower.at(i);
        if (ch.unicode() < 0x80) {
            result.append(ch);
            continue;
        }
        // Dropped, so a letter followed by such a mark gives the same key as the letter alone.
        if (isDiacritic(ch)) {
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < size && lower.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(ch, lower.at(i + 1));
            // 0 means there is no folding, so the pair is kept whole; a folded character is
            // written as a single unit.
            if (const char32_t folded = foldedSearchChar(code)) {
                result.append(QChar(ushort(folded)));
            } else {
                result.append(ch);
                result.append(lower.at(i + 1));
            }
            ++i;
            continue;
        }
        const char32_t folded = foldedSearchChar(ch.unicode());
        result.append(folded ? QChar(ushort(folded)) : ch);
    }
    return result;
}

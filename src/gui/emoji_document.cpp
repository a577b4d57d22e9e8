/*
 * Turns emoji characters in a QTextDocument into images and back, and keeps a text within its
 * length limit. A conversion first collects its replacements without touching the document, then
 * applies them in document order with a running shift, so the positions noted beforehand stay
 * usable. An image's name holds the emoji's key, from which reading the document recovers the
 * characters. The reading and the position mapping spell images by the same rules and have to
 * change together.
 */
#include "gui/emoji_document.h"

#include "gui/emoji_line_pictures.h"
#include "style/style_screen.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVector>

namespace {

const QString kEmojiPrefix = QStringLiteral("emoji://e.");
const QString kRegularFamily = QStringLiteral("Open Sans");
const QString kSemiboldFamily = QStringLiteral("Open Sans Semibold");

bool isEmojiImage(const QTextCharFormat &format) {
    return format.isImageFormat() && isEmojiImageName(format.toImageFormat().name());
}

// The first two are noncharacters that mark frame borders in Qt's document text.
// composedDocumentText gives a newline for the same first four, so keep both lists in step.
bool isLineBreak(QChar ch) {
    switch (ch.unicode()) {
    case 0xFDD0:
    case 0xFDD1:
    case 0x2029:
    case 0x2028:
    case '\n':
    case '\r':
        return true;
    default:
        return false;
    }
}

enum class Replacement { None, Emoji, Tilde, LineBreak };

// Positions are those of the document before any replacement. For a tilde run `wasSemibold`
// selects the family to change to.
struct Found {
    Replacement kind = Replacement::None;
    int at = -1;
    int length = 0;
    EmojiPtr emoji = nullptr;
    bool wasSemibold = false;
};

// Everything to replace from `position` on, in document order, in one walk
// (only the first when `firstOnly`). A replacement leaves the text after it
// as it was, so what the walk finds past it is what a walk after the
// replacement finds; walking again from the block's start after each one
// took time in the square of a pasted text's length.
QVector<Found> findReplacements(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules,
                                bool firstOnly) {
    QVector<Found> found;
    // `end` is exclusive. Emoji are matched from the start of each overlapping fragment, so a
    // sequence that begins before `position` is still seen whole, while the tilde check below
    // waits for `position`.
    const int end = position + charsAdded;
    bool scanning = true;
    // What follows a replacement in its fragment becomes a fragment of its
    // own, which is looked at only when it starts inside the range.
    const auto take = [&](const Found &one) {
        found.push_back(one);
        if (one.at + one.length >= end) {
            scanning = false;
        }
        // True makes the caller return at once, which is how a mere test for work stops at its
        // first hit.
        return firstOnly;
    };
    Found run;
    const auto closeRun = [&] {
        const Found pending = run;
        run = Found();
        return pending.at >= 0 && take(pending);
    };
    const QTextBlock last = document->findBlock(end).isValid() ? document->findBlock(end) : document->lastBlock();
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); scanning && !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const int fragmentStart = fragment.position(), fragmentEnd = fragmentStart + fragment.length();
            if (fragmentStart >= end || fragmentEnd <= position) {
                continue;
            }
            const bool wasSemibold = rules.tildeFix && fragment.charFormat().font().family() == kSemiboldFamily;
            const QString t = fragment.text();
            const QChar *const begin = t.constData(), *const tEnd = begin + t.size();
            for (const QChar *ch = begin; scanning && ch < tEnd;) {
                const int p = fragmentStart + int(ch - begin);
                int length = 0;
                EmojiPtr emoji = nullptr;
                if (rules.lineBreaksToSpaces && isLineBreak(*ch)) {
                    length = 1;
                } else {
                    emoji = emojiAtText(ch, tEnd, &length);
                }
                if (length) {
                    // A pending tilde run is fixed first.
                    if (closeRun()) {
                        return found;
                    }
                    if (!scanning) {
                        break;
                    }
                    const Replacement kind = emoji ? Replacement::Emoji : Replacement::LineBreak;
                    if (take({kind, p, length, emoji, wasSemibold})) {
                        return found;
                    }
                    ch += length;
                    continue;
                }
                if (rules.tildeFix && p >= position) {
                    // In the regular family the tildes are to be swapped, in the semibold one
                    // everything else. Regular "a~~b" at 0 gives one run at 1 of length 2, closed
                    // by the "b"; semibold "~ab" gives a run at 1 of length 2.
                    if ((*ch == QLatin1Char('~')) != wasSemibold) {
                        if (run.at < 0) {
                            run = {Replacement::Tilde, p, 0, nullptr, wasSemibold};
                        }
                        ++run.length;
                    } else if (closeRun()) {
                        return found;
                    }
                }
                ch += (ch->isHighSurrogate() && ch + 1 < tEnd && (ch + 1)->isLowSurrogate()) ? 2 : 1;
            }
            // The next fragment may have another family, so a run never crosses a fragment border.
            if (closeRun()) {
                return found;
            }
        }
        // Once a paragraph break is a space the next block is part of this
        // one, whose break then goes too.
        if (rules.lineBreaksToSpaces && block != document->lastBlock() &&
            take({Replacement::LineBreak, block.next().position() - 1, 1, nullptr, false})) {
            return found;
        }
        if (block == last) {
            // One-line editors need the breaks after the range gone as well, so the walk goes on
            // to the document's end with `scanning` off and collects only those.
            if (!rules.lineBreaksToSpaces) {
                break;
            }
            scanning = false;
        }
    }
    return found;
}

} // namespace

bool tildeFixFor(const StyleFont &font) {
    return !retinaFlag && !font.isNull() && font->font.pixelSize() == 13 && font->font.family() == kRegularFamily;
}

bool isEmojiImageName(const QString &name) {
    return name.startsWith(kEmojiPrefix);
}

QString emojiImageName(EmojiPtr emoji) {
    return kEmojiPrefix + QString::number(App::emojiKey(emoji), 16);
}

EmojiPtr emojiFromImageName(const QString &name) {
    if (!isEmojiImageName(name)) {
        return nullptr;
    }
    bool ok = false;
    const quint64 value = name.midRef(kEmojiPrefix.size()).toULongLong(&ok, 16);
    if (!ok) {
        return nullptr;
    }
    // The first code sits in the upper half, except that a key of at most 32 bits is a lone code
    // and has to move up. The digits "2a00000031" give high 0x2A and low 0x31; "2a" alone gives
    // high 0x2A and low 0.
    quint32 high = quint32(value >> 32), low = quint32(value & 0xFFFFFFFFULL);
    if (!high) {
        high = low;
        low = 0;
    }
    EmojiPtr emoji = emojiFromCode(high);
    if (emoji == EmojiPairSentinel) {
        return emojiFromPair(high, low);
    }
    if (emoji && emoji->colour && low) {
        return emojiWithColour(emoji, low);
    }
    return emoji;
}

void insertEmojiImage(QTextCursor cursor, EmojiPtr emoji, int fontHeight) {
    QTextImageFormat format;
    format.setWidth(emojiSize / intRetinaFactor);
    format.setHeight(fontHeight);
    format.setName(emojiImageName(emoji));
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QString composedDocumentText(const QTextDocument *document, int start, int end, bool imageNames) {
    if (end >= 0 && end <= start) {
        return QString();
    }
    start = qMax(start, 0);
    const bool full = start == 0 && end < 0;
    const QTextBlock from = full ? document->begin() : document->findBlock(start);
    // An `end` past the document yields an invalid block that equals none in the walk, which then
    // runs to the last block.
    const QTextBlock till = end < 0 ? document->lastBlock() : document->findBlock(end);
    int possible = 1;
    for (QTextBlock b = from; b.isValid(); b = b.next()) {
        possible += b.length();
        if (b == till) {
            break;
        }
    }
    if (!full && end < 0) {
        end = possible;
    }
    QString result;
    result.reserve(possible);
    for (QTextBlock b = from; b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const int p = fragment.position(), e = p + fragment.length();
            if (!full && (p >= end || e <= start)) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && !isEmojiImage(format)) {
                if (imageNames) {
                    // A chip ends at a space: its own, or the one typed or
                    // inserted after it, never both.
                    result += format.toImageFormat().name();
                    // A space outside the range does not count, since it will not be in the
                    // result; the chip then brings its own.
                    const bool spaceFollows = (full || e < end) && document->characterAt(e) == QLatin1Char(' ');
                    if (!spaceFollows) {
                        result += QLatin1Char(' ');
                    }
                }
                continue;
            }
            QString t = fragment.text();
            if (!full) {
                // `mid` trims both sides at once: a fragment "abcdef" at 10 with the range 12 to
                // 14 gives mid(2, 2), "cd". A fragment that starts inside the range can only reach
                // too far at its end.
                if (p < start) {
                    t = t.mid(start - p, end - start);
                } else if (e > end) {
                    t = t.left(end - p);
                }
            }
            static const QRegularExpression special(QStringLiteral("[\\x{00A0}\\x{2028}\\x{2029}\\x{FDD0}\\x{FDD1}\\x{FFFC}]"));
            // Only a shortcut: the loop below would append such text unchanged.
            if (!t.contains(special)) {
                result += t;
                continue;
            }
            // Neighbouring images of equal format share one fragment, so three equal emoji in a
            // row are three U+FFFC here, and their common name is parsed just once.
            EmojiPtr emoji = nullptr;
            bool emojiRead = false;
            for (const QChar ch : t) {
                switch (ch.unicode()) {
                case 0x00A0:
                    result += QLatin1Char(' ');
                    break;
                case 0x2028:
                case 0x2029:
                case 0xFDD0:
                case 0xFDD1:
                    result += QLatin1Char('\n');
                    break;
                case 0xFFFC:
                    if (!emojiRead) {
                        emojiRead = true;
                        emoji = isEmojiImage(format) ? emojiFromImageName(format.toImageFormat().name()) : nullptr;
                    }
                    if (emoji) {
                        result += emojiText(emoji);
                    }
                    break;
                default:
                    result += ch;
                }
            }
        }
        result += QLatin1Char('\n');
        if (b == till) {
            break;
        }
    }
    // Each block added a newline, the last one too, so one goes; on an empty result `chop` does
    // nothing.
    result.chop(1);
    return result;
}

// Adds, for each image before `position`, its spelled length less the positions it covers. With a
// chip named "@bob" at 0 and a space after it, position 2 shifts by 4 + 0 - 1 = 3 to 5, the length
// of "@bob ". With no space after it, position 1 shifts by 4 + 1 - 1 = 4, also to 5.
int composedDocumentPosition(const QTextDocument *document, int position) {
    int shift = 0;
    for (QTextBlock b = document->begin(); b.isValid() && b.position() < position; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int p = fragment.position();
            if (!fragment.isValid() || p >= position) {
                break;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            const int covered = qMin(p + fragment.length(), position) - p;
            const QString name = format.toImageFormat().name();
            if (!isEmojiImage(format)) {
                // As composedDocumentText spells a chip: its name, and a
                // space unless one follows.
                const bool spaceFollows = document->characterAt(p + fragment.length()) == QLatin1Char(' ');
                shift += int(name.size()) + (spaceFollows ? 0 : 1) - covered;
            } else if (!emojiFromImageName(name)) {
                shift -= covered;
            }
        }
    }
    return position + shift;
}

namespace {

// A cut at `at` that would keep the first half of a surrogate pair and drop
// the second moves before the pair: half a character is no text at all, and
// no stanza carries it.
int cutBeforePair(const QTextDocument *document, int at) {
    return (at > 0 && document->characterAt(at - 1).isHighSurrogate() && document->characterAt(at).isLowSurrogate())
               ? at - 1
               : at;
}

} // namespace

void clipDocumentLength(QTextDocument *document, int maxLength, int &position, int &charsAdded) {
    if (maxLength < 0) {
        return;
    }
    QTextCursor c(document);
    c.movePosition(QTextCursor::End);
    // The end cursor's position leaves out the document's closing paragraph separator, as the - 1
    // in exceedsLength does.
    const int fullSize = c.position();
    const int excess = fullSize - maxLength;
    if (excess <= 0) {
        return;
    }
    // More is over than was added, so the text was too long before the change. With limit 10,
    // length 15 and 3 added at 4, those 3 go first and leave 12, then the tail from 10 is cut and
    // `position` becomes 10.
    if (excess > charsAdded) {
        if (charsAdded) {
            c.setPosition(qMin(position, fullSize));
            c.setPosition(qMin(position + charsAdded, fullSize), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        const int keep = cutBeforePair(document, maxLength);
        c.setPosition(keep);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        position = keep;
        charsAdded = 0;
    } else {
        // The change a first insertion reports may reach past the end.
        const int addedEnd = qMin(position + charsAdded, fullSize);
        // Cuts the end of the added part and keeps the text after it. With limit 10, length 13 and
        // 5 added at 2, the excess is 3 and `addedEnd` 7, so 4 to 7 goes and `charsAdded` becomes
        // 2.
        const int beforePair = cutBeforePair(document, addedEnd - excess);
        // Stepping back before a pair must not reach below `position`, where older text stands.
        const int cutFrom = beforePair >= position ? beforePair : addedEnd - excess;
        c.setPosition(cutFrom);
        c.setPosition(addedEnd, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        charsAdded -= addedEnd - cutFrom;
    }
}

void convertTypedRange(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules) {
    const QVector<Found> found = findReplacements(document, position, charsAdded, rules, false);
    if (found.isEmpty()) {
        return;
    }
    // Reached only when there is something to replace, so an unchanged text keeps its page size.
    // The size stays (0, 0) on return; convertAfterEdit puts the earlier one back.
    if (!document->pageSize().isNull()) {
        document->setPageSize(QSizeF(0, 0));
    }
    // In document order, each where the ones before it moved it to.
    int shift = 0;
    for (const Found &one : found) {
        QTextCursor c(document);
        c.setPosition(one.at + shift);
        c.setPosition(one.at + shift + one.length, QTextCursor::KeepAnchor);
        switch (one.kind) {
        case Replacement::Emoji:
            insertEmojiImage(c, one.emoji, rules.fontHeight);
            // An emoji written with four characters becomes one image, so all that follows moves
            // by 1 - 4 = -3.
            shift += 1 - one.length;
            break;
        case Replacement::LineBreak: {
            QTextCharFormat format;
            format.setFontFamily(kRegularFamily);
            c.mergeCharFormat(format);
            c.insertText(QStringLiteral(" "));
            break;
        }
        default: {
            QTextCharFormat format;
            format.setFontFamily(one.wasSemibold ? kRegularFamily : kSemiboldFamily);
            c.mergeCharFormat(format);
        }
        }
    }
}

namespace {

// The range a conversion after an edit looks at, three characters back;
// false when there is none (or redo steps exist).
bool rangeAfterEdit(const QTextDocument *document, int &position, int &charsAdded) {
    // An ordinary edit drops the redo steps, so their presence means that the change came from an
    // undo or redo.
    if (document->availableRedoSteps() > 0) {
        return false;
    }
    position -= 3;
    charsAdded += 3;
    // What lies before the document's start comes off the length: position 1 with 2 added becomes
    // -2 and 5, then 0 and 3. A pure removal still has up to three characters before it looked at,
    // but at position 0 nothing is left.
    if (position < 0) {
        charsAdded += position;
        position = 0;
    }
    return charsAdded > 0;
}

} // namespace

bool exceedsLength(const QTextDocument *document, int maxLength) {
    return maxLength >= 0 && document->characterCount() - 1 > maxLength;
}

bool needsConversionAfterEdit(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules) {
    // rangeAfterEdit widens the local copies in place, so it has to run before the search reads
    // them; the `&&` keeps that order.
    return rangeAfterEdit(document, position, charsAdded) &&
           !findReplacements(document, position, charsAdded, rules, true).isEmpty();
}

void convertAfterEdit(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules) {
    if (!rangeAfterEdit(document, position, charsAdded)) {
        return;
    }
    const QSizeF pageSize = document->pageSize();
    convertTypedRange(document, position, charsAdded, rules);
    if (document->pageSize() != pageSize) {
        document->setPageSize(pageSize);
    }
}

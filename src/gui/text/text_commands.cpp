/*
 * Writes and recognises the in-band commands that carry styles, links and reserved space inside a
 * plain string. The small builders produce the exact unit sequences that skipTextCommand accepts,
 * so a change to a command's layout has to be made on both sides. Two cleaners take command
 * characters out of a text, and textDirectionOf finds the writing direction of a range.
 */
#include "gui/text/text_commands.h"

#include "gui/text/rich_text_options.h"

namespace {

// Units from the command character to its closing one, for the fixed-size
// commands; 0 for those that need a look at their arguments.
std::ptrdiff_t closingOffset(ushort code) {
    // Counts from the opening character at 0: a link index command has its code at 1, the index at
    // 2 and the closing character at 3. Codes not listed are taken as commands without arguments.
    switch (code) {
    case CmdLinkIndex:
    case CmdLangTag:
        return 3;
    case CmdColor:
        return 6;
    case CmdSkipBlock:
        return 4;
    case CmdLinkText:
        return 0;
    default:
        return 2;
    }
}

QString command(std::initializer_list<ushort> units) {
    QString result;
    result.reserve(int(units.size()));
    for (ushort unit : units) {
        result.append(QChar(unit));
    }
    return result;
}

} // namespace

const QChar *skipTextCommand(const QChar *from, const QChar *end, bool canLink) {
    const std::ptrdiff_t left = end - from;
    // The shortest command has three units: opening character, code, closing character.
    if (left < 3 || from->unicode() != TextCommand) {
        return from;
    }
    const ushort code = from[1].unicode();
    std::ptrdiff_t closing = closingOffset(code);
    if (code == CmdLinkText) {
        const ushort length = from[2].unicode();
        if (length > MaxLinkCommandUrl || !canLink) {
            return from;
        }
        // A url of 5 units fills positions 3 to 7, the closing character is at 8, and the position
        // returned is from + 9.
        closing = 3 + std::ptrdiff_t(length);
    }
    // This check comes before the argument checks below, which read units up to the closing one.
    if (closing >= left) {
        return from;
    }
    // Link indexes use 15 bits; one with the top bit set makes the command invalid.
    if (code == CmdLinkIndex && (from[2].unicode() & 0x8000)) {
        return from;
    }
    // Each colour component has to fit in a byte.
    if (code == CmdColor) {
        for (int i = 2; i < 6; ++i) {
            if (from[i].unicode() >= 256) {
                return from;
            }
        }
    }
    return from[closing].unicode() == TextCommand ? from + closing + 1 : from;
}

QString linkCommandText(ushort index) {
    return command({TextCommand, CmdLinkIndex, index, TextCommand});
}

QString linkEndCommandText() {
    return linkCommandText(ushort(0));
}

QString linkCommandText(const QString &url) {
    if (url.size() > MaxLinkCommandUrl) {
        return QString();
    }
    return command({TextCommand, CmdLinkText, ushort(url.size())}) + url + QChar(TextCommand);
}

QString skipBlockCommandText(ushort width, ushort height) {
    return command({TextCommand, CmdSkipBlock, width, height, TextCommand});
}

QString cleanTextCommands(const QString &text) {
    QString result = text;
    // One unit replaces one unit, so positions in the text stay the same.
    result.replace(QChar(TextCommand), QLatin1Char(' '));
    return result;
}

QString escapeRichText(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        if (ch.unicode() == TextCommand) {
            ch = QLatin1Char(' ');
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('[')) {
            result.append(QLatin1Char('\\'));
        }
        result.append(ch);
    }
    return result;
}

int textDirectionOf(const QString &text, int from, int to) {
    // The range is clamped to the text, and an empty one yields DirectionAuto.
    to = qMin(to, text.size());
    for (int i = qMax(from, 0); i < to; ++i) {
        uint code = text.at(i).unicode();
        // Pairs are joined so that scripts beyond the 16-bit range are classed by their real code
        // point. Digits and punctuation are passed over: "12 ab" is left to right.
        if (QChar::isHighSurrogate(code) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return DirectionLeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return DirectionRightToLeft;
        default:
            break;
        }
    }
    return DirectionAuto;
}

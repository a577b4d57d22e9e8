#pragma once

#include <QString>

// In-band commands that callers put into a plain string to give the parser
// styles, links, colours and reserved space. A command starts and ends with
// TextCommand; the unit after the first one is its code, raw arguments follow.
// Peer text never carries them: message texts pass through cleanTextCommands.
constexpr ushort TextCommand = 0x10;

enum TextCommandCode : ushort {
    CmdBold = 1,
    CmdNoBold = 2,
    CmdItalic = 3,
    CmdNoItalic = 4,
    CmdUnderline = 5,
    CmdNoUnderline = 6,
    CmdLinkIndex = 7,  // index of the caller's link list, 0 ends the link
    CmdLinkText = 8,   // length, url: a new link whose visible text follows
    CmdColor = 9,      // red, green, blue, alpha
    CmdNoColor = 10,
    CmdSkipBlock = 11, // width, height in pixels
    CmdLangTag = 32,   // a language table tag, skipped
};

// The longest url a link command carries.
constexpr int MaxLinkCommandUrl = 4095;

// The position after a valid command starting at `from`, else `from` itself.
// `canLink` false refuses commands that start new links.
const QChar *skipTextCommand(const QChar *from, const QChar *end, bool canLink);

QString linkCommandText(ushort index);
QString linkEndCommandText();
// Empty for a url longer than a command can carry.
QString linkCommandText(const QString &url);
QString skipBlockCommandText(ushort width, ushort height);

// The text with every command character made a space.
QString cleanTextCommands(const QString &text);
// The text made safe as bracket-tag input: command characters become spaces,
// backslashes and "[" are escaped.
QString escapeRichText(const QString &text);

// The direction of the first strong character of text[from, to), or
// DirectionAuto when there is none.
int textDirectionOf(const QString &text, int from, int to);

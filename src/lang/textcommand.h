#pragma once

class QChar;

// Rich-text commands inside texts: the unit 0x10, a code, the code's
// arguments and a closing 0x10. Tag placeholders are the command of code 32
// with the tag's unit as argument.
namespace TextCommand {

constexpr unsigned short kOpen = 0x10;
constexpr unsigned short kTagCode = 0x20;

// The position just past the well-formed command that begins at from, or from
// itself when none begins there. Reads nothing at or beyond end.
const QChar *skip(const QChar *from, const QChar *end, bool allowLinks);

}  // namespace TextCommand

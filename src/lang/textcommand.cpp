#include "lang/textcommand.h"

#include <QChar>

namespace TextCommand {

namespace {

enum Code : unsigned short {
    kColor = 7,
    kLink = 8,
    kFourBytes = 9,
    kTwoUnits = 11,
};

}  // namespace

const QChar *skip(const QChar *from, const QChar *end, bool allowLinks) {
    // Shortest command: open, code, close.
    if (end - from < 3 || from->unicode() != kOpen) {
        return from;
    }
    const QChar *p = from + 2;
    switch (from[1].unicode()) {
    case kColor:
        if (p->unicode() > 0x7FFF) {
            return from;
        }
        ++p;
        break;
    case kLink: {
        if (!allowLinks) {
            return from;
        }
        const int length = p->unicode();
        if (length >= 4096 || end - p <= length + 1) {
            return from;
        }
        p += 1 + length;
        break;
    }
    case kFourBytes:
        if (end - p < 4) {
            return from;
        }
        for (int i = 0; i < 4; ++i, ++p) {
            if (p->unicode() >= 256) {
                return from;
            }
        }
        break;
    case kTwoUnits:
        if (end - p < 2) {
            return from;
        }
        p += 2;
        break;
    case kTagCode:
        ++p;
        break;
    default:
        break;
    }
    if (p >= end || p->unicode() != kOpen) {
        return from;
    }
    return p + 1;
}

}  // namespace TextCommand

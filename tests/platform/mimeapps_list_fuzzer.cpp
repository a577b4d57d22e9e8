/*
 * Runs arbitrary bytes as a mimeapps list through an edit that adds our default and one that
 * withdraws it, and traps when either disturbs a line that is not ours. Before and after each edit
 * the text is reduced to its foreign lines, and those lists must match in content and order. The
 * lookup must then name our program first after adding and not at all after withdrawing.
 */
#include <QByteArray>
#include <QList>

#include "platform/mimeapps_list.h"

namespace {

const QByteArray kType = "x-scheme-handler/tarnovelix";
const QByteArray kOurs = "tarnovelix.desktop";

bool isOurEntryLine(const QByteArray& line, bool inDefaults) {
    const int equals = line.indexOf('=');
    return inDefaults && equals >= 0 && line.left(equals).trimmed() == kType;
}

// The lines no edit of ours may touch, in order.
QList<QByteArray> foreignLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // A final newline leaves an empty last piece; dropping it makes "a" and "a\n" equal, so an
    // edit may end the last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    QList<QByteArray> foreign;
    bool inDefaults = false;
    for (const QByteArray& line : lines) {
        if (line.trimmed().startsWith('[')) {
            inDefaults = line.trimmed() == "[Default Applications]";
        } else if (isOurEntryLine(line, inDefaults)) {
            continue;
        }
        foreign.append(line);
    }
    return foreign;
}

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QList<QByteArray> before = foreignLines(text);

    const QByteArray added = withMimeDefault(text, kType, kOurs);
    QList<QByteArray> afterAdding = foreignLines(added);
    if (afterAdding.size() == before.size() + 1) {
        // The group this edit had to add at the end.
        check(afterAdding.last() == "[Default Applications]");
        afterAdding.removeLast();
    }
    check(afterAdding == before);
    check(mimeDefaults(added, kType).value(0) == kOurs);

    const QByteArray removed = withoutMimeDefault(added, kType, kOurs);
    check(foreignLines(removed) == foreignLines(added));
    check(!mimeDefaults(removed, kType).contains(kOurs));
    return 0;
}

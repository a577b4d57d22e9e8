/*
 * Rewrites control characters as visible escapes in two passes: a scan for the first one, then a
 * copy that starts there, so text without any is returned as it came.
 */
#include "core/logline/control_escapes.h"

namespace Logs {
namespace {

// U+0085, U+2028 and U+2029 count too, since a viewer may break lines at them.
bool isControl(QChar c) {
    const ushort u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString escapeControls(const QString& text) {
    int first = 0;
    while (first < text.size() && !isControl(text.at(first))) {
        ++first;
    }
    if (first == text.size()) {
        return text;
    }
    QString escaped = text.left(first);
    escaped.reserve(text.size() + 16);
    for (int i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isControl(c)) {
            escaped += c;
        } else if (c == QLatin1Char('\n')) {
            escaped += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            escaped += QLatin1String("\\r");
        } else if (c == QLatin1Char('\t')) {
            escaped += QLatin1String("\\t");
        } else {
            // Pads to two hex digits, or four above 0xff: U+0007 gives "\x07", U+2028 gives
            // "\x2028".
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), c.unicode() > 0xff ? 4 : 2, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

}  // namespace Logs

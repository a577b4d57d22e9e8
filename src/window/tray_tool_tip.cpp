/*
 * Joins a title line with up to two shortened name lines for the tray's tool tip.
 */
#include "window/tray_tool_tip.h"

namespace {

const int kNameLength = 15;

QString nameLine(const QString &name) {
    if (name.isEmpty()) {
        return QString();
    }
    if (name.size() <= kNameLength) {
        return QStringLiteral("\n%1").arg(name);
    }
    // Half of a character beyond the basic plane would show as garbage.
    const int kept = name.at(kNameLength - 1).isHighSurrogate() ? kNameLength - 1 : kNameLength;
    // Sixteen characters become 18: the first 15 and the dots.
    return QStringLiteral("\n%1...").arg(name.left(kept));
}

}  // namespace

QString trayToolTipText(const QString &title, const QString &nickname, const QString &department,
                        const QString &group) {
    // One arg call fills both places, so a "%2" inside the title stays as text.
    return QStringLiteral("%1: %2").arg(title, nickname) + nameLine(department) + nameLine(group);
}

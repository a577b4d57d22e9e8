#include "window/tray_tool_tip.h"

namespace {

const int kNameLength = 15;

QString nameLine(const QString &name) {
    if (name.isEmpty()) {
        return QString();
    }
    return name.size() <= kNameLength ? QStringLiteral("\n%1").arg(name)
                                      : QStringLiteral("\n%1...").arg(name.left(kNameLength));
}

}  // namespace

QString trayToolTipText(const QString &title, const QString &nickname, const QString &department,
                        const QString &group) {
    return QStringLiteral("%1: %2").arg(title, nickname) + nameLine(department) + nameLine(group);
}

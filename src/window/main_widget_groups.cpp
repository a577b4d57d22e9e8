#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/session/xmppmanager.h"

void MainWidget::transferGroupOwner(const QString& groupName, const QString& newOwner) {
    // The result comes back through the session's group signals.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        manager->transferGroupOwner(groupName, newOwner, {});
    }
    if (auto* window = qobject_cast<KWindow*>(parentWidget()); window && window->layer()) {
        window->hideLayer();
    }
}

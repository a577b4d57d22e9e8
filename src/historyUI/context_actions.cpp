/*
 * Builds menu entries that report their action through one shared relay, so a menu needs no
 * pointer to whoever acts on it.
 */
#include "historyUI/context_actions.h"

#include "gui/popup_menu.h"

#include <QAction>

ContextActions& ContextActions::instance() {
    static ContextActions relay;
    return relay;
}

QAction* addContextEntry(PopupMenu* menu, ContextAction action, const QString& text) {
    auto* entry = new QAction(text, menu);
    QObject::connect(entry, &QAction::triggered, &ContextActions::instance(),
                     [action] { ContextActions::instance().trigger(action); });
    return menu->addAction(entry);
}

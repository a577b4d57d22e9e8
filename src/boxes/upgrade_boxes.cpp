/*
 * Builds an optional and a forced upgrade prompt on ConfirmBox, both ending by default in
 * quitForUpdate.
 */
#include "boxes/upgrade_boxes.h"

#include "app/update_restart.h"
#include "lang/langtext.h"

namespace {

void quitForUpdate() {
    App::quitForUpdateOrRestart(false);
}

}  // namespace

// An empty text falls back to the stock tip, and an empty action to quitForUpdate.
UpgradeBox::UpgradeBox(const QString &text, Action action)
    : ConfirmBox(text.isEmpty() ? langText(lng_version_upgrade_tips) : text, langText(lng_menu_update),
                 baseBoxButton, QString(), baseBoxCancelButton, action ? std::move(action) : Action(quitForUpdate)) {}

ForceUpgradeBox::ForceUpgradeBox(const QString &text)
    : ConfirmBox(text.isEmpty() ? langText(lng_version_upgrade_tips) : text, QString(), langText(lng_menu_update)) {
    setShowsOverLock(true);
    // ConfirmBox gets no action here, so quitting hangs on its confirmed signal.
    connect(this, &ConfirmBox::confirmed, this, &quitForUpdate);
}

void ForceUpgradeBox::onCloseRequested() {
    // Neither Escape nor a click beside it lets the old version go on.
}

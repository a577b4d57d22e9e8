/*
 * Walks the native system menu item by item, works out the state each one should have for the
 * given window state, and writes it back. Failing to read or write an item is logged, destroys the
 * menu and ends the walk.
 */
#include "window/system_menu.h"

#include "core/logs.h"

namespace Menu = Platform::SystemMenu;

namespace {

int newItemState(const Platform::SystemMenuItem &item, int disabledCommand) {
    // Disabled is taken off first and put back where needed, so the item's other state bits
    // survive unchanged.
    const int enabled = item.state & ~Menu::Disabled;
    if (item.id == Menu::Close) {
        return enabled | Menu::Default;
    }
    if (item.id == disabledCommand) {
        return enabled | Menu::Disabled;
    }
    if (item.id == Menu::Minimize || item.id == Menu::Maximize || item.id == Menu::Restore) {
        return enabled;
    }
    return enabled | Menu::Disabled;
}

}  // namespace

void syncSystemMenu(Platform::NativeWindow &native, Qt::WindowState state) {
    if (!native.hasSystemMenu()) {
        return;
    }
    // Any state other than maximized or minimized, full screen included, disables Restore. For a
    // maximized window Maximize is disabled, while Minimize and Restore are enabled.
    const int disabledCommand = state == Qt::WindowMaximized   ? Menu::Maximize
                                : state == Qt::WindowMinimized ? Menu::Minimize
                                                               : Menu::Restore;
    const int count = native.systemMenuCount();
    for (int position = 0; position < count; ++position) {
        Platform::SystemMenuItem item;
        if (!native.readSystemMenuItem(position, &item)) {
            LOG_ERROR(QStringLiteral("PS Error: could not get state, menu item %1 of %2, error %3")
                          .arg(position)
                          .arg(count)
                          .arg(native.lastError()));
            native.destroySystemMenu();
            return;
        }
        // An item that already carries the Default bit is left alone, so Close, once marked
        // default by an earlier pass, is not written again.
        if ((item.type & Menu::Separator) || !item.id || (item.state & Menu::Default)) {
            continue;
        }
        const int wanted = newItemState(item, disabledCommand);
        if (!native.writeSystemMenuState(position, wanted)) {
            LOG_ERROR(QStringLiteral("PS Error: could not set state %1 to menu item %2, old state %3, error %4")
                          .arg(wanted)
                          .arg(item.id)
                          .arg(item.state)
                          .arg(native.lastError()));
            // The remaining positions belong to the destroyed menu, so the walk must stop here.
            native.destroySystemMenu();
            return;
        }
    }
}

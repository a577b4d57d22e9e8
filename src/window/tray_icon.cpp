#include "window/tray_icon.h"

namespace {

std::function<std::unique_ptr<TrayIcon>()> &trayFactory() {
    static std::function<std::unique_ptr<TrayIcon>()> factory;
    return factory;
}

}  // namespace

SystemTrayIcon::SystemTrayIcon() {
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    connect(&icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
}

std::unique_ptr<TrayIcon> makeTrayIcon() {
    if (trayFactory()) {
        return trayFactory()();
    }
    // Without a tray host an icon would be nowhere to click, and a window
    // hidden to it could not come back: then there is no tray at all.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return std::make_unique<SystemTrayIcon>();
}

void setTrayIconFactory(std::function<std::unique_ptr<TrayIcon>()> factory) {
    trayFactory() = std::move(factory);
}

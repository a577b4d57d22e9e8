#include "browser/browser_resources.h"

#include <QtGlobal>

// The bundles live in this static library; Qt's initialisers would be
// dropped by the linker unless something calls them.
void initBrowserResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(browser_art);
        Q_INIT_RESOURCE(browser_font);
        return true;
    }();
    Q_UNUSED(registered);
}

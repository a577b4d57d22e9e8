/*
 * Registers both bundles by name; Q_INIT_RESOURCE must stay outside any namespace.
 */
#include "resources/art_resources.h"

#include <QtGlobal>

void initArtResources() {
    Q_INIT_RESOURCE(art);
    Q_INIT_RESOURCE(art_pictures);
}

#include "resources/art_resources.h"

#include <QtGlobal>

void initArtResources() {
    Q_INIT_RESOURCE(art);
}

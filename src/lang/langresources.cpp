#include "lang/langresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace; the resource bundle is
// compiled under the name "tvx_lang_files".
void langInitResources() {
    Q_INIT_RESOURCE(tvx_lang_files);
}

/*
 * Keeps three load flags as function statics, false until a caller writes through the reference.
 */
#include "dialogs/dialogs_flags.h"

bool& dialogsLoadedFlag() {
    static bool loaded = false;
    return loaded;
}

bool& contactsLoadedFlag() {
    static bool loaded = false;
    return loaded;
}

bool& groupsLoadedFlag() {
    static bool loaded = false;
    return loaded;
}

#pragma once

#include "storage/authkey.h"

// The three process-wide local keys, used on the GUI thread (the worker
// thread only reads localKey once it is set).
namespace Local {

// Enciphers the settings record; from an empty passcode and the file's salt.
AuthKey& settingsKey();
// Enciphers the local key inside the map; from the passcode and the map salt.
AuthKey& passKey();
// Enciphers the map record and every keyed per-user file.
AuthKey& localKey();

}  // namespace Local

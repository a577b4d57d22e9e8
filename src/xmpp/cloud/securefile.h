#pragma once

#include "xmpp/e2e/e2eratchetstate.h"

class SMKeysStore;

// A secure chat's file: the key state of the message it travels with. Up,
// the encryption records the cipher text's digest in the state; down, the
// state as the message's encryption head gave it.
struct SecureFileState
{
    E2ERatchetState state;
    // The keys it is read with; null for the process-wide store.
    SMKeysStore *store = nullptr;
    // The plain size the authenticated body gives (0 when unknown), which
    // caps the decompression.
    qint64 plainSize = 0;
};

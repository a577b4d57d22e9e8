#pragma once

#include "xmpp/e2e/e2eratchetstate.h"

#include <QByteArray>

class SMKeysStore;

// A zlib stream in qCompress's form that inflates to inflated zero bytes:
// about a thousandth of that in size.
QByteArray compressionBomb(qint64 inflated);

// A file sealed under a send state as e2eFileEncrypt seals it, but around
// whatever compressed bytes the sender chose: the sender holds the keys, so
// it can seal anything. Empty when the state's chain is not the store's.
QByteArray sealedFile(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &compressed);

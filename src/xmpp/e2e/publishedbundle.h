#pragma once

#include <QByteArray>
#include <QString>

class SMKeysStore;

// Hands a peer's public bundle, as the organisation serialises it
// (E2EKeysPublicBundle), to the store under name: whole or not at all, the
// signed pre-key verified and the identity key pinned to the name (see
// SMKeysStore::setPublicKeyBundle). A record that does not read whole
// offers only its complete keys, with a warning. False when the store
// refused the keys.
bool storePublishedBundle(SMKeysStore &store, const QString &name, const QByteArray &serialised);

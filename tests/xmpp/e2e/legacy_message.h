#pragma once

#include "crypto/sm2.h"
#include "xmpp/e2e/e2emessagehead.h"

#include <QByteArray>
#include <QString>

class SMKeysStore;

// A one-to-one message in the signed form sent before names and metadata
// were bound: no names in the root, a binding of keys only, the sender's
// signature. from's store must hold from's bundle and to's public keys;
// the MAC and signature stay empty when it does not.
E2EMessageHeadRecord legacyOneToOneMessage(SMKeysStore &fromStore, const Sm2KeyPair &fromIdentity,
                                           const QString &from, const QString &to, const QByteArray &text,
                                           int step, QByteArray *content);

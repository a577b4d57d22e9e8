/*
 * Generates a fresh bundle of three one-time keys, optionally exposes its identity private key or
 * blanks one public key, and serialises it.
 */
#include "key_bundle_records.h"

#include "xmpp/e2e/e2ekeybundle.h"

QByteArray privateBundleRecord(QByteArray *identityPrivateKey, int brokenOneTimeKey)
{
    PrivateKeyBundle keys = generatePrivateKeyBundle(3);
    if (identityPrivateKey)
        *identityPrivateKey = keys.identity.privateKey.toByteArray();
    // The check keeps the default -1 from inserting an empty entry through operator[].
    if (keys.oneTimeKeys.contains(brokenOneTimeKey))
        keys.oneTimeKeys[brokenOneTimeKey].publicKey.clear();
    return serialisedPrivateBundle(keys);
}

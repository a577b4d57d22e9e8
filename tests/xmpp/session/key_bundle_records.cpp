#include "key_bundle_records.h"

#include "xmpp/e2e/e2ekeybundle.h"

#include "protobuf/velkchat.pb.h"

#include <string>

namespace {

std::string bytes(const QByteArray &data) { return std::string(data.constData(), size_t(data.size())); }

}  // namespace

QByteArray privateBundleRecord(QByteArray *identityPrivateKey, int brokenOneTimeKey)
{
    const PrivateKeyBundle keys = generatePrivateKeyBundle(3);
    if (identityPrivateKey)
        *identityPrivateKey = keys.identity.privateKey.toByteArray();
    E2EKeysPrivateBundle bundle;
    bundle.mutable_identitykey()->set_publickey(bytes(keys.identity.publicKey));
    bundle.mutable_identitykey()->set_privatekey(bytes(keys.identity.privateKey.toByteArray()));
    bundle.mutable_signedkey()->set_publickey(
        bytes(signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey)));
    bundle.mutable_signedkey()->set_privatekey(bytes(keys.signedPreKey.privateKey.toByteArray()));
    for (const Sm2KeyPair &oneTime : keys.oneTimeKeys) {
        E2EOneTimeKey *key = bundle.add_onetimeprekeys();
        const bool broken = bundle.onetimeprekeys_size() - 1 == brokenOneTimeKey;
        key->set_publickey(broken ? std::string() : bytes(oneTime.publicKey));
        key->set_privatekey(bytes(oneTime.privateKey.toByteArray()));
    }
    const std::string wire = bundle.SerializeAsString();
    return QByteArray(wire.data(), int(wire.size()));
}

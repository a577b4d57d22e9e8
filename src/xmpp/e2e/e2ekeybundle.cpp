/*
 * Creates SM2 key bundles, reduces them to their public half and serialises them with private
 * keys. In memory the signed pre-key is the bare point; its signature is made anew at each
 * serialisation. signedPreKeyWireForm joins point and signature, and verifiedSignedPreKey splits
 * them at the same fixed offset, so the two must change together.
 */
#include "xmpp/e2e/e2ekeybundle.h"

#include "protobuf/velkchat.pb.h"

#include <string>

PublicKeyBundle PrivateKeyBundle::publicBundle() const
{
    PublicKeyBundle result;
    result.identityKey = identity.publicKey;
    result.signedPreKey = signedPreKey.publicKey;
    for (auto it = oneTimeKeys.cbegin(); it != oneTimeKeys.cend(); ++it)
        result.oneTimeKeys.insert(it.key(), it.value().publicKey);
    return result;
}

QByteArray signedPreKeyWireForm(const Sm2KeyPair &identity, const QByteArray &signedPoint)
{
    const QByteArray signature = sm2Sign(identity, signedPoint);
    // A point of another length would move the split that verifiedSignedPreKey makes.
    if (signature.isEmpty() || signedPoint.size() != kSm2PublicKeySize)
        return QByteArray();
    return signedPoint + signature;
}

QByteArray verifiedSignedPreKey(const QByteArray &identityKey, const QByteArray &wireForm)
{
    // Exactly 65 bytes would be a point with no signature, so that is refused too.
    if (wireForm.size() <= kSm2PublicKeySize)
        return QByteArray();
    const QByteArray point = wireForm.left(kSm2PublicKeySize);
    if (!sm2Verify(identityKey, point, wireForm.mid(kSm2PublicKeySize)))
        return QByteArray();
    return point;
}

PrivateKeyBundle generatePrivateKeyBundle(int oneTimeCount)
{
    PrivateKeyBundle bundle;
    bundle.identity = sm2GenerateKeyPair();
    bundle.signedPreKey = sm2GenerateKeyPair();
    for (int i = 0; i < oneTimeCount; ++i)
        bundle.oneTimeKeys.insert(i, sm2GenerateKeyPair());
    // One failed pair voids the whole bundle, so a partial set is never returned.
    bool complete = !bundle.identity.isNull() && !bundle.signedPreKey.isNull();
    for (const Sm2KeyPair &pair : bundle.oneTimeKeys)
        complete = complete && !pair.isNull();
    return complete ? bundle : PrivateKeyBundle();
}

namespace {

// The explicit size keeps zero bytes inside a key from ending the string early.
std::string bytesOf(const QByteArray &data) { return std::string(data.constData(), size_t(data.size())); }

}  // namespace

QByteArray serialisedPrivateBundle(const PrivateKeyBundle &keys)
{
    E2EKeysPrivateBundle bundle;
    bundle.mutable_identitykey()->set_publickey(bytesOf(keys.identity.publicKey));
    bundle.mutable_identitykey()->set_privatekey(bytesOf(keys.identity.privateKey.toByteArray()));
    bundle.mutable_signedkey()->set_publickey(
        bytesOf(signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey)));
    bundle.mutable_signedkey()->set_privatekey(bytesOf(keys.signedPreKey.privateKey.toByteArray()));
    // The index is not written, only implied by position: QMap iterates in ascending key order, so
    // keys 0, 1, 2 become entries 0, 1, 2.
    for (const Sm2KeyPair &oneTime : keys.oneTimeKeys) {
        E2EOneTimeKey *key = bundle.add_onetimeprekeys();
        key->set_publickey(bytesOf(oneTime.publicKey));
        key->set_privatekey(bytesOf(oneTime.privateKey.toByteArray()));
    }
    const std::string wire = bundle.SerializeAsString();
    return QByteArray(wire.data(), int(wire.size()));
}

/*
 * Builds one message by hand: looks up the sender's chain, derives keys for the step, encrypts the
 * text, then computes the MAC and the signature, each over the result of the stage before.
 */
#include "xmpp/e2e/legacy_message.h"

#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/smkeysstore.h"

E2EMessageHeadRecord legacyOneToOneMessage(SMKeysStore &fromStore, const Sm2KeyPair &fromIdentity,
                                           const QString &from, const QString &to, const QByteArray &text,
                                           int step, QByteArray *content)
{
    E2EMessageHeadRecord head{0, step, QByteArray(16, 'M'), QByteArray(), QByteArray()};
    SMKeysStore::Chain chain;
    if (!fromStore.sendingChain(from, to, 0, &chain))
        return head;
    const SMKeysStore::Chain old = chain.legacy();
    // The 64 bytes split into the SM4 key (0 to 15), the IV (16 to 31) and the MAC key (32 to 63).
    const SecretBytes keys = hkdfSm3(fromStore.chainMessageKey(old, step), head.messageMF, "tvx message keys", 64);
    if (!sm4CbcEncrypt(keys.left(16), keys.mid(16, 16), text, *content))
        return head;
    const QByteArray binding = "tvx message" + bigEndian32(0) + bigEndian32(quint32(step)) + head.messageMF
        + old.senderIdentityKey + old.receiverIdentityKey;
    head.messageHMac = hmacSm3(keys.mid(32), binding + *content);
    // The signature covers the content only through the MAC, so the MAC has to be set first.
    head.messageSignature = sm2Sign(fromIdentity, binding + head.messageHMac);
    return head;
}

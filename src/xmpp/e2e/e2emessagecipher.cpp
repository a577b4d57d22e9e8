#include "xmpp/e2e/e2emessagecipher.h"

#include "crypto/securerandom.h"
#include "crypto/sm2.h"
#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QtEndian>

namespace {

constexpr int kMessageMFSize = 16;
constexpr int kMacKeySize = 32;

// Encryption key, IV and MAC key of one message (or file) on one step.
struct MessageKeys {
    QByteArray key;
    QByteArray iv;
    QByteArray macKey;
};

bool deriveKeys(SMKeysStore &store, const SMKeysStore::Chain &chain, int ratchetCount,
                const QByteArray &messageMF, const char *purpose, MessageKeys *keys)
{
    const QByteArray messageKey = store.chainMessageKey(chain, ratchetCount);
    if (messageKey.isEmpty() || messageMF.size() != kMessageMFSize)
        return false;
    const QByteArray material =
        hkdfSm3(messageKey, messageMF, purpose, 2 * kSm4BlockSize + kMacKeySize);
    if (material.isEmpty())
        return false;
    *keys = {material.left(kSm4BlockSize), material.mid(kSm4BlockSize, kSm4BlockSize),
             material.mid(2 * kSm4BlockSize)};
    return true;
}

QByteArray bigEndian32(int value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<qint32>(value, bytes.data());
    return bytes;
}

// Everything the MAC and the signature bind besides the content: the step,
// the key material and both identities, so that a head cannot be moved to
// another step, chain or pair.
QByteArray headBinding(const SMKeysStore::Chain &chain, int ratchetCount, const QByteArray &messageMF)
{
    return "tvx message" + bigEndian32(chain.otkIndex) + bigEndian32(ratchetCount) + messageMF
        + chain.senderIdentityKey + chain.receiverIdentityKey;
}

QByteArray sealOnChain(SMKeysStore &store, const SMKeysStore::Chain &chain, int ratchetCount,
                       const QByteArray &messageMF, const QByteArray &plain, E2EMessageHeadRecord &head)
{
    MessageKeys keys;
    QByteArray content;
    if (!deriveKeys(store, chain, ratchetCount, messageMF, "tvx message keys", &keys)
        || !sm4CbcEncrypt(keys.key, keys.iv, plain, content))
        return QByteArray();
    const QByteArray binding = headBinding(chain, ratchetCount, messageMF);
    const QByteArray mac = hmacSm3(keys.macKey, binding + content);
    const QByteArray signature = sm2Sign(chain.signer, binding + mac);
    if (mac.isEmpty() || signature.isEmpty())
        return QByteArray();
    head = {chain.otkIndex, ratchetCount, messageMF, signature, mac};
    return content;
}

// Empty reason on success.
QString openOnChain(SMKeysStore &store, const SMKeysStore::Chain &chain,
                    const E2EMessageHeadRecord &head, const QByteArray &content, QByteArray *plain)
{
    MessageKeys keys;
    if (!deriveKeys(store, chain, head.ratchetCount, head.messageMF, "tvx message keys", &keys))
        return QStringLiteral("no message key");
    const QByteArray binding = headBinding(chain, head.ratchetCount, head.messageMF);
    if (!constantTimeEquals(hmacSm3(keys.macKey, binding + content), head.messageHMac))
        return QStringLiteral("MAC mismatch");
    if (!sm2Verify(chain.senderIdentityKey, binding + head.messageHMac, head.messageSignature))
        return QStringLiteral("signature does not verify");
    if (!sm4CbcDecrypt(keys.key, keys.iv, content, *plain))
        return QStringLiteral("content does not decipher");
    return QString();
}

QString decryptionFailed(const char *function, const QString &reason, const QString &self,
                         const QString &other, const E2EMessageHeadRecord &head)
{
    E2E_ERROR(QStringLiteral("%1 failed, %2. self:%3, other:%4, otkIndex:%5, ratchetCount:%6")
                  .arg(QLatin1String(function), reason, self, other)
                  .arg(head.otkIndex)
                  .arg(head.ratchetCount));
    return QString();
}

bool chainOfState(SMKeysStore &store, const E2ERatchetState &state, SMKeysStore::Chain *chain)
{
    return state.isSent ? store.sendingChain(state.self, state.other, state.otkIndex, chain)
                        : store.receivingChain(state.self, state.other, state.otkIndex, chain);
}

}  // namespace

bool e2eNewMessageState(SMKeysStore &store, const QString &self, const QString &other,
                        E2ERatchetState *state)
{
    SMKeysStore::Chain chain;
    if (!store.sendingChain(self, other, -1, &chain)) {
        E2E_ERROR(QStringLiteral("no send chain, keys missing. self:%1, other:%2").arg(self, other));
        return false;
    }
    const int step = store.reserveSendCount(chain.id);
    const QByteArray material = secureRandomBytes(kMessageMFSize);
    if (step < 0 || material.isEmpty()) {
        E2E_ERROR(QStringLiteral("no send step. self:%1, other:%2").arg(self, other));
        return false;
    }
    *state = {true, self, other, chain.otkIndex, step, material};
    return true;
}

bool e2eNewMessageState(const QString &self, const QString &other, E2ERatchetState *state)
{
    return e2eNewMessageState(*SMKeysStore::instance(), self, other, state);
}

QByteArray e2eAttachmentEncryption(SMKeysStore &store, const E2ERatchetState &state,
                                   const QString &plain, E2EMessageHeadRecord &head)
{
    SMKeysStore::Chain chain;
    if (!state.isSent || !store.sendingChain(state.self, state.other, state.otkIndex, &chain)) {
        E2E_ERROR(QStringLiteral("attachment encryption failed, not an own send state. self:%1, other:%2")
                      .arg(state.self, state.other));
        return QByteArray();
    }
    const QByteArray content =
        sealOnChain(store, chain, state.ratchetCount, state.messageMF, plain.toUtf8(), head);
    if (content.isEmpty())
        E2E_ERROR(QStringLiteral("attachment encryption failed. self:%1, other:%2")
                      .arg(state.self, state.other));
    return content;
}

QByteArray e2eAttachmentEncryption(const E2ERatchetState &state, const QString &plain,
                                   E2EMessageHeadRecord &head)
{
    return e2eAttachmentEncryption(*SMKeysStore::instance(), state, plain, head);
}

QByteArray e2eMessageEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                const QString &plain, E2EMessageHeadRecord &head,
                                E2ERatchetState *state)
{
    E2ERatchetState fresh;
    if (!e2eNewMessageState(store, self, other, &fresh))
        return QByteArray();
    const QByteArray content = e2eAttachmentEncryption(store, fresh, plain, head);
    if (state && !content.isEmpty())
        *state = fresh;
    return content;
}

QByteArray e2eMessageEncryption(const QString &self, const QString &other, const QString &plain,
                                E2EMessageHeadRecord &head, E2ERatchetState *state)
{
    return e2eMessageEncryption(*SMKeysStore::instance(), self, other, plain, head, state);
}

QString e2eMessageSentDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                 const QString &self, const QString &other, const QByteArray &content)
{
    SMKeysStore::Chain chain;
    if (!store.sendingChain(self, other, head.otkIndex, &chain))
        return decryptionFailed("e2eMessageSentDecryption", QStringLiteral("keys missing"), self,
                                other, head);
    QByteArray plain;
    const QString reason = openOnChain(store, chain, head, content, &plain);
    if (!reason.isEmpty())
        return decryptionFailed("e2eMessageSentDecryption", reason, self, other, head);
    store.noteSentStep(chain.id, head.ratchetCount);
    return QString::fromUtf8(plain);
}

QString e2eMessageSentDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                 const QString &other, const QByteArray &content)
{
    return e2eMessageSentDecryption(*SMKeysStore::instance(), head, self, other, content);
}

QString e2eMessageReceivedDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                     const QString &self, const QString &other,
                                     const QByteArray &content)
{
    const char *function = "e2eMessageReceivedDecryption";
    SMKeysStore::Chain chain;
    if (!store.receivingChain(self, other, head.otkIndex, &chain))
        return decryptionFailed(function, QStringLiteral("keys or one-time key missing"), self,
                                other, head);
    if (!store.isFreshReceived(chain.id, head.ratchetCount, head.messageMF))
        return decryptionFailed(function, QStringLiteral("replayed or too old"), self, other, head);
    QByteArray plain;
    const QString reason = openOnChain(store, chain, head, content, &plain);
    if (!reason.isEmpty())
        return decryptionFailed(function, reason, self, other, head);
    // Marking after the checks keeps a forged copy from burning the step.
    if (!store.markReceived(chain.id, head.ratchetCount, head.messageMF))
        return decryptionFailed(function, QStringLiteral("replayed"), self, other, head);
    return QString::fromUtf8(plain);
}

QString e2eMessageReceivedDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                     const QString &other, const QByteArray &content)
{
    return e2eMessageReceivedDecryption(*SMKeysStore::instance(), head, self, other, content);
}

QByteArray e2eFileEncrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data)
{
    SMKeysStore::Chain chain;
    MessageKeys keys;
    QByteArray cipher;
    if (!state.isSent || !store.sendingChain(state.self, state.other, state.otkIndex, &chain)
        || !deriveKeys(store, chain, state.ratchetCount, state.messageMF, "tvx file keys", &keys)
        || !sm4CbcEncrypt(keys.key, keys.iv, qCompress(data), cipher)) {
        E2E_ERROR(QStringLiteral("file encryption failed. self:%1, other:%2").arg(state.self, state.other));
        return QByteArray();
    }
    return cipher + hmacSm3(keys.macKey, cipher);
}

QByteArray e2eFileEncrypt(const E2ERatchetState &state, const QByteArray &data)
{
    return e2eFileEncrypt(*SMKeysStore::instance(), state, data);
}

QByteArray e2eFileDecrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data)
{
    SMKeysStore::Chain chain;
    MessageKeys keys;
    const QByteArray cipher = data.left(data.size() - kSm3DigestSize);
    QByteArray compressed;
    if (data.size() <= kSm3DigestSize || !chainOfState(store, state, &chain)
        || !deriveKeys(store, chain, state.ratchetCount, state.messageMF, "tvx file keys", &keys)
        || !constantTimeEquals(hmacSm3(keys.macKey, cipher), data.right(kSm3DigestSize))
        || !sm4CbcDecrypt(keys.key, keys.iv, cipher, compressed)) {
        E2E_ERROR(QStringLiteral("file decryption failed. self:%1, other:%2, size:%3")
                      .arg(state.self, state.other)
                      .arg(data.size()));
        return QByteArray();
    }
    return qUncompress(compressed);
}

QByteArray e2eFileDecrypt(const E2ERatchetState &state, const QByteArray &data)
{
    return e2eFileDecrypt(*SMKeysStore::instance(), state, data);
}

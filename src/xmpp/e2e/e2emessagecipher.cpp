#include "xmpp/e2e/e2emessagecipher.h"

#include "core/log_text.h"
#include "crypto/securerandom.h"
#include "crypto/sm2.h"
#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/boundedinflate.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QIODevice>
#include <QtEndian>

#include <atomic>

namespace {

constexpr int kMessageMFSize = 16;
constexpr int kMacKeySize = 32;
// What a file may inflate to unless a setting says otherwise: a compressed
// bomb of any size costs a receiver no more than this.
constexpr qint64 kDefaultInflationCap = qint64(64) << 20;

std::atomic<qint64> inflationCap{kDefaultInflationCap};

// Encryption key, IV and MAC key of one message (or file) on one step.
struct MessageKeys {
    SecretBytes key;
    SecretBytes iv;
    SecretBytes macKey;
};

// A message's keys take one MAC of the step's chain key: a 16-byte key
// and a 16-byte MAC key, unique to the fresh material, which also serves as
// the IV (a key is never used twice, so the IV need not be secret).
bool deriveMessageKeys(SMKeysStore &store, const SMKeysStore::Chain &chain, int ratchetCount,
                       const QByteArray &messageMF, MessageKeys *keys)
{
    const SecretBytes chainKey = store.chainKey(chain, ratchetCount);
    if (chainKey.isEmpty() || messageMF.size() != kMessageMFSize)
        return false;
    static const QByteArray kPurpose(1, '\x03');
    const SecretBytes material = hmacSm3Secret(chainKey, kPurpose, messageMF);
    if (material.isEmpty())
        return false;
    *keys = {material.left(kSm4BlockSize), SecretBytes(messageMF), material.mid(kSm4BlockSize)};
    return true;
}

// The keys of files and of messages stored before: HKDF from the step's
// message key.
bool deriveKeys(SMKeysStore &store, const SMKeysStore::Chain &chain, int ratchetCount,
                const QByteArray &messageMF, const char *purpose, MessageKeys *keys)
{
    const SecretBytes messageKey = store.chainMessageKey(chain, ratchetCount);
    if (messageKey.isEmpty() || messageMF.size() != kMessageMFSize)
        return false;
    const SecretBytes material =
        hkdfSm3(messageKey, messageMF, purpose, 2 * kSm4BlockSize + kMacKeySize);
    if (material.isEmpty())
        return false;
    *keys = {material.left(kSm4BlockSize), material.mid(kSm4BlockSize, kSm4BlockSize),
             material.mid(2 * kSm4BlockSize)};
    return true;
}

// Everything the MAC binds besides the content: the step, the key material,
// both parties by name and identity key and the writing member of a group
// (in the chain's digest of them), and the stanza's metadata, so that a head
// cannot be moved to another step, chain, pair, name, member or meaning.
QByteArray headBinding(const SMKeysStore::Chain &chain, int ratchetCount,
                       const QByteArray &messageMF, const QByteArray &metadata)
{
    QByteArray binding;
    binding.reserve(64 + metadata.size());
    binding.append("tvx message 2").append(bigEndian32(quint32(chain.otkIndex)))
        .append(bigEndian32(quint32(ratchetCount))).append(lengthPrefixed(messageMF))
        .append(chain.partiesDigest).append(bigEndian32(quint32(metadata.size()))).append(metadata);
    return binding;
}

// The binding of the messages sent before names and metadata were bound.
QByteArray legacyHeadBinding(const SMKeysStore::Chain &chain, int ratchetCount,
                             const QByteArray &messageMF)
{
    return "tvx message" + bigEndian32(quint32(chain.otkIndex)) + bigEndian32(quint32(ratchetCount))
        + messageMF + chain.senderIdentityKey + chain.receiverIdentityKey;
}

// The plain content: the attached file's material and digest (empty for
// other messages), then the text.
QByteArray contentFrame(const QByteArray &fileMaterial, const QByteArray &fileDigest,
                        const QByteArray &text)
{
    return lengthPrefixed(fileMaterial) + lengthPrefixed(fileDigest) + text;
}

bool readField(const QByteArray &bytes, int *offset, QByteArray *field)
{
    if (bytes.size() - *offset < 4)
        return false;
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + *offset);
    *offset += 4;
    if (size > quint32(bytes.size() - *offset))
        return false;
    *field = bytes.mid(*offset, int(size));
    *offset += int(size);
    return true;
}

bool readContentFrame(const QByteArray &plain, QByteArray *text, E2EDecrypted *details)
{
    int offset = 0;
    if (!readField(plain, &offset, &details->fileMaterial) || !readField(plain, &offset, &details->fileDigest)
        || !(details->fileMaterial.isEmpty() || details->fileMaterial.size() == kMessageMFSize)
        || !(details->fileDigest.isEmpty() || details->fileDigest.size() == kSm3DigestSize))
        return false;
    *text = plain.mid(offset);
    return true;
}

QByteArray sealOnChain(SMKeysStore &store, const SMKeysStore::Chain &chain, int ratchetCount,
                       const QByteArray &plain, const QByteArray &metadata,
                       E2EMessageHeadRecord &head)
{
    const QByteArray messageMF = secureRandomBytes(kMessageMFSize);
    MessageKeys keys;
    QByteArray content;
    if (messageMF.isEmpty() || !deriveMessageKeys(store, chain, ratchetCount, messageMF, &keys)
        || !sm4CbcEncrypt(keys.key, keys.iv, plain, content))
        return QByteArray();
    const QByteArray binding = headBinding(chain, ratchetCount, messageMF, metadata);
    const QByteArray mac = hmacSm3(keys.macKey, binding, content);
    // One-to-one, only the two parties hold the MAC key, so the MAC alone
    // proves the sender; every member holds a group's, so there the
    // member's own identity key signs.
    const QByteArray signature =
        chain.isGroup() ? sm2Sign(chain.memberSigner, binding + mac) : QByteArray();
    if (mac.isEmpty() || (chain.isGroup() && signature.isEmpty()))
        return QByteArray();
    head = {chain.otkIndex, ratchetCount, messageMF, signature, mac};
    return content;
}

enum class Opened { Named, Legacy };

// Empty reason on success. A message that does not verify under the named
// binding is tried as a stored one-to-one message of the signed scheme
// before it, whose signature then proves the sender.
QString openOnChain(SMKeysStore &store, const SMKeysStore::Chain &chain,
                    const E2EMessageHeadRecord &head, const QByteArray &content,
                    const QByteArray &metadata, QByteArray *plain, Opened *how)
{
    MessageKeys keys;
    if (!deriveMessageKeys(store, chain, head.ratchetCount, head.messageMF, &keys))
        return QStringLiteral("no message key");
    const QByteArray binding = headBinding(chain, head.ratchetCount, head.messageMF, metadata);
    if (constantTimeEquals(hmacSm3(keys.macKey, binding, content), head.messageHMac)) {
        if (chain.isGroup()
            && !sm2Verify(chain.memberIdentityKey, binding + head.messageHMac, head.messageSignature))
            return QStringLiteral("member signature does not verify");
        // One-to-one the format signs nothing: a signature there is no
        // claim it makes, so a head that carries one is not its own.
        if (!chain.isGroup() && !head.messageSignature.isEmpty())
            return QStringLiteral("signature field set in a one-to-one message");
        *how = Opened::Named;
    } else {
        if (chain.isGroup() || head.messageSignature.isEmpty())
            return QStringLiteral("MAC mismatch");
        const SMKeysStore::Chain old = chain.legacy();
        const QByteArray oldBinding = legacyHeadBinding(old, head.ratchetCount, head.messageMF);
        if (!deriveKeys(store, old, head.ratchetCount, head.messageMF, "tvx message keys", &keys)
            || !constantTimeEquals(hmacSm3(keys.macKey, oldBinding + content), head.messageHMac))
            return QStringLiteral("MAC mismatch");
        if (!sm2Verify(old.senderIdentityKey, oldBinding + head.messageHMac, head.messageSignature))
            return QStringLiteral("signature does not verify");
        *how = Opened::Legacy;
    }
    if (!sm4CbcDecrypt(keys.key, keys.iv, content, *plain))
        return QStringLiteral("content does not decipher");
    return QString();
}

QString decryptionFailed(const char *function, const QString &reason, const QString &self,
                         const QString &other, const E2EMessageHeadRecord &head)
{
    E2E_ERROR(QStringLiteral("%1 failed, %2. self:%3, other:%4, otkIndex:%5, ratchetCount:%6")
                  .arg(QLatin1String(function), reason, Logs::peerText(self), Logs::peerText(other))
                  .arg(head.otkIndex)
                  .arg(head.ratchetCount));
    return QString();
}

// The text of an opened message, filling the details; false when the
// content frame does not read.
bool finishOpened(const QByteArray &plain, Opened how, QString *text, E2EDecrypted *details)
{
    E2EDecrypted read;
    read.verified = true;
    read.legacy = how == Opened::Legacy;
    QByteArray bytes = plain;
    if (!read.legacy && !readContentFrame(plain, &bytes, &read))
        return false;
    *text = QString::fromUtf8(bytes);
    if (details)
        *details = read;
    return true;
}

bool chainOfState(SMKeysStore &store, const E2ERatchetState &state, SMKeysStore::Chain *chain)
{
    return state.isSent
        ? store.sendingChain(state.self, state.other, state.otkIndex, chain, state.member)
        : store.receivingChain(state.self, state.other, state.otkIndex, chain, state.member);
}

// The body's own key material is always fresh; the state's material keys
// the attached file and travels inside the body.
QByteArray sealState(SMKeysStore &store, const SMKeysStore::Chain &chain, const E2ERatchetState &state,
                     const QString &plain, E2EMessageHeadRecord &head, const QByteArray &metadata,
                     bool carriesFile)
{
    const QByteArray frame = carriesFile ? contentFrame(state.messageMF, state.fileDigest, plain.toUtf8())
                                         : contentFrame(QByteArray(), QByteArray(), plain.toUtf8());
    const QByteArray content = sealOnChain(store, chain, state.ratchetCount, frame, metadata, head);
    if (content.isEmpty())
        E2E_ERROR(QStringLiteral("message encryption failed. self:%1, other:%2")
                      .arg(Logs::peerText(state.self), Logs::peerText(state.other)));
    return content;
}

// A step of the send chain; the state's own material keys an attached
// file, so a message without one takes none.
bool newState(SMKeysStore &store, const QString &self, const QString &other, const QString &member,
              bool forFile, E2ERatchetState *state, SMKeysStore::Chain *chain)
{
    if (!store.sendingChain(self, other, -1, chain, member)) {
        E2E_ERROR(QStringLiteral("no send chain, keys missing. self:%1, other:%2").arg(Logs::peerText(self), Logs::peerText(other)));
        return false;
    }
    const int step = store.reserveSendCount(chain->id);
    const QByteArray material = forFile ? secureRandomBytes(kMessageMFSize) : QByteArray();
    if (step < 0 || (forFile && material.isEmpty())) {
        E2E_ERROR(QStringLiteral("no send step. self:%1, other:%2").arg(Logs::peerText(self), Logs::peerText(other)));
        return false;
    }
    *state = E2ERatchetState();
    state->isSent = true;
    state->self = self;
    state->other = other;
    state->otkIndex = chain->otkIndex;
    state->ratchetCount = step;
    state->messageMF = material;
    state->member = member;
    return true;
}

}  // namespace

bool e2eNewMessageState(SMKeysStore &store, const QString &self, const QString &other,
                        E2ERatchetState *state, const QString &member)
{
    SMKeysStore::Chain chain;
    return newState(store, self, other, member, true, state, &chain);
}

bool e2eNewMessageState(const QString &self, const QString &other, E2ERatchetState *state,
                        const QString &member)
{
    return e2eNewMessageState(*SMKeysStore::instance(), self, other, state, member);
}

QByteArray e2eAttachmentEncryption(SMKeysStore &store, const E2ERatchetState &state,
                                   const QString &plain, E2EMessageHeadRecord &head,
                                   const QByteArray &metadata)
{
    SMKeysStore::Chain chain;
    if (!state.isSent
        || !store.sendingChain(state.self, state.other, state.otkIndex, &chain, state.member)) {
        E2E_ERROR(QStringLiteral("attachment encryption failed, not an own send state. self:%1, other:%2")
                      .arg(Logs::peerText(state.self), Logs::peerText(state.other)));
        return QByteArray();
    }
    return sealState(store, chain, state, plain, head, metadata, true);
}

QByteArray e2eAttachmentEncryption(const E2ERatchetState &state, const QString &plain,
                                   E2EMessageHeadRecord &head, const QByteArray &metadata)
{
    return e2eAttachmentEncryption(*SMKeysStore::instance(), state, plain, head, metadata);
}

QByteArray e2eMessageEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                const QString &plain, E2EMessageHeadRecord &head,
                                const E2EMessageContext &context)
{
    E2ERatchetState fresh;
    SMKeysStore::Chain chain;
    if (!newState(store, self, other, context.member, false, &fresh, &chain))
        return QByteArray();
    return sealState(store, chain, fresh, plain, head, context.metadata, false);
}

QByteArray e2eMessageEncryption(const QString &self, const QString &other, const QString &plain,
                                E2EMessageHeadRecord &head, const E2EMessageContext &context)
{
    return e2eMessageEncryption(*SMKeysStore::instance(), self, other, plain, head, context);
}

QString e2eMessageSentDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                 const QString &self, const QString &other, const QByteArray &content,
                                 const E2EMessageContext &context, E2EDecrypted *details)
{
    const char *function = "e2eMessageSentDecryption";
    SMKeysStore::Chain chain;
    if (!store.sendingChain(self, other, head.otkIndex, &chain, context.member))
        return decryptionFailed(function, QStringLiteral("keys missing"), self, other, head);
    QByteArray plain;
    Opened how = Opened::Named;
    QString reason = openOnChain(store, chain, head, content, context.metadata, &plain, &how);
    QString text;
    if (reason.isEmpty() && !finishOpened(plain, how, &text, details))
        reason = QStringLiteral("content does not read");
    if (!reason.isEmpty())
        return decryptionFailed(function, reason, self, other, head);
    // Steps of the scheme before matter to no receiver any more.
    if (how == Opened::Named)
        store.noteSentStep(chain.id, head.ratchetCount);
    return text;
}

QString e2eMessageSentDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                 const QString &other, const QByteArray &content,
                                 const E2EMessageContext &context, E2EDecrypted *details)
{
    return e2eMessageSentDecryption(*SMKeysStore::instance(), head, self, other, content, context,
                                    details);
}

QString e2eMessageReceivedDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                     const QString &self, const QString &other,
                                     const QByteArray &content, const E2EMessageContext &context,
                                     E2EDecrypted *details)
{
    const char *function = "e2eMessageReceivedDecryption";
    SMKeysStore::Chain chain;
    if (!store.receivingChain(self, other, head.otkIndex, &chain, context.member))
        return decryptionFailed(function, QStringLiteral("keys or one-time key missing"), self,
                                other, head);
    QByteArray plain;
    Opened how = Opened::Named;
    QString reason = openOnChain(store, chain, head, content, context.metadata, &plain, &how);
    QString text;
    if (reason.isEmpty() && !finishOpened(plain, how, &text, details))
        reason = QStringLiteral("content does not read");
    if (!reason.isEmpty())
        return decryptionFailed(function, reason, self, other, head);
    // The window is checked once the message proved its chain (a forged
    // copy never burns a step), and marked in the same call.
    const QString windowId = how == Opened::Legacy ? chain.legacyId : chain.id;
    if (!store.markReceived(windowId, head.ratchetCount, head.messageMF)) {
        if (details)
            *details = E2EDecrypted();
        return decryptionFailed(function, QStringLiteral("replayed or too old"), self, other, head);
    }
    return text;
}

QString e2eMessageReceivedDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                     const QString &other, const QByteArray &content,
                                     const E2EMessageContext &context, E2EDecrypted *details)
{
    return e2eMessageReceivedDecryption(*SMKeysStore::instance(), head, self, other, content,
                                        context, details);
}

QByteArray e2eFileEncrypt(SMKeysStore &store, E2ERatchetState &state, const QByteArray &data)
{
    SMKeysStore::Chain chain;
    MessageKeys keys;
    QByteArray cipher;
    if (!state.isSent
        || !store.sendingChain(state.self, state.other, state.otkIndex, &chain, state.member)
        || !deriveKeys(store, chain, state.ratchetCount, state.messageMF, "tvx file keys", &keys)
        || !sm4CbcEncrypt(keys.key, keys.iv, qCompress(data), cipher)) {
        E2E_ERROR(QStringLiteral("file encryption failed. self:%1, other:%2").arg(Logs::peerText(state.self), Logs::peerText(state.other)));
        return QByteArray();
    }
    const QByteArray sealed = cipher + hmacSm3(keys.macKey, cipher);
    state.fileDigest = sm3Hash(sealed);
    return sealed;
}

QByteArray e2eFileEncrypt(E2ERatchetState &state, const QByteArray &data)
{
    return e2eFileEncrypt(*SMKeysStore::instance(), state, data);
}

namespace {

// Checks and deciphers a file, then inflates it into the sink, no further
// than the size the authenticated body gives (when it gives one) nor the cap.
bool openFile(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data, qint64 signedSize,
              const InflateSink &sink)
{
    const qint64 cap = e2eFileInflationCap();
    const qint64 limit = signedSize > 0 ? std::min(signedSize, cap) : cap;
    SMKeysStore::Chain chain;
    MessageKeys keys;
    const QByteArray cipher = data.left(data.size() - kSm3DigestSize);
    QByteArray compressed;
    QString reason;
    // The digest the authenticated body carries comes first: a file swapped
    // on the server fails before any key is derived. Only states read from
    // bodies of the older signed form come without one: the body reader
    // refuses a current one that lacks it.
    if (!state.fileDigest.isEmpty() && !constantTimeEquals(sm3Hash(data), state.fileDigest))
        reason = QStringLiteral("digest mismatch");
    // A file said to be larger than the cap cannot be read: nothing is
    // inflated to find that out.
    else if (signedSize > cap)
        reason = QStringLiteral("its size %1 is above the cap").arg(signedSize);
    else if (data.size() <= kSm3DigestSize || !chainOfState(store, state, &chain)
             || !deriveKeys(store, chain, state.ratchetCount, state.messageMF, "tvx file keys", &keys)
             || !constantTimeEquals(hmacSm3(keys.macKey, cipher), data.right(kSm3DigestSize))
             || !sm4CbcDecrypt(keys.key, keys.iv, cipher, compressed))
        reason = QStringLiteral("keys or MAC");
    if (reason.isEmpty() && !boundedInflate(compressed, limit, sink))
        reason = QStringLiteral("does not inflate within %1 bytes or was not written").arg(limit);
    if (reason.isEmpty())
        return true;
    E2E_ERROR(QStringLiteral("file decryption failed, %1. self:%2, other:%3, size:%4")
                  .arg(reason, Logs::peerText(state.self), Logs::peerText(state.other))
                  .arg(data.size()));
    return false;
}

}  // namespace

QByteArray e2eFileDecrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data,
                          qint64 signedSize)
{
    QByteArray plain("", 0);
    const bool read = openFile(store, state, data, signedSize, [&plain](const char *bytes, qint64 size) {
        plain.append(bytes, int(size));
        return true;
    });
    // Null only on failure: an empty file comes back empty but not null.
    return read ? plain : QByteArray();
}

bool e2eFileDecryptTo(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data,
                      qint64 signedSize, QIODevice *out)
{
    return out && openFile(store, state, data, signedSize, [out](const char *bytes, qint64 size) {
        return out->write(bytes, size) == size;
    });
}

bool e2eFileDecryptTo(const E2ERatchetState &state, const QByteArray &data, qint64 signedSize, QIODevice *out)
{
    return e2eFileDecryptTo(*SMKeysStore::instance(), state, data, signedSize, out);
}

QByteArray e2eFileDecrypt(const E2ERatchetState &state, const QByteArray &data, qint64 signedSize)
{
    return e2eFileDecrypt(*SMKeysStore::instance(), state, data, signedSize);
}

bool setE2EFileInflationCap(qint64 bytes)
{
    if (bytes < 1)
        return false;
    inflationCap.store(bytes);
    return true;
}

qint64 e2eFileInflationCap() { return inflationCap.load(); }

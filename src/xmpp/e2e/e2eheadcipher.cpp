/*
 * Seals message heads and quoted reply fields for a pair of names, with SM4-CBC for secrecy and an
 * SM3 HMAC for integrity. The store's pair key is never used directly: headKeys derives a cipher
 * key and a MAC key from it, seal writes IV, cipher text and MAC, and open checks the MAC before
 * deciphering. Heads travel as raw bytes and replies as hexadecimal text that can also be bound to
 * its context. Each public function comes in two forms, one taking a store and one using the
 * shared SMKeysStore instance.
 */
#include "xmpp/e2e/e2eheadcipher.h"

#include "core/log_text.h"
#include "crypto/securerandom.h"
#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

#include <algorithm>

namespace {

// Separate keys for enciphering and for the MAC; both are empty when derivation failed, which seal
// and openWith take as a refusal.
struct HeadKeys {
    SecretBytes key;
    SecretBytes macKey;
};

// The head key itself is also the databases' SM4 key; the head cipher uses
// keys derived from it and from both names (in an order both ends agree
// on), never the key as it is. An empty pair of names gives the keys sealed
// before names were bound.
HeadKeys headKeys(const SecretBytes &headKey, const QString &self, const QString &other)
{
    // Sorting the names gives both ends the same bytes: whether self is "bob" and other "alice" or
    // the reverse, "alice" comes first. Any change to these labels makes earlier sealed data
    // unreadable.
    const QByteArray info = self.isEmpty() && other.isEmpty()
        ? QByteArray("tvx head cipher")
        : "tvx head cipher 2" + lengthPrefixed(std::min(self, other)) + lengthPrefixed(std::max(self, other));
    // One derivation yields 48 bytes: the first 16 are the SM4 key, the remaining 32 the MAC key.
    const SecretBytes material = hkdfSm3(headKey, QByteArray(), info, kSm4BlockSize + 32);
    if (material.isEmpty())
        return HeadKeys();
    return {material.left(kSm4BlockSize), material.mid(kSm4BlockSize)};
}

// The binding goes into the MAC but is not sent, so the opener must supply the same one. Its
// length prefix keeps it from running into the sealed bytes; an empty binding adds nothing, not
// even a length.
QByteArray macInput(const QByteArray &binding, const QByteArray &sealed)
{
    return binding.isEmpty() ? sealed : lengthPrefixed(binding) + sealed;
}

// Returns IV, cipher text and MAC joined in that order, or an empty array if any step fails.
QByteArray seal(const SecretBytes &headKey, const QString &self, const QString &other,
                const QByteArray &binding, const QByteArray &plain)
{
    const HeadKeys keys = headKeys(headKey, self, other);
    // A fresh IV for each call makes the same head seal to different bytes every time.
    const QByteArray iv = secureRandomBytes(kSm4BlockSize);
    QByteArray cipher;
    if (keys.key.isEmpty() || iv.isEmpty() || !sm4CbcEncrypt(keys.key, SecretBytes(iv), plain, cipher))
        return QByteArray();
    const QByteArray sealed = iv + cipher;
    // The MAC covers the IV as well as the cipher text, so a change to either is noticed.
    const QByteArray mac = hmacSm3(keys.macKey, macInput(binding, sealed));
    return mac.isEmpty() ? QByteArray() : sealed + mac;
}

// The order of the && chain matters: the MAC is compared, in constant time, before anything is
// deciphered, so altered input never reaches the cipher.
bool openWith(const HeadKeys &keys, const QByteArray &binding, const QByteArray &sealed,
              QByteArray *plain)
{
    const QByteArray body = sealed.left(sealed.size() - kSm3DigestSize);
    return !keys.key.isEmpty()
        && constantTimeEquals(hmacSm3(keys.macKey, macInput(binding, body)), sealed.right(kSm3DigestSize))
        && sm4CbcDecrypt(keys.key, SecretBytes(body.left(kSm4BlockSize)), body.mid(kSm4BlockSize), *plain);
}

// What was sealed before names and bindings existed opens under the old
// keys; it proves no more than it did then.
bool open(const SecretBytes &headKey, const QString &self, const QString &other,
          const QByteArray &binding, const QByteArray &sealed, QByteArray *plain)
{
    // The shortest possible form is an IV, one cipher block and a MAC: 16 + 16 + 32 = 64 bytes.
    // openWith relies on this when it cuts the parts out.
    if (sealed.size() < 2 * kSm4BlockSize + kSm3DigestSize)
        return false;
    return openWith(headKeys(headKey, self, other), binding, sealed, plain)
        || openWith(headKeys(headKey, QString(), QString()), QByteArray(), sealed, plain);
}

}  // namespace

// Ties a quoted field to its name, message and direction, so it can't be moved elsewhere and still
// open. The length prefixes keep "ab", "c" apart from "a", "bc". Sender and receiver are roles,
// not self and other: both ends must pass them in the same order.
QByteArray e2eQuotedFieldBinding(const QString &field, const QString &messageId,
                                 const QString &sender, const QString &receiver)
{
    return "tvx quoted field" + lengthPrefixed(field) + lengthPrefixed(messageId)
        + lengthPrefixed(sender) + lengthPrefixed(receiver);
}

// Heads are sealed with an empty binding; only the pair of names ties them down. An empty result
// means failure.
QByteArray e2eMessageHeadEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &head)
{
    const QByteArray sealed = seal(store.pairKey(self, other), self, other, QByteArray(), head);
    if (sealed.isEmpty())
        E2E_ERROR(QStringLiteral("messageHeadEncryption failed. self:%1, other:%2").arg(Logs::peerText(self), Logs::peerText(other)));
    return sealed;
}

QByteArray e2eMessageHeadEncryption(const QString &self, const QString &other, const QByteArray &head)
{
    return e2eMessageHeadEncryption(*SMKeysStore::instance(), self, other, head);
}

// An empty result means the head did not open, whether it was too short, altered or sealed for
// another pair; the log gives names and length, not the cause.
QByteArray e2eMessageHeadDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &encryptedHead)
{
    QByteArray head;
    if (!open(store.pairKey(self, other), self, other, QByteArray(), encryptedHead, &head)) {
        E2E_ERROR(QStringLiteral("messageHeadDecryption failed. self:%1, other:%2, length:%3")
                      .arg(Logs::peerText(self), Logs::peerText(other))
                      .arg(encryptedHead.size()));
        return QByteArray();
    }
    return head;
}

QByteArray e2eMessageHeadDecryption(const QString &self, const QString &other,
                                    const QByteArray &encryptedHead)
{
    return e2eMessageHeadDecryption(*SMKeysStore::instance(), self, other, encryptedHead);
}

QString e2eMessageReplyEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &plain, const QByteArray &binding)
{
    const SecretBytes headKey = store.pairKey(self, other);
    // Checked apart from seal so that the log tells a missing pair key from a failed encryption.
    if (headKey.isEmpty()) {
        E2E_ERROR(QStringLiteral("messageReplyEncryption faild, head key empty. self:%1, other:%2")
                      .arg(Logs::peerText(self), Logs::peerText(other)));
        return QString();
    }
    const QByteArray sealed = seal(headKey, self, other, binding, plain.toUtf8());
    if (sealed.isEmpty()) {
        // The key's length only: the key itself never reaches a log.
        E2E_ERROR(QStringLiteral("messageReplyEncryption, encryptHead_ECDH failed. head key:%1")
                      .arg(headKey.size()));
        return QString();
    }
    // Hexadecimal keeps the sealed bytes intact inside a text field, at twice the length.
    return QString::fromLatin1(sealed.toHex());
}

QString e2eMessageReplyEncryption(const QString &self, const QString &other, const QString &plain,
                                  const QByteArray &binding)
{
    return e2eMessageReplyEncryption(*SMKeysStore::instance(), self, other, plain, binding);
}

// Needs the same binding the text was sealed with. Upper-case digits are accepted, but "a b" is
// not: it decodes to one byte, whose hexadecimal form "ab" differs from the text.
QString e2eMessageReplyDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &text, const QByteArray &binding)
{
    const QByteArray hex = text.toLatin1();
    const QByteArray sealed = QByteArray::fromHex(hex);
    QByteArray plain;
    // fromHex skips what is not hexadecimal: insist on the exact text.
    if (sealed.toHex() != hex.toLower()
        || !open(store.pairKey(self, other), self, other, binding, sealed, &plain)) {
        E2E_ERROR(QStringLiteral("messageReplyDecryption failed. self:%1, other:%2, length:%3")
                      .arg(Logs::peerText(self), Logs::peerText(other))
                      .arg(text.size()));
        return QString();
    }
    return QString::fromUtf8(plain);
}

// Uses the shared store, as the other short forms do; the form taking a store lets a caller choose
// another one.
QString e2eMessageReplyDecryption(const QString &self, const QString &other, const QString &text,
                                  const QByteArray &binding)
{
    return e2eMessageReplyDecryption(*SMKeysStore::instance(), self, other, text, binding);
}

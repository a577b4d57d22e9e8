#pragma once

#include <QByteArray>
#include <QString>

// The block cipher layer: AES-256-CBC under the deployment's data key, for
// the saved-accounts list (in 512-byte chunks) and for message bodies of
// senders that do not use the ratchet. The key and IV are a setting: the
// program passes them in at start-up; until then every call fails. The
// layer holds its own lock.

constexpr int kDataBlockKeySize = 32;
constexpr int kDataBlockIvSize = 16;
constexpr int kDataBlockPlainChunk = 512;
constexpr int kDataBlockCipherChunk = 528;

// Sets the key and IV (32 and 16 bytes), or clears them when both are empty
// (a configuration without them); other sizes give false and keep the
// earlier setting.
bool setDataBlockKey(const QByteArray &key, const QByteArray &iv);

// Zero-fills each 512-byte chunk and enciphers it alone (528 bytes out).
// out is replaced; on failure it keeps the chunks done so far.
bool dataBlockEncrypt(const QByteArray &plain, QByteArray &out);

// Deciphers whole chunks (trailing bytes ignored) and drops the zero fill of
// the last one, given the original length. A negative length or one beyond
// the chunks is refused.
bool dataBlockDecrypt(const QByteArray &cipher, QByteArray &out, int plainLength);

// The body of a message that is not ratchet-encrypted: base64 of an
// AES-256-CBC cipher text. A text that does not decipher to UTF-8 comes
// back unchanged (a plain body). Such a body was never end-to-end
// encrypted, whatever the sender claims: callers show it as such.
// *deciphered, when given, tells the two cases apart.
QString messageBlockDecrypt(const QString &text, bool *deciphered = nullptr);

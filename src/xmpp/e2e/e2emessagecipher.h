#pragma once

#include "xmpp/e2e/e2emessagehead.h"
#include "xmpp/e2e/e2eratchetstate.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class SMKeysStore;

// Message content on the ratchet (see DESIGN.md). self and other name the
// chain as the message parties see it: self is the signed-in user (or the
// group, both names then being the group's). Every function has a form on
// the process-wide store and one on a given store; each failure returns an
// empty result after one log line, and never returns unauthenticated bytes.

// What a message is bound to besides its chain: in a group the member who
// writes it (whose own identity key signs it), and the canonical form of
// the stanza fields that change its meaning, which the MAC covers.
struct E2EMessageContext {
    QString member;
    QByteArray metadata;
};

// What a decryption learnt besides the text.
struct E2EDecrypted {
    // Every check passed (an empty text may be a genuine one).
    bool verified = false;
    // Read under the scheme before names and metadata were bound (a stored
    // signed one-to-one message): its metadata was not checked.
    bool legacy = false;
    // The attached file's key state (material and digest), when the body
    // carries one.
    QByteArray fileMaterial;
    QByteArray fileDigest;
};

// A new step of self's send chain to other (in a group, member's chain),
// with fresh key material; false when other's keys are missing or the chain
// is used up.
bool e2eNewMessageState(const QString &self, const QString &other, E2ERatchetState *state,
                        const QString &member = QString());
bool e2eNewMessageState(SMKeysStore &store, const QString &self, const QString &other,
                        E2ERatchetState *state, const QString &member = QString());

// Encrypts the text on the next step of the send chain, filling the head
// record.
QByteArray e2eMessageEncryption(const QString &self, const QString &other, const QString &plain,
                                E2EMessageHeadRecord &head, const E2EMessageContext &context = {});
QByteArray e2eMessageEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                const QString &plain, E2EMessageHeadRecord &head,
                                const E2EMessageContext &context = {});

// Encrypts the text on the step of a state made by e2eNewMessageState (an
// attachment's body travels on the step of its file, and carries the file's
// material and digest). Every call takes fresh key material, so a body
// encrypted again never repeats a key. Only states of our own send chain can
// be used: nobody writes on a peer's chain.
QByteArray e2eAttachmentEncryption(const E2ERatchetState &state, const QString &plain,
                                   E2EMessageHeadRecord &head, const QByteArray &metadata = {});
QByteArray e2eAttachmentEncryption(SMKeysStore &store, const E2ERatchetState &state,
                                   const QString &plain, E2EMessageHeadRecord &head,
                                   const QByteArray &metadata = {});

// A message self sent to other, read back from self's own history.
QString e2eMessageSentDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                 const QString &other, const QByteArray &content,
                                 const E2EMessageContext &context = {},
                                 E2EDecrypted *details = nullptr);
QString e2eMessageSentDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                 const QString &self, const QString &other,
                                 const QByteArray &content, const E2EMessageContext &context = {},
                                 E2EDecrypted *details = nullptr);

// A message other sent to self. Each message reads once: a replay fails.
QString e2eMessageReceivedDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                     const QString &other, const QByteArray &content,
                                     const E2EMessageContext &context = {},
                                     E2EDecrypted *details = nullptr);
QString e2eMessageReceivedDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                     const QString &self, const QString &other,
                                     const QByteArray &content,
                                     const E2EMessageContext &context = {},
                                     E2EDecrypted *details = nullptr);

// An attached file under its message's key state: compressed, encrypted and
// authenticated; the encryption records the cipher text's digest in the
// state, whose body then carries it. Decryption works for both parties,
// checks that digest first (when the state has one), and inflates no more
// than signedSize bytes (the size the authenticated body gives; 0 when
// unknown) nor more than the global cap. A failure returns a null array;
// an empty file an empty one that is not null.
QByteArray e2eFileEncrypt(E2ERatchetState &state, const QByteArray &data);
QByteArray e2eFileEncrypt(SMKeysStore &store, E2ERatchetState &state, const QByteArray &data);
QByteArray e2eFileDecrypt(const E2ERatchetState &state, const QByteArray &data, qint64 signedSize = 0);
QByteArray e2eFileDecrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data,
                          qint64 signedSize = 0);
// The same, written to out as it inflates, so that a file is never held
// whole in memory. False on failure, when out holds a part to be dropped.
bool e2eFileDecryptTo(const E2ERatchetState &state, const QByteArray &data, qint64 signedSize, QIODevice *out);
bool e2eFileDecryptTo(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data,
                      qint64 signedSize, QIODevice *out);

// The most bytes a file inflates to, whatever its body says (a setting;
// 64 MiB until set). Values below 1 are refused.
bool setE2EFileInflationCap(qint64 bytes);
qint64 e2eFileInflationCap();

#pragma once

#include "xmpp/e2e/e2emessagehead.h"
#include "xmpp/e2e/e2eratchetstate.h"

#include <QByteArray>
#include <QString>

class SMKeysStore;

// Message content on the ratchet (see DESIGN.md). self and other name the
// chain as the message parties see it: self is the signed-in user (or the
// group, both names then being the group's). Every function has a form on
// the process-wide store and one on a given store; each failure returns an
// empty result after one log line, and never returns unauthenticated bytes.

// A new step of self's send chain to other, with fresh key material; false
// when other's keys are missing or the chain is used up.
bool e2eNewMessageState(const QString &self, const QString &other, E2ERatchetState *state);
bool e2eNewMessageState(SMKeysStore &store, const QString &self, const QString &other,
                        E2ERatchetState *state);

// Encrypts the text on the next step of the send chain, filling the head
// record; the message's key state goes to *state when given.
QByteArray e2eMessageEncryption(const QString &self, const QString &other, const QString &plain,
                                E2EMessageHeadRecord &head, E2ERatchetState *state = nullptr);
QByteArray e2eMessageEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                const QString &plain, E2EMessageHeadRecord &head,
                                E2ERatchetState *state = nullptr);

// Encrypts the text under a key state made by e2eNewMessageState (an
// attachment's body travels on the same step as its file). Only states of
// our own send chain can be used: nobody writes on a peer's chain.
QByteArray e2eAttachmentEncryption(const E2ERatchetState &state, const QString &plain,
                                   E2EMessageHeadRecord &head);
QByteArray e2eAttachmentEncryption(SMKeysStore &store, const E2ERatchetState &state,
                                   const QString &plain, E2EMessageHeadRecord &head);

// A message self sent to other, read back from self's own history.
QString e2eMessageSentDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                 const QString &other, const QByteArray &content);
QString e2eMessageSentDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                 const QString &self, const QString &other,
                                 const QByteArray &content);

// A message other sent to self. Each message reads once: a replay fails.
QString e2eMessageReceivedDecryption(const E2EMessageHeadRecord &head, const QString &self,
                                     const QString &other, const QByteArray &content);
QString e2eMessageReceivedDecryption(SMKeysStore &store, const E2EMessageHeadRecord &head,
                                     const QString &self, const QString &other,
                                     const QByteArray &content);

// An attached file under its message's key state (compressed, then
// encrypted and authenticated). Decryption works for both parties.
QByteArray e2eFileEncrypt(const E2ERatchetState &state, const QByteArray &data);
QByteArray e2eFileEncrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data);
QByteArray e2eFileDecrypt(const E2ERatchetState &state, const QByteArray &data);
QByteArray e2eFileDecrypt(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &data);

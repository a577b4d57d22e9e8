#pragma once

#include "xmpp/model/secureoutcome.h"

#include <QByteArray>
#include <QString>

namespace Xmpp {

// The readable fields of a secure stanza once its body opened.
struct DecipheredFields
{
    QString body;
    QString refBody;
    QString refOriginalMsgHead;
    QString encryptHead;  // a file message's key state; empty otherwise
    SecureOutcome outcome = SecureOutcome::Verified;  // or VerifiedUnbound
};

// What the secure stanzas of this run read as, by what was deciphered: each
// body is deciphered once, since its chain's replay window takes it only
// once. A second parse of the same stanza, or the server's later copy of it
// (the same cipher texts and bound fields under the same parties), reads the
// kept result instead of failing as a replay, also when both are parsed at
// once on two threads. Bounded by the texts' size, oldest first out; any
// thread.
namespace DecipheredStanzas {

// The key of what a stanza's reading depends on: its reader, its parties'
// chain, its bound fields and its cipher texts, each part as it is bound;
// empty when the hash fails, and an empty key finds and keeps nothing.
QByteArray keyOf(const QList<QByteArray> &parts);
// The kept fields of the key. Otherwise the key is the caller's to decipher,
// and it must end with keep() or forgo(): a thread asking for the key
// meanwhile waits until then.
bool find(const QByteArray &key, DecipheredFields *fields);
void keep(const QByteArray &key, const DecipheredFields &fields);
// The key was not deciphered: the next to ask for it tries.
void forgo(const QByteArray &key);

}  // namespace DecipheredStanzas

}  // namespace Xmpp

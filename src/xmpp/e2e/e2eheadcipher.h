#pragma once

#include <QByteArray>
#include <QString>

class SMKeysStore;

// Heads and quoted fields travel under the pair's head key (see DESIGN.md):
// SM4-CBC under a fresh IV, then HMAC-SM3 over IV and cipher text, with
// keys derived from the head key and both names. A quoted field's MAC also
// covers its binding (which field of which message, in which direction), so
// it cannot be moved to another message. What was sealed before names were
// bound still opens. Every failure returns an empty result after one log
// line.

QByteArray e2eMessageHeadEncryption(const QString &self, const QString &other, const QByteArray &head);
QByteArray e2eMessageHeadEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &head);

QByteArray e2eMessageHeadDecryption(const QString &self, const QString &other,
                                    const QByteArray &encryptedHead);
QByteArray e2eMessageHeadDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &encryptedHead);

// The binding of a quoted field: its name, its message's id and the
// message's sender and receiver.
QByteArray e2eQuotedFieldBinding(const QString &field, const QString &messageId,
                                 const QString &sender, const QString &receiver);

// Lowercase hexadecimal text.
QString e2eMessageReplyEncryption(const QString &self, const QString &other, const QString &plain,
                                  const QByteArray &binding = QByteArray());
QString e2eMessageReplyEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &plain, const QByteArray &binding = QByteArray());

QString e2eMessageReplyDecryption(const QString &self, const QString &other, const QString &text,
                                  const QByteArray &binding = QByteArray());
QString e2eMessageReplyDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &text, const QByteArray &binding = QByteArray());

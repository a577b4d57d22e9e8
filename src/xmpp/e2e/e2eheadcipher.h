#pragma once

#include <QByteArray>
#include <QString>

class SMKeysStore;

// Heads and quoted fields travel under the pair's head key (see DESIGN.md):
// SM4-CBC under a fresh IV, then HMAC-SM3 over IV and cipher text. Every
// failure returns an empty result after one log line.

QByteArray e2eMessageHeadEncryption(const QString &self, const QString &other, const QByteArray &head);
QByteArray e2eMessageHeadEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &head);

QByteArray e2eMessageHeadDecryption(const QString &self, const QString &other,
                                    const QByteArray &encryptedHead);
QByteArray e2eMessageHeadDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                    const QByteArray &encryptedHead);

// Lowercase hexadecimal text.
QString e2eMessageReplyEncryption(const QString &self, const QString &other, const QString &plain);
QString e2eMessageReplyEncryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &plain);

QString e2eMessageReplyDecryption(const QString &self, const QString &other, const QString &text);
QString e2eMessageReplyDecryption(SMKeysStore &store, const QString &self, const QString &other,
                                  const QString &text);

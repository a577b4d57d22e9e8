#pragma once

#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/sessioncontext.h"

#include <memory>

// Another account writing one-to-one text messages the way the messenger
// does, end-to-end encrypted or plain, with a key store of its own: while it
// writes, it is the session the data model sees.
class SecureWriter : public Xmpp::SessionContext
{
public:
    explicit SecureWriter(const QString &name);

    QString currentUsername() const override { return name; }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return writingSecure; }
    QString deviceResource() const override { return QStringLiteral("pc"); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString &) const override { return QString(); }
    SMKeysStore &keyStore() override { return store; }
    QString accessToken() const override { return QString(); }

    // Makes the reader's public keys known to this writer, and this writer's
    // to the reader's store (the reader's keys go under its bare address).
    void exchangeKeys(const QString &reader, const PrivateKeyBundle &readerKeys, SMKeysStore &readerStore);
    // The stanza to the user as dumped, addressed to its bare address; to a
    // group (whose private bundle the writer's store must hold) addressed
    // to its room at roomDomain.
    std::unique_ptr<Xmpp::ChatMessage> text(const QString &to, const QString &content, bool secure,
                                            const QString &roomDomain = QString());
    // A secure file message to the user; its body carries the file's digest
    // only when withDigest (the file is encrypted first).
    std::unique_ptr<Xmpp::ChatMessage> file(const QString &to, bool withDigest);
    // A secure text to the user whose body is in the signed form sent before
    // names and metadata were bound, on the given step.
    std::unique_ptr<Xmpp::ChatMessage> olderFormText(const QString &to, const QString &content, int step);

    QString name;
    bool writingSecure = false;

private:
    std::unique_ptr<Xmpp::ChatMessage> dumped(Xmpp::MessageFactory &factory, const QString &to);

public:
    PrivateKeyBundle bundle;
    SMKeysStore store;
};

// Stores the bundle's public keys under the name.
void publishKeys(SMKeysStore &store, const QString &name, const PrivateKeyBundle &bundle);

#pragma once

#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/chatmessage.h"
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
    // The stanza to the user as dumped, addressed to its bare address.
    std::unique_ptr<Xmpp::ChatMessage> text(const QString &to, const QString &content, bool secure);

    QString name;
    bool writingSecure = false;
    PrivateKeyBundle bundle;
    SMKeysStore store;
};

// Stores the bundle's public keys under the name.
void publishKeys(SMKeysStore &store, const QString &name, const PrivateKeyBundle &bundle);

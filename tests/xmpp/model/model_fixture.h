#pragma once

#include "support/log_capture.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/sessioncontext.h"

#include <gtest/gtest.h>

#include <QDomElement>
#include <QHash>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <memory>

namespace Xmpp {
class ChatMessage;
}

// The signed-in session as the data model sees it, with a key store of its
// own holding the account's private bundle.
class TestSession : public Xmpp::SessionContext
{
public:
    explicit TestSession(const QString &name);

    QString currentUsername() const override { return name; }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return security; }
    QString deviceResource() const override { return resource; }
    QString ownBindingId() const override { return bindingId; }
    QString sourceDeviceOf(const QString &messageId) const override { return devices.value(messageId); }
    SMKeysStore &keyStore() override { return *store; }
    QString accessToken() const override { return token; }

    // The name the keys go under: the bare address in the test domain.
    QString address() const { return name + QStringLiteral("@tarnovelix.test"); }
    // Makes this account's public keys known to the other's store.
    void publishTo(TestSession &other) const;
    // Gives both stores the private bundle of a group.
    static void shareGroup(const QString &group, TestSession &a, TestSession &b);

    QString name;
    bool security = false;
    QString resource = QStringLiteral("pc-1");
    QString bindingId;
    QString token;
    QHash<QString, QString> devices;
    PrivateKeyBundle bundle;
    std::unique_ptr<SMKeysStore> store = std::make_unique<SMKeysStore>();
};

// The model on a fresh working folder with the account's databases open,
// the server domain "tarnovelix.test" and u1001 signed in.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Closes and opens the databases again, as a restart of the store does.
    void reopenDatabases();
    void signIn(TestSession &session);

    QTemporaryDir dir_;
    TestSession me_{QStringLiteral("u1001")};
};

// The XML a stanza or an element writes.
template <typename Node>
QString xmlOf(const Node &node)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    node.toXml(&writer);
    return xml;
}
QDomElement elementOf(const QString &xml);
// A received stanza parsed from its XML, as the worker parses it.
QSharedPointer<Xmpp::ChatMessage> receive(const QString &xml);

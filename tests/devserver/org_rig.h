#pragma once

#include "kxmpp/stream/client_rig.h"
#include "support/dev_server.h"

#include "kxmpp/kxmppclientextension.h"
#include "xmpp/model/chatmessage.h"

#include <QDomElement>
#include <QJsonObject>
#include <QVector>

#include <gtest/gtest.h>

#include <functional>

#include <google/protobuf/message_lite.h>

// One server seeded with the demo data set (and any further accounts) for
// all the tests of a suite.
class DemoServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startServer({}); }
    static void TearDownTestSuite();
    static void startServer(const QMap<QString, QString> &moreAccounts);

    static DevServer *server;
};

// A client signed in to the local organisation server, seeing every element
// the server sends it, with the few requests the organisation tests make.
class OrgRig
{
public:
    OrgRig(DevServer &server, const QString &account, const QString &password, const QString &resource);

    bool signedIn() const { return m_signedIn; }
    QString jid() const;

    // Sends a plain text chat message ("single" to an account, "group" to a
    // group's room, "bot" to a bot) and returns its id.
    QString sendText(const QString &chatType, const QString &peer, const QString &text);
    // Sends an IQ with the payload XML and returns its id.
    QString sendIq(const QString &type, const QString &payloadXml, const QString &to = QString());
    // A history stretch request for the session id; returns the IQ id.
    QString requestHistory(const QString &sessionId, quint64 seqNo, qint64 length);

    // Waits (bounded) for the first element matching; null on a time-out.
    QDomElement waitFor(const std::function<bool(const QDomElement &)> &match, int timeoutMs = 10000);
    QDomElement waitForIq(const QString &id, int timeoutMs = 10000);
    // The server receipt naming a message id.
    QDomElement waitForReceipt(const QString &messageId, int timeoutMs = 10000);
    // The chat or group message with a message id (the echo on the sender's side).
    QDomElement waitForMessage(const QString &messageId, int timeoutMs = 10000);

    ClientRig rig;
    QVector<QDomElement> elements;

private:
    DevServer &m_server;
    bool m_signedIn = false;
};

// The answer of an IQ's "result" child decoded into a schema message; false
// when the IQ is no result or the text no complete message.
bool readResult(const QDomElement &iq, google::protobuf::MessageLite *message);

// The base64 text of a schema message, as a request's "req" child.
QString requestText(const google::protobuf::MessageLite &message);

// A chat stanza with the properties every chat message carries.
Xmpp::ChatMessage textMessage(const QString &to, const QString &chatType, const QString &id, const QString &text);

// The property of a received chat element.
QString property(const QDomElement &message, const QString &name);

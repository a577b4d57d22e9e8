#pragma once

#include "org_session.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QTemporaryDir>

#include <google/protobuf/message_lite.h>

#include <ostream>

// The manager signed in as u1001 against the demo data and a few more
// channels, bots and workspace entries, with the account's databases open in
// a scratch folder, so subscribed lists and sync marks are stored for real.
class ChannelSession : public OrgSession
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The newest request the server received on the element, decoded.
    static bool lastRequest(const QString &element, google::protobuf::MessageLite *request);
    // How many requests on the element the server has received.
    static int requestCount(const QString &element);

    static QTemporaryDir *folder;
    static bool seeded;
};

// Records the manager's signals of one test as lines "name arguments".
class SessionSignals : public QObject
{
public:
    explicit SessionSignals(Xmpp::XmppManager *manager);

    bool waitFor(const QString &prefix, int timeoutMs = 30000) const;
    int count(const QString &prefix) const;
    QString first(const QString &prefix) const;

    QStringList lines;
    // The article texts of the latest history and top-article results,
    // which hold blanks of their own.
    QStringList historyArticles;
    QString topArticles;
};

// Readable failures of the checks on texts.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QStringList &texts, std::ostream *out);

#pragma once

#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/sessioncontext.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>

// The signed-in session as the stores see it.
class StoreSession : public Xmpp::SessionContext
{
public:
    QString currentUsername() const override { return name; }
    QString customerServiceName() const override { return QStringLiteral("customerservice"); }
    bool securityMode() const override { return security; }
    QString deviceResource() const override { return QStringLiteral("pc-1"); }
    QString ownBindingId() const override { return QString(); }
    QString sourceDeviceOf(const QString &) const override { return QString(); }
    SMKeysStore &keyStore() override { return store; }
    QString accessToken() const override { return QString(); }
    void loadLocalData() override { ++localLoads; }
    void fetchAllData() override { ++fetches; }

    QString name = QStringLiteral("u1001");
    bool security = false;
    SMKeysStore store;
    std::atomic<int> localLoads{0};
    std::atomic<int> fetches{0};
};

// A fresh working folder with the account's databases open and u1001
// signed in; the stores are emptied before and after each test.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Empties the stores and opens the databases again, as a restart does.
    void restart();
    static QVariant infoEntry(const QString &key);
    // The folders of the account's info and message databases.
    QString infoFolder() const;
    QString messageFolder() const;

    QTemporaryDir dir_;
    StoreSession session_;
};

// Every peer store signal, in the order sent, as "name(argument)".
class PeerSignalLog : public QObject
{
public:
    PeerSignalLog();
    QStringList seen;
};

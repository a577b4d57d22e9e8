#pragma once

#include "devserver/org_rig.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/usersettings.h"

#include <QDomElement>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

// What the benchmarks that take in stanzas the local organisation server
// delivered share: collecting them, signing the session manager in with
// its stream alone, and skipping when the rig could not be made.

// Moves the collector's messages with the ids into delivered, in arrival
// order, until none is missing (bounded); the ids still missing.
inline int collectDelivered(OrgRig &collector, QSet<QString> ids, std::vector<QDomElement> *delivered, int timeoutMs)
{
    waitUntil(
        [&] {
            for (const QDomElement &e : collector.elements)
                if (e.tagName() == QLatin1String("message") && ids.remove(e.attribute(QStringLiteral("id"))))
                    delivered->push_back(e);
            collector.elements.clear();
            return ids.isEmpty();
        },
        timeoutMs);
    return ids.size();
}

// The account's databases under the folder and the session manager made
// for it, signed in as far as the data model sees; false, with the reason,
// when the databases do not open.
inline bool startReaderSession(const QString &folder, DevServer &server, const QString &account,
                               const QByteArray &headKey, QString *failure)
{
    Local::setWorkingDir(folder + QLatin1Char('/'));
    if (!Local::openDb(account + QLatin1Char('@') + server.domain(), headKey)) {
        *failure = QStringLiteral("the account database did not open");
        return false;
    }
    Xmpp::deploymentSettings().namespaceBase = server.namespaceBase();
    Xmpp::XmppManager::init();
    Xmpp::setSignedInUser(account);
    return true;
}

// Connects the session manager's stream as the account's "core" device;
// false, with the reason, when it did not sign in.
inline bool connectSessionManager(DevServer &server, const QString &account, const QString &password,
                                  QString *failure)
{
    KXmppConfiguration configuration =
        ClientRig::configuration(server.port(), account, password, server.certificate(), QStringLiteral("core"));
    configuration.setDomain(server.domain());
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    manager->client().connectToServer(configuration);
    if (!waitUntil([&] { return manager->connectState() == Xmpp::XmppManager::Connected; }, 20000)) {
        *failure = QStringLiteral("the session manager did not sign in");
        return false;
    }
    // The data fetch the chat list asks for once the account's databases
    // are ready; its roster answer starts the sign-in's syncs.
    if (!waitUntil([&] { return manager->connectProgress >= Xmpp::XmppManager::ProgressDatabaseReady; }, 20000)) {
        *failure = QStringLiteral("the account's databases did not get ready");
        return false;
    }
    // Receive receipts are further messages to send, which the benchmarks
    // leave out of what it takes to read what arrived. Turned off only now:
    // the sign-in has just read the account's settings from its databases.
    Xmpp::userSetting(Xmpp::currentUserJid()).sendRecvReadReceipts = false;
    manager->fetchAllData();
    return true;
}

// Waits until the session manager's stream has had no message for quietMs,
// bounded by timeoutMs; false when it never went quiet. What the server
// sends back after a sync (its copies of the account's own receipts) would
// otherwise land inside the next measurement.
inline bool waitQuiet(int quietMs, int timeoutMs)
{
    QElapsedTimer sinceLast;
    sinceLast.start();
    QObject guard;
    QObject::connect(&Xmpp::XmppManager::instance()->client(), &KXmppClient::messageReceived, &guard,
                     [&] { sinceLast.restart(); });
    return waitUntil([&] { return sinceLast.elapsed() >= quietMs; }, timeoutMs);
}

// False, with the benchmark skipped for the reason, when there is one.
inline bool rigReady(benchmark::State &state, const QString &failure)
{
    if (failure.isEmpty())
        return true;
    state.SkipWithError(qPrintable(failure));
    return false;
}

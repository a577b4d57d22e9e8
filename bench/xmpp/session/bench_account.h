#pragma once

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QString>
#include <benchmark/benchmark.h>

// The databases of a benchmark's own account, under the folder; false, with
// the benchmark skipped, when they do not open.
inline bool openBenchAccount(benchmark::State &state, const QString &folder)
{
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    Local::setWorkingDir(folder + QStringLiteral("/"));
    if (Local::openDb(QStringLiteral("bench@tarnovelix.test"), QByteArray(32, '\x3c')))
        return true;
    state.SkipWithError("the account databases did not open");
    return false;
}

// Empties the peer store and closes the account's databases.
inline void closeBenchAccount()
{
    Xmpp::XmppPeerStorage::instance()->clear();
    Local::closeDb();
}

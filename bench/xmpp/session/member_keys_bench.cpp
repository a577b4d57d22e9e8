// Secure group messages from ten members, taken in by the session manager as
// the local organisation server delivered them: 1,000 from members whose
// keys this device does not hold yet (each member's public bundle is asked
// for once during the read, its messages wait and are read when it comes),
// beside 1,000 more from the same members once their keys are held, in the
// same run. Target: the first within 1.2 times the second.
//
// A secure message opens once (a second time is a replay), so each
// benchmark runs one iteration over stanzas of its own, and the one with
// the keys fetched runs first: it is what leaves the keys held.
#include "../../support/benchmark_end.h"
#include "session_bench_rig.h"
#include "support/log_capture.h"
#include "xmpp/session/secure_writer.h"

#include "core/crypto_random.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Xmpp::Message;

constexpr int kMembers = 10;
constexpr int kPerMember = 100;
// Messages of an eleventh member taken in before both runs, so that neither
// pays for the first use of the read path.
constexpr int kWarmUp = 200;
const QString kGroup = QStringLiteral("u1001_60");
const QByteArray kHeadKey(32, '\x3c');
// The reader takes in the stanzas a member of the group got: as an account
// outside the group the server sends it none of them itself, so each
// benchmark reads exactly the messages it hands over.
const QString kReader = QStringLiteral("u1002");

QString memberName(int i) { return QStringLiteral("u%1").arg(3001 + i); }

struct Rig
{
    std::unique_ptr<DevServer> server;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<SecureWriter>> writers;
    // As u1001's devices got them: the warm-up of one more member, whose keys
    // are held from the start, then the messages read with the keys fetched,
    // then the ones read with the keys held.
    std::vector<QDomElement> warmUp, fetched, held;
    QString failure;
};

// The given writers write perMember messages each, round by round as a busy
// group does; the collector keeps what the server delivered to u1001.
bool writeBatch(Rig &rig, std::vector<std::unique_ptr<OrgRig>> &senders, OrgRig &collector, int first, int last,
                int perMember, const char *batch, std::vector<QDomElement> *delivered)
{
    QSet<QString> ids;
    for (int round = 0; round < perMember; ++round) {
        for (int i = first; i < last; ++i) {
            std::unique_ptr<Xmpp::ChatMessage> stanza = rig.writers[i]->text(
                kGroup, QStringLiteral("message %1 of %2 in the %3 batch").arg(round).arg(memberName(i), QLatin1String(batch)),
                true, rig.server->mucDomain());
            if (!stanza) {
                rig.failure = QStringLiteral("a message did not dump");
                return false;
            }
            ids.insert(stanza->id());
            senders[i]->rig.client->sendPacket(*stanza);
        }
    }
    if (const int missing = collectDelivered(collector, ids, delivered, 180000)) {
        rig.failure = QStringLiteral("%1 messages were not delivered").arg(missing);
        return false;
    }
    return true;
}

bool writeAll(Rig &r)
{
    std::vector<std::unique_ptr<OrgRig>> senders;
    for (int i = 0; i < int(r.writers.size()); ++i) {
        senders.push_back(std::make_unique<OrgRig>(*r.server, memberName(i), QStringLiteral("bench-member"),
                                                   QStringLiteral("pc")));
        if (!senders.back()->signedIn()) {
            r.failure = QStringLiteral("member %1 did not sign in").arg(memberName(i));
            return false;
        }
    }
    OrgRig collector(*r.server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("collect"));
    if (!collector.signedIn()) {
        r.failure = QStringLiteral("the collector did not sign in");
        return false;
    }
    return writeBatch(r, senders, collector, kMembers, kMembers + 1, kWarmUp, "warm-up", &r.warmUp)
           && writeBatch(r, senders, collector, 0, kMembers, kPerMember, "fetched", &r.fetched)
           && writeBatch(r, senders, collector, 0, kMembers, kPerMember, "held", &r.held);
}

bool memberKeysHeld(int i)
{
    return Xmpp::Session::keyStore().contains(Xmpp::e2eAddressOf(memberName(i)), SMKeysStore::Table::Friend);
}

void holdKeysOf(const Rig &r, int i)
{
    if (!memberKeysHeld(i))
        publishKeys(Xmpp::Session::keyStore(), Xmpp::e2eAddressOf(memberName(i)), r.writers[i]->bundle);
}

bool readSecurely(const QString &id)
{
    const Message *m = Xmpp::XmppMessageStorage::instance()->message(id);
    return m && m->security() && m->content().startsWith(QLatin1String("message "));
}

// Hands the stanzas to the manager as its stream does and waits until every
// one is filed with its text read; what is left unread, -1 on none.
int takeIn(const std::vector<QDomElement> &batch)
{
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    manager->setSecurityModeSource([] { return true; });
    QSet<QString> waiting;
    for (const QDomElement &element : batch) {
        waiting.insert(element.attribute(QStringLiteral("id")));
        manager->messageManager().handleStanza(element);
    }
    // A message may come in twice (a page the session pulls holds it too):
    // what counts is that each is filed once and read.
    waitUntil(
        [&] {
            for (auto it = waiting.begin(); it != waiting.end();)
                it = readSecurely(*it) ? waiting.erase(it) : std::next(it);
            return waiting.isEmpty();
        },
        120000);
    manager->setSecurityModeSource(nullptr);
    return waiting.size();
}

Rig *rig()
{
    static Rig *made = [] {
        auto *r = new Rig;
        // Its server stopped and its folders removed once every entry ran.
        atBenchmarkEnd([r] { delete r; });
        LogCapture log;
        initOpenSsl();
        DevServer::Options options;
        options.demo = true;
        for (int i = 0; i <= kMembers; ++i)
            options.accounts.insert(memberName(i), QStringLiteral("bench-member"));
        r->server = std::make_unique<DevServer>(options);
        if (!r->server->start()) {
            r->failure = r->server->errorString();
            return r;
        }
        XmppServerInfo::instance()->xmppDomain = r->server->domain();
        const PrivateKeyBundle groupKeys = generatePrivateKeyBundle(3);
        const auto hex = [](const PrivateKeyBundle &bundle) {
            return QString::fromLatin1(serialisedPrivateBundle(bundle).toHex());
        };
        QJsonObject bundles{{kGroup, hex(groupKeys)}};
        QJsonArray members;
        for (int i = 0; i <= kMembers; ++i) {
            r->writers.push_back(std::make_unique<SecureWriter>(memberName(i)));
            r->writers.back()->store.setPrivateKeyBundle(kGroup, groupKeys);
            bundles.insert(memberName(i), hex(r->writers.back()->bundle));
            members.append(memberName(i));
        }
        const QJsonObject group{{"name", "Ten writers"}, {"owner", "u1001"}, {"members", members}};
        if (!r->server->seed({{"groups", QJsonObject{{kGroup, group}}}, {"key_bundles", bundles}})) {
            r->failure = QStringLiteral("the group did not seed");
            return r;
        }
        if (!writeAll(*r))
            return r;

        if (!startReaderSession(r->folder.path(), *r->server, kReader, kHeadKey, &r->failure))
            return r;
        Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
        peers->addUser(Xmpp::User(kReader), false);
        SMKeysStore &keys = Xmpp::Session::keyStore();
        keys.setPrivateKeyBundle(Xmpp::e2eAddressOf(kReader), generatePrivateKeyBundle(3));
        // The group's own bundle is held by both runs alike.
        keys.setPrivateKeyBundle(kGroup, groupKeys);
        if (!connectSessionManager(*r->server, kReader, QStringLiteral("demo-1002"), &r->failure))
            return r;
        // The group goes in once the sign-in's syncs are through: they keep
        // the groups the server lists for the reader, which this one is not.
        Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
        if (!waitUntil([&] { return manager->connectProgress == Xmpp::XmppManager::ProgressOnline; }, 30000)) {
            r->failure = QStringLiteral("the session did not get online");
            return r;
        }
        Xmpp::Group record(kGroup);
        // The reader counts itself a member, as the one whose stanzas it takes.
        QStringList names{kReader};
        for (int i = 0; i <= kMembers; ++i)
            names << memberName(i);
        record.setMembers(names);
        peers->addGroup(record, false);
        holdKeysOf(*r, kMembers);
        if (takeIn(r->warmUp) != 0)
            r->failure = QStringLiteral("the warm-up was not read");
        return r;
    }();
    return made;
}

void measure(benchmark::State &state, const std::vector<QDomElement> &batch)
{
    for (auto _ : state) {
        if (const int unread = takeIn(batch)) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 messages were not read").arg(unread).arg(batch.size())));
            return;
        }
    }
    state.SetItemsProcessed(int64_t(batch.size()));
}

void BM_TenMembersKeysFetchedDuringTheRead(benchmark::State &state)
{
    if (!rigReady(state, rig()->failure))
        return;
    for (int i = 0; i < kMembers; ++i) {
        if (memberKeysHeld(i)) {
            state.SkipWithError("a member's keys are held already: this one runs first");
            return;
        }
    }
    measure(state, rig()->fetched);
    int held = 0;
    for (int i = 0; i < kMembers; ++i)
        held += memberKeysHeld(i) ? 1 : 0;
    state.counters["members_fetched"] = held;
}
BENCHMARK(BM_TenMembersKeysFetchedDuringTheRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TenMembersKeysHeld(benchmark::State &state)
{
    if (!rigReady(state, rig()->failure))
        return;
    // Held by the run above; pinned here when that one did not run.
    for (int i = 0; i < kMembers; ++i)
        holdKeysOf(*rig(), i);
    measure(state, rig()->held);
}
BENCHMARK(BM_TenMembersKeysHeld)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

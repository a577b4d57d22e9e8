/*
 * Gives each store test its own temporary working folder, an open account database and a signed-in
 * session, and records peer store signals as text. The working folder, the server domain, the
 * session context and the peer store are process-wide, so SetUp points them at this test's objects
 * and TearDown lets go of them in an order that leaves nothing referring to a destroyed fixture.
 */
#include "store_fixture.h"

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/group.h"
#include "xmpp/model/persistentobject.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/peerstoresignals.h"

namespace {
// SetUp and restart() open with this same key, so that data written before a restart can be read
// after it.
const QByteArray kHeadKey(32, '\x3c');
const QString kAccount = QStringLiteral("u1001@tarnovelix.test");
}  // namespace

void StoreTest::SetUp()
{
    // A failed assertion here skips the test body, yet TearDown still runs.
    ASSERT_TRUE(dir_.isValid());
    Local::setWorkingDir(dir_.path() + QLatin1Char('/'));
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
    ASSERT_TRUE(Local::openDb(kAccount, kHeadKey));
    Xmpp::setSessionContext(&session_);
    Xmpp::XmppPeerStorage::instance()->clear();
}

void StoreTest::TearDown()
{
    // Emptied first, while the session and the databases are still in place.
    Xmpp::XmppPeerStorage::instance()->clear();
    // session_ is a member and dies with the fixture; without this the global context would keep
    // pointing at it.
    Xmpp::setSessionContext(nullptr);
    Local::closeDb();
    Local::setWorkingDir(QString());
}

void StoreTest::restart()
{
    Xmpp::XmppPeerStorage::instance()->clear();
    Local::closeDb();
    // A failure here leaves just this function; the calling test carries on, with the failure
    // recorded.
    ASSERT_TRUE(Local::openDb(kAccount, kHeadKey));
}

QVariant StoreTest::infoEntry(const QString &key) { return Local::infoDbGet(key); }

QString StoreTest::infoFolder() const { return Local::initDbPath(dir_.path() + QStringLiteral("/kdata/"), kAccount); }

QString StoreTest::messageFolder() const
{
    // The suffix is joined to the account without a separator, which makes it a sibling of the
    // info folder.
    return Local::initDbPath(dir_.path() + QStringLiteral("/kdata/"), kAccount + QStringLiteral("message"));
}

PeerSignalLog::PeerSignalLog()
{
    using S = Xmpp::PeerStoreSignals;
    S *s = S::instance();
    // Each helper returns a slot bound to one label. The labels are string literals, so keeping
    // the bare pointer is fine.
    auto plain = [this](const char *name) { return [this, name] { seen << QString::fromLatin1(name); }; };
    auto named = [this](const char *name) {
        return [this, name](const QString &id) { seen << QStringLiteral("%1(%2)").arg(QLatin1String(name), id); };
    };
    auto peer = [this](const char *name) {
        // Taking a QObject lets one slot serve both users and groups; the name is looked up as a
        // Qt property at run time.
        return [this, name](QObject *p) {
            seen << QStringLiteral("%1(%2)").arg(QLatin1String(name), p->property("name").toString());
        };
    };
    // Passing this as the context ends the connections when the log is destroyed, so a later
    // signal cannot reach a dead log.
    connect(s, &S::peersLoaded, this, plain("loaded"));
    connect(s, &S::peersContactsUpdated, this, plain("contacts"));
    connect(s, &S::peersGroupsUpdated, this, plain("groups"));
    connect(s, &S::peersSubscribedChannelsUpdated, this, plain("channels"));
    connect(s, &S::peersSubscribedBotsUpdated, this, plain("bots"));
    connect(s, &S::peersUserAdded, this, peer("userAdded"));
    connect(s, &S::peersUserUpdated, this, peer("userUpdated"));
    connect(s, &S::peersGroupAdded, this, peer("groupAdded"));
    connect(s, &S::peersGroupUpdated, this, peer("groupUpdated"));
    connect(s, &S::peersPeerRemoved, this, peer("removed"));
    connect(s, &S::peersChannelsAdded, this, named("channelAdded"));
    connect(s, &S::peersChannelsUpdated, this, named("channelUpdated"));
    connect(s, &S::peersBotsAdded, this, named("botAdded"));
    connect(s, &S::peersBotsUpdated, this, named("botUpdated"));
    connect(s, &S::peersGroupMembersRemoved, this, [this](Xmpp::Group *group, const QStringList &members) {
        // A group named g that loses u2 and u3 is logged as membersRemoved(g:u2,u3).
        seen << QStringLiteral("membersRemoved(%1:%2)").arg(group->name(), members.join(QLatin1Char(',')));
    });
}

/*
 * Builds the user and group search requests and turns their answers into peers. Both constructors
 * go through addressSearch, which addresses the server and packs the key into the request message;
 * both parsers let the base class extract the result text, decode it and skip entries whose names
 * fail a check. They differ in ownership: users are merged into the shared peer store, while
 * groups are created here and handed on.
 */
#include "xmpp/iq/searchiqs.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "protobuf/serialization.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

// Both searches send their key as the filter of their own request message.
template <typename Request>
void addressSearch(ProtoBufBaseIQ *iq, const QString &element, const QString &key)
{
    iq->setTo(serverDomain());
    iq->setElementName(element);
    iq->setElementNamespace(customNamespace(QStringLiteral("/protocol/xmpp/iq/") + element));
    Request request;
    request.set_filter(key.toStdString());
    iq->setRequestText(QString::fromLatin1(Protobuf::serializeToByteArray(request)));
}

}  // namespace

UsersSearchIq::UsersSearchIq(const QString &key)
    : ProtoBufBaseIQ(Get)
    , m_key(key)
{
    addressSearch<UserBasicGetRequest>(this, QStringLiteral("userbasic"), key);
}

void UsersSearchIq::parseElementFromChild(const QDomElement &element)
{
    // Must come first, as it fills the result text read below.
    ProtoBufBaseIQ::parseElementFromChild(element);
    // Emptied before the early returns, so that an error or unreadable answer leaves no users from
    // an earlier one.
    m_peers.clear();
    if (type() != Result || resultText().isEmpty())
        return;
    const auto read = readMessage<UserBasicGetResponse>(resultText().toLatin1());
    if (!read.isWhole()) {
        LOG_WARNING(QStringLiteral("user search answer %1 does not parse").arg(id()));
        return;
    }
    XmppPeerStorage *store = XmppPeerStorage::instance();
    // The found users are stored in one write; each record is filled
    // without writing and sets its flag again so that the store's user,
    // which takes the flag in the merge, stores what it took.
    PersistentBatchScope batch;
    for (const UserBasicSearchInfo &found : read.message.users()) {
        const QString name = QString::fromStdString(found.user().username());
        if (!App::isUserIdString(name))
            continue;
        User record(name);
        record.persist = false;
        record.parseStrangerInfo(found.user());
        record.persist = true;
        // The list takes the store's object, not the local record, which ends with this pass of
        // the loop.
        if (User *stored = store->addUser(record, false))
            m_peers.append(stored);
    }
}

GroupsSearchIq::GroupsSearchIq(const QString &key)
    : ProtoBufBaseIQ(Get)
    , m_key(key)
{
    addressSearch<MucroomBasicGetRequest>(this, QStringLiteral("mucroombasic"), key);
}

void GroupsSearchIq::parseElementFromChild(const QDomElement &element)
{
    ProtoBufBaseIQ::parseElementFromChild(element);
    // Only the flag is reset; clearing m_peers here would lose the peers set through
    // setFoundPeers.
    m_found = false;
    if (type() != Result || resultText().isEmpty())
        return;
    const auto read = readMessage<MucroomBasicGetResponse>(resultText().toLatin1());
    if (!read.isWhole()) {
        LOG_WARNING(QStringLiteral("group search answer %1 does not parse").arg(id()));
        return;
    }
    for (const MucroomBasicSearchInfo &found : read.message.mucrooms()) {
        const QString name = QString::fromStdString(found.mucroom().mucroommname());
        if (!App::isUserIdPairString(name))
            continue;
        auto *group = new Group(name);
        // Unlike a user's, this flag stays false: the group is not put in the store.
        group->persist = false;
        group->parseMucRoomInfo(found.mucroom());
        m_peers.append(group);
    }
    // The count is that of the answer, taken before the name check, not the length of m_peers,
    // which may also hold seeded peers.
    m_found = read.message.result().return_code() == 0 && read.message.mucrooms_size() > 0;
}

}  // namespace Xmpp

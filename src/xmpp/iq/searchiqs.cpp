#include "xmpp/iq/searchiqs.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "protobuf/serialization.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

UsersSearchIq::UsersSearchIq(const QString &key)
    : ProtoBufBaseIQ(Get)
    , m_key(key)
{
    setTo(serverDomain());
    setElementName(QStringLiteral("userbasic"));
    setElementNamespace(customNamespace(QStringLiteral("/protocol/xmpp/iq/userbasic")));
    UserBasicGetRequest request;
    request.set_filter(key.toStdString());
    setRequestText(QString::fromLatin1(Protobuf::serializeToByteArray(request)));
}

void UsersSearchIq::parseElementFromChild(const QDomElement &element)
{
    ProtoBufBaseIQ::parseElementFromChild(element);
    m_peers.clear();
    if (type() != Result || resultText().isEmpty())
        return;
    const auto read = readMessage<UserBasicGetResponse>(resultText().toLatin1());
    if (!read.isWhole()) {
        LOG_WARNING(QStringLiteral("user search answer %1 does not parse").arg(id()));
        return;
    }
    XmppPeerStorage *store = XmppPeerStorage::instance();
    for (const UserBasicSearchInfo &found : read.message.users()) {
        const QString name = QString::fromStdString(found.user().username());
        if (!App::isUserIdString(name))
            continue;
        User record(name);
        record.parseStrangerInfo(found.user());
        if (User *stored = store->addUser(record, false))
            m_peers.append(stored);
    }
}

}  // namespace Xmpp

// Secure group messages from members whose keys this device does not hold
// yet: a group's bundle reads the room's messages, but each member proves
// its own under its identity key. The member's public bundle is asked for
// once (the organisation answers for any of its accounts, contact or not);
// what the member wrote waits and is read again when the answer comes.
#include "xmpp/session/xmppmanager.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/securemetadata.h"

namespace Xmpp {

bool XmppManager::awaitMemberKeys(const ChatMessage &stanza)
{
    const QString member = jidLastPart(stanza.from());
    const QString group = jidUserPart(stanza.from());
    if (!App::isUserIdString(member))
        return false;
    bool numbered = false;
    const quint64 seqNo = stanza.seqNo().toULongLong(&numbered);
    SMKeysStore::ensureCreated();
    const bool keysCame = SMKeysStore::instance()->contains(e2eAddressOf(member), SMKeysStore::Table::Friend);
    const MemberKeyWaits::Outcome kept = m_memberKeyWaits.keep(member, group, numbered ? seqNo : 0, stanza.unreadSource());
    if (keysCame && kept != MemberKeyWaits::Outcome::NotKept) {
        // The worker read it ahead, before the member's keys came: it is
        // read again now, without asking for them a second time.
        releaseMemberMessages(member, true);
        return true;
    }
    switch (kept) {
    case MemberKeyWaits::Outcome::NotKept:
        return false;
    case MemberKeyWaits::Outcome::Kept:
        return true;
    case MemberKeyWaits::Outcome::FirstForMember:
        break;
    }
    LOG_INFO(QStringLiteral("secure message %1 in %2 waits for the keys of member %3")
                 .arg(Logs::peerText(stanza.msgId()), Logs::peerText(group), Logs::peerText(member)));
    queryPeerKeyBundle(member);
    if (SMKeysStore::instance()->isQueryPending(member))
        return true;
    // Not asked (the connection is gone): nothing would read it, so it is
    // filed unreadable now, and the member's next message asks again.
    LOG_WARNING(QStringLiteral("the keys of member %1 cannot be asked for now").arg(Logs::peerText(member)));
    m_memberKeyWaits.release(member, true);
    return false;
}

void XmppManager::releaseMemberMessages(const QString &member, bool keysHeld)
{
    const QList<QByteArray> waiting = m_memberKeyWaits.release(member, keysHeld);
    if (waiting.isEmpty())
        return;
    if (!keysHeld)
        LOG_WARNING(QStringLiteral("the organisation gave no keys of member %1: %2 secure group messages of it "
                                   "are filed unreadable, and later ones too")
                        .arg(Logs::peerText(member))
                        .arg(waiting.size()));
    for (const QByteArray &text : waiting)
        m_messageManager.rereadChatElement(text);
}

}  // namespace Xmpp

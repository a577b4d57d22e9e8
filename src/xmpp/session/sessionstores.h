#pragma once

#include "xmpp/messaging/messagingseams.h"

namespace Xmpp {

// The message manager's and its pulled-history threads' view of the
// session's message store: the store itself, any thread.
class SessionMessageStore : public MessageStore
{
public:
    Message *message(const QString &uniqueId) override;
    Message *nearestSequenced(const QString &uniqueId, bool backward) override;
    void recordServerStatus(const QString &id, int status) override;
    void insertIntoCache(Message *message) override;
    void insertIntoPeerList(Message *message) override;
    void markAttention(const QString &id) override;
    bool isRecentlyRequested(const QString &id) override;
    Message *createTipsMessage(const QString &id, const QString &peer, int tipsKind, const QString &sender,
                               const QString &timestamp, const QString &seqNo) override;
};

// Their view of the peer store. A name no stored peer answers to finds
// none: messages of peers the account does not know are not filed.
class SessionPeerStore : public PeerStore
{
public:
    Peer *peer(const QString &name) override;
    // Also a full address: its part before "@".
    Peer *peerByName(const QString &name) override;
    Group *group(const QString &id) override;
    QStringList groupIds() override;
};

}  // namespace Xmpp

#pragma once

#include "support/null_message_store.h"
#include "xmpp/store/messagestore.h"

// The messaging layer's view of the message store as the program installs
// it, reduced to what the pinned manager reads: messages are found in the
// real store and cached into it.
class StoredMessageView : public NullMessageStore
{
public:
    Xmpp::Message *message(const QString &uniqueId) override
    {
        return Xmpp::XmppMessageStorage::instance()->message(uniqueId);
    }
    void insertIntoCache(Xmpp::Message *message) override
    {
        Xmpp::XmppMessageStorage::instance()->insert(message->uniqueId(), message);
    }
};

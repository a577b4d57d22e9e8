#pragma once

#include "xmpp/messaging/messagingseams.h"

// The messaging layer's message store that finds and files nothing, for
// doubles that override only what their test reads.
class NullMessageStore : public Xmpp::MessageStore
{
public:
    Xmpp::Message *message(const QString &) override { return nullptr; }
    Xmpp::Message *nearestSequenced(const QString &, bool) override { return nullptr; }
    void recordServerStatus(const QString &, int) override {}
    void insertIntoCache(Xmpp::Message *) override {}
    void insertIntoPeerList(Xmpp::Message *) override {}
    void markAttention(const QString &) override {}
    bool isRecentlyRequested(const QString &) override { return false; }
    Xmpp::Message *createTipsMessage(const QString &, const QString &, int, const QString &, const QString &,
                                     const QString &) override
    {
        return nullptr;
    }
};

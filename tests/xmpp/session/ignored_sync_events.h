#pragma once

#include "xmpp/session/accountsync.h"

// An account sync's receiver that takes no notice: for runs that look only
// at what the sync does to the stores.
class IgnoredSyncEvents : public Xmpp::AccountSyncEvents
{
public:
    void userAdded(Xmpp::User *) override {}
    void channelAdded(const QString &) override {}
    void channelRemoved(const QString &) override {}
    void selfUpdated() override {}
    void customerServiceNamed(const QString &) override {}
    void switchChanged(Switch, bool) override {}
    void securityModeRequired() override {}
};

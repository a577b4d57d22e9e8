#pragma once

#include <QObject>
#include <QStringList>

namespace Xmpp {

class Group;
class Peer;
class User;

// The peer store's announcements, on one object that the session manager
// relays as its own signals. They are sent from the thread that changed the
// store, after its locks are released, so a slot may call the store back.
class PeerStoreSignals : public QObject
{
    Q_OBJECT

public:
    static PeerStoreSignals *instance();

signals:
    void peersLoaded();
    void peersUserUpdated(Xmpp::User *user);
    void peersUserAdded(Xmpp::User *user);
    void peersGroupUpdated(Xmpp::Group *group);
    void peersGroupAdded(Xmpp::Group *group);
    void peersPeerRemoved(Xmpp::Peer *peer);
    void peersGroupMembersRemoved(Xmpp::Group *group, const QStringList &members);
    void peersContactsUpdated();
    void peersGroupsUpdated();
    void peersSubscribedChannelsUpdated();
    void peersChannelsUpdated(const QString &name);
    void peersChannelsAdded(const QString &name);
    void peersSubscribedBotsUpdated();
    void peersBotsUpdated(const QString &name);
    void peersBotsAdded(const QString &name);

private:
    PeerStoreSignals();
};

}  // namespace Xmpp

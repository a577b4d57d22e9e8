#pragma once

#include "xmpp/iq/noticeroutes.h"

#include "kxmpp/kxmppclientextension.h"

#include <QStringList>

class SubscribedMessage;

namespace Xmpp {

class User;
class XmppManager;

// The client extension that takes the server's pushed profile, settings,
// friendship, group and global-parameter notices, applies them and asks the
// account sync for the kind each says changed. It sits last among the
// session's extensions, so the trackers and the message manager see every
// stanza first; what none of its routes matches passes on untouched.
class XmppInfoSyncManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    explicit XmppInfoSyncManager(QObject *parent = nullptr);
    ~XmppInfoSyncManager() override;

    // Not owned; the session sets itself once it is built, which fills the
    // routes and connects the session's peer signals.
    void setSession(XmppManager *session);
    XmppManager *session() const { return m_session; }

    bool handleStanza(const QDomElement &element) override;

    // The routes of the pushes it takes; the channel and bot notices add theirs.
    NoticeRoutes &notices() { return m_notices; }

    // The bare addresses a private-settings push is taken from; empty (the
    // default) means the server's domain and the account's own address.
    void setPrivateSettingsSenders(const QStringList &addresses) { m_privateSettingsSenders = addresses; }

    // Users a friendship notice named, until the friends sync adds them.
    QStringList newFriends() const { return m_newFriends; }

private:
    void addRoutes();
    bool acceptsPrivateSettings(const PushedNotice &notice) const;
    void onFriendshipNotice(const SubscribedMessage &notice);
    void onGroupUpdateNotice(const PushedNotice &pushed);
    void onPeersUserAdded(User *user);

    XmppManager *m_session = nullptr;
    NoticeRoutes m_notices;
    QStringList m_privateSettingsSenders;
    QStringList m_newFriends;
};

}  // namespace Xmpp

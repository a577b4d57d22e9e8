#pragma once

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmpprosteriq.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class KXmppRosterManagerPrivate;

// The roster extension: requests the contact list, applies the server's
// pushes, keeps the last available presence of every online resource of
// each contact in the roster (rooms keep their occupants themselves) and
// sends subscription presences. Presences of senders outside the roster
// are neither kept nor announced. Entries and presences are forgotten on
// every disconnection.
//
// Roster pushes are accepted only from the server itself: an empty "from" or
// exactly the own bare JID (RFC 6121 section 2.1.6); from anyone else,
// another resource of the own account included, they are refused.
class KXmppRosterManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    explicit KXmppRosterManager(KXmppClient *client);
    ~KXmppRosterManager() override;

    // Sent only while the stream is authenticated; the id is remembered
    // either way, so only the answer to the last request counts.
    void requestRoster();
    bool isRosterReceived() const;
    // Sorted.
    QStringList getRosterBareJids() const;
    KXmppRosterIq::Item getRosterEntry(const QString &bareJid) const;
    QStringList getResources(const QString &bareJid) const;
    QMap<QString, KXmppPresence> getAllPresencesForBareJid(const QString &bareJid) const;

    bool handleStanza(const QDomElement &element) override;
    // The same for a roster iq whose items were read apart from the element
    // (the stream reads a roster's items as values); with null they are in
    // the element.
    bool handleStanza(const QDomElement &element, const QList<KXmppRosterIq::Item> *streamedItems);

signals:
    void rosterReceived();
    // The server refused the roster request.
    void rosterFailed(const KXmppStanza::Error &error);
    void presenceChanged(const QString &bareJid, const QString &resource);
    void subscriptionReceived(const QString &bareJid, const QString &reason);
    void itemAdded(const QString &bareJid);
    void itemChanged(const QString &bareJid);
    void itemRemoved(const QString &bareJid);

public slots:
    bool acceptSubscription(const QString &bareJid, const QString &reason = QString());
    bool refuseSubscription(const QString &bareJid, const QString &reason = QString());
    bool addItem(const QString &bareJid, const QString &name = QString(), const QSet<QString> &groups = QSet<QString>());
    bool removeItem(const QString &bareJid);
    bool renameItem(const QString &bareJid, const QString &name);
    bool subscribe(const QString &bareJid, const QString &reason = QString());
    bool unsubscribe(const QString &bareJid, const QString &reason = QString());

private slots:
    void _q_connected();
    void _q_disconnected();
    void _q_presenceReceived(const KXmppPresence &presence);

private:
    bool sendSubscription(KXmppPresence::Type type, const QString &to, const QString &reason);
    bool sendItem(const KXmppRosterIq::Item &item);

    KXmppRosterManagerPrivate *const d;
};

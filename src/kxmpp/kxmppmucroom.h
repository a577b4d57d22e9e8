#pragma once

#include "kxmpp/kxmppdataform.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmppmucitem.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmppstanza.h"

#include <QObject>
#include <QStringList>

class KXmppClient;
class KXmppDiscoveryIq;
class KXmppMucRoomPrivate;

// One XEP-0045 chat room as this client sees it: joining and leaving with
// presences, the occupants and what the own occupant may do, group
// messages, subject, invitations, kicks and bans, the configuration and the
// affiliation lists. Created by KXmppMucManager::addRoom, which routes the
// answers of the admin and owner IQs here.
class KXmppMucRoom : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KXmppMucRoom::Actions allowedActions READ allowedActions NOTIFY allowedActionsChanged)
    Q_PROPERTY(bool isJoined READ isJoined NOTIFY isJoinedChanged)
    Q_PROPERTY(QString jid READ jid CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(QStringList participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)

public:
    enum Action {
        NoAction = 0,
        SubjectAction = 1,
        ConfigurationAction = 2,
        PermissionsAction = 4,
        KickAction = 8,
    };
    Q_DECLARE_FLAGS(Actions, Action)
    Q_FLAG(Actions)

    KXmppMucRoom(KXmppClient *client, const QString &jid, QObject *parent = nullptr);
    ~KXmppMucRoom() override;

    Actions allowedActions() const;
    bool isJoined() const;
    QString jid() const;
    QString name() const;
    QString nickName() const;
    // Not joined: takes the name at once. Joined: asks the room, which
    // confirms the change with presences.
    void setNickName(const QString &nickName);
    QStringList participants() const;
    QString password() const;
    void setPassword(const QString &password);
    QString subject() const;
    // Asks the room; the subject changes when the room sends it back.
    void setSubject(const QString &subject);

    Q_INVOKABLE QString participantFullJid(const QString &jid) const;

signals:
    void allowedActionsChanged(KXmppMucRoom::Actions actions);
    void configurationReceived(const KXmppDataForm &configuration);
    void error(const KXmppStanza::Error &error);
    void joined();
    void kicked(const QString &jid, const QString &reason);
    void isJoinedChanged();
    void left();
    void messageReceived(const KXmppMessage &message);
    void nameChanged(const QString &name);
    void nickNameChanged(const QString &nickName);
    void participantAdded(const QString &jid);
    void participantChanged(const QString &jid);
    void participantRemoved(const QString &jid);
    void participantsChanged();
    void permissionsReceived(const QList<KXmppMucItem> &permissions);
    void subjectChanged(const QString &subject);

public slots:
    bool ban(const QString &jid, const QString &reason);
    bool join();
    bool kick(const QString &jid, const QString &reason);
    bool leave(const QString &message = QString());
    bool requestConfiguration();
    bool requestPermissions();
    bool setConfiguration(const KXmppDataForm &form);
    bool setPermissions(const QList<KXmppMucItem> &permissions);
    bool sendInvitation(const QString &jid, const QString &reason);
    bool sendMessage(const QString &text);

private slots:
    void _q_disconnected();
    void _q_discoveryInfoReceived(const KXmppDiscoveryIq &iq);
    void _q_messageReceived(const KXmppMessage &message);
    void _q_presenceReceived(const KXmppPresence &presence);

private:
    friend class KXmppMucManager;
    // An affiliation-list answer; the first answer for a JID wins.
    void permissionsAnswered(const QString &id, const QList<KXmppMucItem> &items);
    QString ownOccupantJid() const;
    // The owner's acceptance of the default configuration (XEP-0045 10.1.2).
    static KXmppDataForm instantRoomForm();
    void setAllowedActions(Actions actions);
    void removeAllParticipants();
    bool sendAdminItems(KXmppIq::Type type, const QList<KXmppMucItem> &items, QString *id = nullptr);

    KXmppMucRoomPrivate *const d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KXmppMucRoom::Actions)

#pragma once

#include "kxmpp/kxmppmucitem.h"
#include "kxmpp/kxmppstanza.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class KXmppPresencePrivate;

// The "presence" stanza with entity capabilities (XEP-0115), the group-chat
// elements (XEP-0045) and the avatar hash (XEP-0153). Every other child is
// kept in the extension list and written back unchanged.
class KXmppPresence : public KXmppStanza
{
public:
    enum Type {
        Error = 0,
        Available,  // no "type" attribute
        Unavailable,
        Subscribe,
        Subscribed,
        Unsubscribe,
        Unsubscribed,
        Probe,
    };

    enum AvailableStatusType {
        Online = 0,  // no "show" element
        Away,
        XA,
        DND,
        Chat,
        Invisible,
    };

    enum VCardUpdateType {
        VCardUpdateNone = 0,    // no element
        VCardUpdateNoPhoto,     // empty "photo"
        VCardUpdateValidPhoto,  // "photo" with the hash
        VCardUpdateNotReady,    // no "photo" child
    };

    KXmppPresence();
    KXmppPresence(const KXmppPresence &other);
    KXmppPresence &operator=(const KXmppPresence &other);
    ~KXmppPresence() override;

    AvailableStatusType availableStatusType() const;
    void setAvailableStatusType(AvailableStatusType type);
    int priority() const;
    void setPriority(int priority);
    QString statusText() const;
    void setStatusText(const QString &text);
    Type type() const;
    void setType(Type type);
    QByteArray photoHash() const;
    void setPhotoHash(const QByteArray &hash);
    VCardUpdateType vCardUpdateType() const;
    void setVCardUpdateType(VCardUpdateType type);
    QString capabilityHash() const;
    void setCapabilityHash(const QString &hash);
    QString capabilityNode() const;
    void setCapabilityNode(const QString &node);
    QByteArray capabilityVer() const;
    void setCapabilityVer(const QByteArray &ver);
    QStringList capabilityExt() const;
    void setCapabilityExt(const QStringList &ext);
    KXmppMucItem mucItem() const;
    void setMucItem(const KXmppMucItem &item);
    QString mucPassword() const;
    void setMucPassword(const QString &password);
    QList<int> mucStatusCodes() const;
    void setMucStatusCodes(const QList<int> &codes);
    bool isMucSupported() const;
    // The presence carries the room's occupant payload (a muc#user "x"): it
    // comes from a room, not from a contact's resource.
    bool isMucUserPresence() const;
    void setMucSupported(bool supported);

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QSharedDataPointer<KXmppPresencePrivate> d;
};

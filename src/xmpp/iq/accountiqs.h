#pragma once

#include "xmpp/iq/xmppiq.h"

#include <QString>

namespace Xmpp {

// The password change of in-band registration: the signed-in user's name and
// the new password, to the account's own server. The password is a secret:
// the traffic log masks this namespace's payloads.
class ChangePasswordIQ : public XmppIq
{
public:
    ChangePasswordIQ(const QString &userName, const QString &newPassword);

    QString userName() const { return m_userName; }
    QString newPassword() const { return m_newPassword; }

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_userName;
    QString m_newPassword;
};

// The alias the user gives a contact, kept in the user's private settings
// on the server; the request is the JSON object {"name", "alias"}.
class SetFriendAlias : public XmppIq
{
public:
    SetFriendAlias(const QString &userName, const QString &alias);

    QString userName() const { return m_userName; }
    QString alias() const { return m_alias; }

    static QString element();
    static QString path();

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_userName;
    QString m_alias;
};

}  // namespace Xmpp

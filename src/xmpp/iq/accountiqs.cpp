#include "xmpp/iq/accountiqs.h"

#include "xmpp/model/addressing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace Xmpp {

ChangePasswordIQ::ChangePasswordIQ(const QString &userName, const QString &newPassword)
    : XmppIq(Set), m_userName(userName), m_newPassword(newPassword)
{
}

void ChangePasswordIQ::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeDefaultNamespace(QStringLiteral("jabber:iq:register"));
    writer->writeTextElement(QStringLiteral("username"), m_userName);
    writer->writeTextElement(QStringLiteral("password"), m_newPassword);
    writer->writeEndElement();
}

SetFriendAlias::SetFriendAlias(const QString &userName, const QString &alias)
    : XmppIq(Set), m_userName(userName), m_alias(alias)
{
}

QString SetFriendAlias::element()
{
    static const QString name = QStringLiteral("userexproperties");
    return name;
}

QString SetFriendAlias::path()
{
    static const QString name = QStringLiteral("/protocol/xmpp/iq/userexpropertiesset");
    return name;
}

void SetFriendAlias::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    const QJsonObject request{{QStringLiteral("name"), m_userName}, {QStringLiteral("alias"), m_alias}};
    writer->writeStartElement(element());
    writer->writeDefaultNamespace(customNamespace(path()));
    writer->writeTextElement(QStringLiteral("req"),
                             QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    writer->writeEndElement();
}

}  // namespace Xmpp

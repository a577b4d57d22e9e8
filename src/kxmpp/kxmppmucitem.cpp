/*
 * Converts one room item between its XML element and plain fields. Affiliation and role pass
 * through text tables indexed by the enums, so the order of the entries must match the header.
 */
#include "kxmpp/kxmppmucitem.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

// Index 0 is the unspecified value and has no text.
const char *const affiliationTexts[] = {"", "outcast", "none", "member", "admin", "owner"};
// "none" at index 1 is a real role, distinct from the unspecified value at 0, which stands for a
// missing attribute.
const char *const roleTexts[] = {"", "none", "visitor", "participant", "moderator"};

} // namespace

using KXmppXmlWriting::indexOfText;
using KXmppXmlWriting::textAt;
using KXmppXmlWriting::warnInvalidText;
using KXmppXmlWriting::writeOptionalAttribute;

KXmppMucItem::Affiliation KXmppMucItem::affiliationFromString(const QString &text)
{
    // A failed search gives a negative index, which qMax lifts to 0, the unspecified value.
    // "member" gives 3, MemberAffiliation, while "Member" is not found and gives 0.
    return Affiliation(qMax(0, indexOfText(affiliationTexts, text)));
}

QString KXmppMucItem::affiliationToString(Affiliation affiliation)
{
    return textAt(affiliationTexts, affiliation);
}

KXmppMucItem::Role KXmppMucItem::roleFromString(const QString &text)
{
    return Role(qMax(0, indexOfText(roleTexts, text)));
}

QString KXmppMucItem::roleToString(Role role)
{
    return textAt(roleTexts, role);
}

bool KXmppMucItem::isNull() const
{
    return m_actor.isEmpty() && m_jid.isEmpty() && m_nick.isEmpty() && m_reason.isEmpty()
           && m_affiliation == UnspecifiedAffiliation && m_role == UnspecifiedRole;
}

// Sets every field, so nothing of an earlier item remains.
void KXmppMucItem::parse(const QDomElement &item)
{
    // The tables hold lower-case texts and the search is exact, so the case is folded first.
    const QString affiliationText = item.attribute(QStringLiteral("affiliation")).toLower();
    m_affiliation = affiliationFromString(affiliationText);
    // Unspecified can mean missing or unknown; only text that was present but not recognized is
    // reported.
    if (m_affiliation == UnspecifiedAffiliation && !affiliationText.isEmpty())
        warnInvalidText("group-chat affiliation", affiliationText);
    m_jid = item.attribute(QStringLiteral("jid"));
    m_nick = item.attribute(QStringLiteral("nick"));
    const QString roleText = item.attribute(QStringLiteral("role")).toLower();
    m_role = roleFromString(roleText);
    if (m_role == UnspecifiedRole && !roleText.isEmpty())
        warnInvalidText("group-chat role", roleText);
    // A missing child gives a null element, whose attribute and text are empty, so no presence
    // check is needed.
    m_actor = item.firstChildElement(QStringLiteral("actor")).attribute(QStringLiteral("jid"));
    m_reason = item.firstChildElement(QStringLiteral("reason")).text();
}

void KXmppMucItem::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("item"));
    writeOptionalAttribute(writer, QStringLiteral("affiliation"), affiliationToString(m_affiliation));
    writeOptionalAttribute(writer, QStringLiteral("jid"), m_jid);
    writeOptionalAttribute(writer, QStringLiteral("nick"), m_nick);
    writeOptionalAttribute(writer, QStringLiteral("role"), roleToString(m_role));
    // The actor is a child element with a "jid" attribute, the same shape that parse reads.
    if (!m_actor.isEmpty()) {
        writer->writeStartElement(QStringLiteral("actor"));
        writer->writeAttribute(QStringLiteral("jid"), m_actor);
        writer->writeEndElement();
    }
    if (!m_reason.isEmpty())
        writer->writeTextElement(QStringLiteral("reason"), m_reason);
    writer->writeEndElement();
}

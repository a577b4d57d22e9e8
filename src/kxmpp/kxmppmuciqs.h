/*
 * Two IQ types that add a payload to the common IQ handling: they override the hooks for the child
 * content and leave the rest to the base class. Check an element with the matching static test
 * before parsing it.
 */
#pragma once

#include "kxmpp/kxmppdataform.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmppmucitem.h"

#include <QList>

// The XEP-0045 administration IQ ("muc#admin"): a list of occupant items.
class KXmppMucAdminIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

    // Looks only at the query's namespace; the caller checks the tag and the IQ type.
    static bool isMucAdminIq(const QDomElement &element);

    QList<KXmppMucItem> items() const { return m_items; }
    // Replaces the whole list, whereas parsing adds to it.
    void setItems(const QList<KXmppMucItem> &items) { m_items = items; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QList<KXmppMucItem> m_items;
};

// The XEP-0045 owner IQ ("muc#owner"): the room configuration form.
class KXmppMucOwnerIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

    static bool isMucOwnerIq(const QDomElement &element);

    KXmppDataForm form() const { return m_form; }
    void setForm(const KXmppDataForm &form) { m_form = form; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    KXmppDataForm m_form;
};

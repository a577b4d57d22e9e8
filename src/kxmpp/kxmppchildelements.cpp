/*
 * Records the direct child elements with their tag names in document order, so a look-up returns
 * the earliest match without walking the DOM.
 */
#include "kxmpp/kxmppchildelements.h"

KXmppChildElements::KXmppChildElements(const QDomElement &parent)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        m_children.append({child.tagName(), child});
}

QDomElement KXmppChildElements::first(QLatin1String tag) const
{
    for (const Child &child : m_children) {
        if (child.tag == tag)
            return child.element;
    }
    return QDomElement();
}

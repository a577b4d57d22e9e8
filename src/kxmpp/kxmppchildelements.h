#pragma once

#include <QDomElement>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

// The child elements of one element with their tag names, taken in one walk.
// Readers ask for the first child of many tags; each DOM look-up by name
// walks the children again and copies every child's name to compare it.
class KXmppChildElements
{
public:
    struct Child
    {
        QString tag;
        QDomElement element;
    };

    explicit KXmppChildElements(const QDomElement &parent);

    // The first child of the tag, whatever its namespace; null without one.
    QDomElement first(QLatin1String tag) const;

    const Child *begin() const { return m_children.cbegin(); }
    const Child *end() const { return m_children.cend(); }

private:
    // Stanzas rarely carry more children than this; more go to the heap.
    QVarLengthArray<Child, 16> m_children;
};

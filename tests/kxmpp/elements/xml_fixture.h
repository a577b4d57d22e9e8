#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

// Reads and writes stanzas the way the stream does: a namespace-aware DOM
// of the received text, and a QXmlStreamWriter for the sent text.
class XmlFixture
{
public:
    // Parses xml and returns its root element; the document stays alive with
    // the fixture. A parse failure gives a null element.
    QDomElement parse(const QString &xml)
    {
        m_document = QDomDocument();
        if (!m_document.setContent(xml, true))
            return QDomElement();
        return m_document.documentElement();
    }

    // The text a writer produces for anything with toXml(QXmlStreamWriter *).
    template <typename Writable>
    static QString write(const Writable &writable)
    {
        QString out;
        QXmlStreamWriter writer(&out);
        writable.toXml(&writer);
        return out;
    }

    // Writes a stanza, reads it back into a fresh object and writes that
    // again: a stable round trip gives the same text twice.
    template <typename Stanza>
    QString rewrite(const Stanza &stanza, Stanza *reread)
    {
        const QString first = write(stanza);
        reread->parse(parse(first));
        return write(*reread);
    }

private:
    QDomDocument m_document;
};

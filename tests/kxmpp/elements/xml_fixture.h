#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>

#include <gtest/gtest.h>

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

// One row of a round-trip table: the incoming text, what reading it must
// give, and the text it is written back as.
template <typename Stanza>
struct RoundTripCase {
    const char *name;
    QString incoming;
    QString written;
    std::function<void(const Stanza &)> check;
};

// Reads the row's text, checks it, writes it, and reads and writes that
// again: both writes must be the row's text.
template <typename Stanza>
void expectRoundTrip(const RoundTripCase<Stanza> &c)
{
    XmlFixture xml;
    const QDomElement element = xml.parse(c.incoming);
    ASSERT_FALSE(element.isNull()) << c.name;
    Stanza stanza;
    stanza.parse(element);
    if (c.check)
        c.check(stanza);
    const QString written = XmlFixture::write(stanza);
    EXPECT_EQ(written, c.written) << c.name;
    Stanza reread;
    EXPECT_EQ(xml.rewrite(stanza, &reread), written) << c.name;
}

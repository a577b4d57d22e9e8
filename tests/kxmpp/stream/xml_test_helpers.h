#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QTextStream>
#include <QXmlStreamWriter>

// Small helpers the stream-layer tests share: read a literal into a DOM
// element as the stream would, and write a value's or an element's XML into
// a string.
namespace XmlTest {

inline QDomElement parse(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml, true);
    return document.documentElement();
}

template <typename T>
QString write(const T &value)
{
    QString text;
    QXmlStreamWriter writer(&text);
    value.toXml(&writer);
    return text;
}

// The element as the DOM writes it back, without indentation.
inline QString written(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, -1);
    stream.flush();
    return text;
}

}  // namespace XmlTest

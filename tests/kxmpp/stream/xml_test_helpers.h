#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

// Small helpers the stream-layer tests share: read a literal into a DOM
// element as the stream would, and write a value's XML into a string.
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

}  // namespace XmlTest

#pragma once

#include <QString>
#include <QtGlobal>
#include <QXmlStreamWriter>

// Small writing and table helpers shared by the stanza classes.
namespace KXmppXmlWriting {

inline void writeOptionalAttribute(QXmlStreamWriter *writer, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        writer->writeAttribute(name, value);
}

inline void writeOptionalTextElement(QXmlStreamWriter *writer, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        writer->writeTextElement(name, text);
}

// An empty element that carries only its namespace.
inline void writeEmptyNamespaced(QXmlStreamWriter *writer, const QString &name, const char *ns)
{
    writer->writeStartElement(name);
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns));
    writer->writeEndElement();
}

// Position of text in a table of wire texts, or -1.
template <size_t N>
int indexOfText(const char *const (&table)[N], const QString &text)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(table[i]))
            return int(i);
    }
    return -1;
}

// The wire text at index, or an empty text outside the table.
template <size_t N>
QString textAt(const char *const (&table)[N], int index)
{
    if (index < 0 || index >= int(N))
        return QString();
    return QString::fromLatin1(table[index]);
}

// Reports a text read from the peer that is outside its table, as a Qt
// warning in the default category; the reader then goes on as the table's
// rules say. Only the start of the text is shown, with anything that is not
// printable replaced, so the peer cannot flood or forge log lines.
inline void warnInvalidText(const char *what, const QString &text)
{
    QString shown = text.left(64);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    qWarning("Invalid %s \"%s\" ignored", what, qUtf8Printable(shown));
}

} // namespace KXmppXmlWriting

#pragma once

#include "kxmpp/kxmppdombuilder.h"
#include "kxmpp/kxmppxmltokenizer.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>

// Reads one element from its UTF-8 text (a stored or handed-on stanza) into
// a document of its own, built as the stream builds its stanzas. Refused as
// the stream refuses them: text that is not well-formed, a document type
// declaration, a processing instruction or an entity other than the
// predefined ones, and past the stream's caps on nesting, attributes and
// elements per stanza. White space alone between tags is left out, as the
// DOM's own reader leaves it out.
//
// One reader serves many texts in turn, sharing their names.
class KXmppElementReader
{
public:
    KXmppElementReader();

    // The element; null when the text is refused, errorString() saying why.
    QDomElement read(const QByteArray &utf8);
    QString errorString() const { return m_errorString; }

private:
    QDomElement refuse(const QString &reason);

    KXmppXmlTokenizer m_tokenizer;
    KXmppDomBuilder m_builder;
    QString m_errorString;
};

#pragma once

#include "kxmpp/kxmppxmltokenizer.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomText>
#include <QString>

#include <array>
#include <string>
#include <string_view>

// Makes DOM nodes from what the tokenizer reads, the same way for the
// stream and for an element read on its own, so that a stanza's readers
// find the same names, namespaces, attributes and text whichever way it came.
class KXmppDomBuilder
{
public:
    KXmppDomBuilder();

    // The nodes made from now on belong to a new document; the shared names
    // are kept unless forgetNames.
    void startDocument(bool forgetNames);
    QDomDocument &document() { return m_document; }

    // The element of the start tag, for a place under parent (null for an
    // element read on its own).
    QDomElement createElement(const KXmppXmlTokenizer::Tag &tag, const QDomElement &parent);
    QDomText createText(std::string_view text);

private:
    // The UTF-8 text as a string shared with the earlier elements of the
    // same name or namespace, so that a roster's thousands of items do not
    // each allocate their own copies of "item", "group" and "jid". An empty
    // text is the null string: the namespace of an attribute without a
    // prefix.
    QString sharedName(std::string_view text);

    QDomDocument m_document;
    // Few distinct names occur in a stream; a peer inventing new ones only
    // fills the table up to maxNames. Twice as many slots as names keep a
    // look-up at about one compare.
    static constexpr int maxNames = 64;
    struct SharedName
    {
        std::string utf8;
        QString text;
    };
    std::array<SharedName, 2 * maxNames> m_names;
    int m_nameCount = 0;
};

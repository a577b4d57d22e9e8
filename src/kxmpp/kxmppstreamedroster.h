#pragma once

#include "kxmpp/kxmpprosteriq.h"
#include "kxmpp/kxmppxmltokenizer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <string_view>

// Reads the items of a roster query straight from the stream's tags into
// values, as KXmppRosterIq reads them from elements: items from the first
// child named "item" on, whatever the later ones are called, each with its
// "jid", "name", "subscription" and "ask" and the text of its "group"
// children. A roster may hold a hundred thousand items; building each as
// elements first would cost several times what reading them does.
class KXmppStreamedRoster
{
public:
    using Items = QList<KXmppRosterIq::Item>;

    // The roster's query element opened.
    void start();
    // Events inside the query; depth 1 is a child of the query.
    void startElement(int depth, const KXmppXmlTokenizer::Tag &tag);
    void characters(std::string_view text);
    void endElement(int depth);
    // The items read since start(); the reader is empty afterwards.
    QSharedPointer<const Items> take();

private:
    const QSet<QString> &groupsOfItem();

    QSharedPointer<Items> m_items;
    // The texts of the item's groups so far, each ended by a NUL, which XML
    // text cannot hold. Thousands of contacts share a handful of groups:
    // items with the same groups share one set, found by this text.
    QString m_groupTexts;
    QHash<QString, QSet<QString>> m_groupSets;
    bool m_itemsBegun = false;
    bool m_inItem = false;
    bool m_inGroup = false;
};

/*
 * Puts up the store, the styles and the text options before a test, and takes the histories down
 * ahead of the store, so items go while the message store is still up. The helper that makes a
 * message only files it in the store; a test that wants an item adds it to a history itself and
 * can read the result back as one string.
 */
#include "history_fixture.h"

#include "app/media_setup.h"
#include "app/message_item_registry.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "resources/art_resources.h"
#include "style_test_support.h"

#include <QCoreApplication>

void HistoryTest::SetUp() {
    MessageStoreTest::SetUp();
    startStylesAt(k100);
    initHistoryTextOptions();
    // The pictures and corners the items paint with, once per program.
    static const bool media = (initArtResources(), initEmojiSheetResources(), App::initMedia(), true);
    (void)media;
}

void HistoryTest::TearDown() {
    Histories::clear();
    // Frees what was handed to deleteLater() without waiting for an event loop; the null receiver
    // covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MessageStoreTest::TearDown();
}

Xmpp::Message* HistoryTest::stored(const QString& id, const QString& with, const QDateTime& when,
                                   Xmpp::Message::MessageDir dir, const QString& src) {
    // A sent message ignores src and comes from u1001, the signed-in account.
    Xmpp::Message* message = make(id, with, dir == Xmpp::Message::Send ? QStringLiteral("u1001") : src,
                                  when.toMSecsSinceEpoch(), 0, dir);
    messages()->addMessage(with, message);
    return message;
}

QString HistoryTest::layout(const History* history) {
    QStringList blocks;
    for (const HistoryItemBlock* block : history->blocks) {
        QStringList items;
        for (const HistoryItem* item : block->items) {
            switch (item->itemType()) {
            case App::MessageItem::DateSeparator:
                items << QStringLiteral("day:") + item->date().date().toString(Qt::ISODate);
                break;
            case App::MessageItem::UnreadBar:
                items << QStringLiteral("bar");
                break;
            default:
                items << item->id();
                break;
            }
        }
        // A block with the separator of 4 March 2026 and messages a and b gives "day:2026-03-04 a
        // b".
        blocks << items.join(QLatin1Char(' '));
    }
    return blocks.join(QStringLiteral(" | "));
}

QDateTime HistoryTest::at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

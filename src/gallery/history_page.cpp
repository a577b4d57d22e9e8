/*
 * Fills a made-up message store with samples, turns them into history items and paints the chats
 * offscreen into two pictures, one of bubbles and one of service lines. GalleryScene has to be set
 * up first and stays alive to the end of the function. A message is stored before it is added to
 * its history, and a history is painted only after its items are in.
 */
#include "history_page.h"

#include "history_scene.h"

#include "history/history.h"
#include "history/history_item.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

// Returns 0 only if both pictures were saved, and 1 if one failed or the scene was not ready.
int writeHistoryPages(const QString& folder, int scalePercent) {
    GalleryScene scene;
    if (!scene.ready()) {
        return 1;
    }

    const qint64 day = 24 * 3600 * 1000;
    // Half past nine local time, two days ago, so that the samples below can fall on different
    // dates.
    const qint64 start = QDateTime(QDate::currentDate().addDays(-2), QTime(9, 30)).toMSecsSinceEpoch();
    using M = Xmpp::Message;
    // The samples are stored in this order, so a quoted one has to stand before the one quoting
    // it, as s2 before s7 and g2 before g6.
    const Sample samples[] = {
        {"s1", "u1002", "u1002", "Morning! Are the release notes at https://news.tarno.test/welcome final?"},
        {"s2", "u1002", "u1001", "Almost: one more pass this afternoon.", M::Text, M::Success, M::peerRead},
        {"s3", "u1002", "u1001", "Sent, not yet received", M::Text, M::Success, M::Sent},
        {"s4", "u1002", "u1001", "Received, not read", M::Text, M::Success, M::peerReceived},
        {"s5", "u1002", "u1001", "This one is still on its way", M::Text, M::Inprogress, M::Sent},
        {"s6", "u1002", "u1001", "This one failed", M::Text, M::Error, M::Sent},
        {"s7", "u1002", "u1002", "Sure, I quote you", M::Text, M::Success, M::Read, false, true, true, "s2"},
        {"s8", "u1002", "u1002", "a secret", M::Text, M::Success, M::Read, true},
        {"s9", "u1002", "u1001", "my secret", M::Text, M::Success, M::peerRead, true},
        {"s10", "u1002", "u1002", "", M::Image},
        {"g1", "u1001_1", "u1002", "Group hello with a long enough line to wrap across two lines of the bubble"},
        {"g2", "u1001_1", "u1003", "中文消息和 English 混排 🎉"},
        {"g3", "u1001_1", "u1001", "Read by some of you", M::Text, M::Success, M::groupSomeoneRead, false, false,
         false, nullptr, 2},
        {"g4", "u1001_1", "u1001", "Read by all", M::Text, M::Success, M::groupAllRead, false, false, false, nullptr,
         12345},
        {"g5", "u1001_1", "u1003", "", M::Text, M::Success, M::Read, true},
        {"g6", "u1001_1", "u1002", "Replying in the group", M::Text, M::Success, M::Read, false, false, false, "g2"},
    };
    qint64 ms = start;
    for (const Sample& s : samples) {
        Xmpp::Message* message = storeSample(s, ms);
        // Seven minutes between samples: s1 is at 9:30, s2 at 9:37, and g6, the sixteenth, at
        // 11:15.
        ms += 7 * 60 * 1000;
        HistoryItem* item = Histories::addNewMessage(message, MessageAddMode::Appended);
        // A negative readCount leaves the item's own count alone; g3 and g4 give one.
        if (item && s.readCount >= 0) {
            item->setReadCount(s.readCount);
        }
    }
    const int width = galleryRowWidth();
    // The service lines: day separators, a tips line and the unread bar.
    History* service = Histories::findOrInsert(QStringLiteral("u1003"), 0);
    // This only stores the line. It joins the history after the loop, looked up by its id t1, and
    // its time is later than that of the three messages.
    Xmpp::XmppMessageStorage::instance()->createTipsMessage(QStringLiteral("u1003"), 20, QStringLiteral("t1"), QStringLiteral("u1003"),
                                  QString(), galleryAccount(), QString(), false, QString(), QString::number(start + 3 * day), QString());
    for (int i = 0; i < 3; ++i) {
        const Sample s{"", "u1003", "u1003", "A message on another day"};
        Sample numbered = s;
        const QByteArray id = "d" + QByteArray::number(i);
        // The sample holds a bare pointer into id, so the byte array has to live until
        // storeSample() has returned. The ids are d0, d1 and d2, a day apart.
        numbered.id = id.constData();
        Histories::addNewMessage(storeSample(numbered, start + i * day + 60000), MessageAddMode::Appended);
    }
    if (Xmpp::Message* tips = Xmpp::XmppMessageStorage::instance()->message(QStringLiteral("t1"))) {
        Histories::addNewMessage(tips, MessageAddMode::Appended);
    }
    Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1003"))->setUnreadCount(2);
    // The count is set on the peer and on the history before the next two calls, which take no
    // number themselves.
    service->setUnreadCount(2, false);
    service->computeShowFrom();
    service->addUnreadBar();

    const QString suffix = QStringLiteral("-%1.png").arg(scalePercent);
    bool ok = savePicture(paintHistory(service, width), folder + QStringLiteral("/service") + suffix);
    QImage single = paintHistory(Histories::find(QStringLiteral("u1002")), width);
    QImage group = paintHistory(Histories::find(QStringLiteral("u1001_1")), width);
    // One picture for both chats, the single one above the group: heights of 900 and 700 give
    // 1600.
    QImage bubbles(width, single.height() + group.height(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&bubbles);
        p.drawImage(0, 0, single);
        p.drawImage(0, single.height(), group);
    }
    // savePicture() stands before "&& ok", so the second picture is written even if the first one
    // failed.
    ok = savePicture(bubbles, folder + QStringLiteral("/bubbles") + suffix) && ok;
    return ok ? 0 : 1;
}

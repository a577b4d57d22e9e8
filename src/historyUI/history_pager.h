#pragma once

#include "core/owner_life.h"
#include "storage/taskqueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>

class History;

namespace Xmpp {
class Peer;
}  // namespace Xmpp

// Fills the open chat's History a page at a time: pages come from the
// message store through the load task on the pager's own queue, and once
// the stored chain ends (its start or a gap the server has not answered)
// the next older page is asked of the server; when the server's page has
// been filed the store is read again. One page is loaded at a time; a page
// that comes back for a history no longer shown is dropped. GUI thread.
class HistoryPager : public QObject, public OwnerLife {
    Q_OBJECT

public:
    // Messages per page read from the store; History takes fewer than 25 as
    // the end, so a page is always larger.
    static constexpr int kStorePage = 50;
    // Messages per page asked of the server.
    static constexpr int kServerPage = 20;

    enum class Page { Newest, Around, Older, Newer };

    explicit HistoryPager(QObject* parent = nullptr);
    ~HistoryPager() override;

    // Drops any page in flight; null pages nothing.
    void setHistory(History* history);
    History* history() const { return history_; }

    // The newest page of an emptied history.
    void loadNewest();
    // The page of an emptied history around the message: half of it newer.
    void loadAround(const QString& messageId);
    void loadOlder();
    void loadNewer();
    bool loading() const { return task_ != nullptr; }
    // An older page was asked of the server and not yet filed.
    bool waitingForServer() const { return serverAskedBelow_ > 0 && serverPending_; }

signals:
    // A page was placed; heightDelta is how much the history grew above the
    // items it held before (older and first pages), 0 below.
    void pageAdded(HistoryPager::Page page, int heightDelta);
    // The server filed an older page of the open chat; the store holds more.
    void serverPageFiled();

private:
    void start(Page page, const QString& startId, int offset);
    void onPage(const QString& peerName, const QVector<QString>& ids);
    void place(Page page, QVector<QString> ids);
    void askServer();
    void onHistoryPulled(Xmpp::Peer* peer);

    TaskQueue queue_;
    History* history_ = nullptr;
    TaskId task_ = nullptr;
    Page taskPage_ = Page::Newest;
    QString taskHistory_;
    // The number the last server page was asked below, so that a page
    // whose answer failed is not asked for again at once: the oldest shown
    // one's, or lower where the server answered for the numbers under it,
    // so an answer that filed nothing moves it on.
    int serverAskedBelow_ = 0;
    bool serverPending_ = false;
    QElapsedTimer serverAskedAt_;
};

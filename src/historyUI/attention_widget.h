#pragma once

#include "storage/task.h"
#include "xmpp/store/messageloading.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

class HistoryDelegate;
class HistoryItemBase;
class HistoryModel;
class HistoryTreeView;
class QLabel;
class TaskQueue;

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The attention messages of one group, by calendar day, oldest at the top,
// over that group's chat view. Older ones page in from the local store
// and, once the local chain ends, from the server (which stores them
// locally first); live changes follow the session's signals; what the user
// saw is confirmed to the server in batches of one second. Only in
// security mode: otherwise the panel shows the empty picture and loads
// nothing. The chat view places, opens and closes it; it hides and deletes
// itself after hideAnimated, so holders keep it as a guarded pointer. GUI
// thread; the local pages are read on the panel's own task queue.
class AttentionWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int topPos READ topPos WRITE setTopPos)

public:
    static constexpr int kPageSize = 30;
    static constexpr int kReadBatchMs = 1000;

    explicit AttentionWidget(QWidget* parent = nullptr);
    ~AttentionWidget() override;

    // Another group empties the list and loads its first page.
    void setGroup(const QString& group);
    const QString& group() const { return group_; }
    void resetList();
    void reload();
    // Slides down into place (only while hidden), or up out of view and
    // then goes.
    void showAnimated();
    void hideAnimated();
    // Messages of the chat went from the store without a word from the
    // session (deleted or recalled on this device, the chat cleared): their
    // rows go too, as the oldest of them would anchor no page.
    void dropRemovedMessages(const QString& peer);
    // The node shown for the message recomputes its status and repaints.
    void refreshMessageStatus(const QString& peer, const QString& messageId);

    int topPos() const { return y(); }
    void setTopPos(int top) { move(x(), top); }

    HistoryModel* model() const { return model_; }
    HistoryTreeView* view() const { return view_; }
    HistoryDelegate* delegate() const { return delegate_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    bool loadStarted() const { return loadStarted_; }
    TaskId firstPageTask() const { return firstPageTask_; }
    TaskId olderPageTask() const { return olderPageTask_; }
    const QString& serverRequest() const { return serverRequest_; }
    bool allLocalLoaded() const { return allLocalLoaded_; }
    bool allServerLoaded() const { return allServerLoaded_; }

public slots:
    void onScrolled();
    void onRangeChanged(int minimum, int maximum);
    void onAttentionLoaded(TaskId requestID, const QStringList& loaded);
    void onGetGroupAttentionMsgsFailed(const QString& id);
    void onGetGroupAttentionMsgsReceived(const QString& id, const QString& peer, const QStringList& uids,
                                         bool attentionMsgsAllDownloaded);
    void onTreeViewWidthChanged(int width);
    void onItemHeightChanged(const QModelIndex& index);
    void onUpdateItemBase(HistoryItemBase* item);
    void onItemRead(const QString& key);
    void onMsgAttentionChanged(const QString& groupname, const QString& uuid);
    void newMessageReceived(Xmpp::Message* msg);
    void msgBurntReceiptReceived(const QString& peer, const QStringList& uids);
    void msgGroupAllBurntReceiptReceived(const QString& peer, const QString& uid);
    void onDeleteLocalMsgReceived(const QString& peer, const QStringList& uids);
    void onDeleteSessionReceived(const QString& peer);
    void msgRemoteDestroyReceived(const QString& peer, const QStringList& uids);
    void peerRemoteDestroyReceived(const QString& peer, const QString& user, qulonglong timestamp);
    void msgRecvReceiptReceived(const QString& peer, const QString& uid);
    void msgReadReceiptReceived(const QString& peer, const QString& uid);
    void msgGroupSomeReadReceiptReceived(const QString& peer, const QString& uid);
    void msgGroupAllReadReceiptReceived(const QString& peer, const QString& uid);
    void msgGroupSomeBurntReceiptReceived(const QString& peer, const QString& uid);
    void updateMsgAudioPlayStatus(const QString& peername, const QString& msgID);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // The scroll bar's value and maximum before a change of the list.
    struct BottomDistance {
        int value = 0;
        int maximum = 0;
    };
    BottomDistance rememberBottom() const;
    // At the bottom stays at the bottom; otherwise the same distance from it.
    void restoreBottom(const BottomDistance& before);
    // A live one above the oldest shown while the local chain is not read
    // through: the next older page brings it, and shown now it would be
    // the page's anchor and the part of the chain between would be skipped.
    bool olderThanShownWhileLocalPagesRemain(const Xmpp::Message* message) const;
    // The message's node added unless one is shown; whether it was.
    bool addMessageNode(Xmpp::Message* message);
    // The rows laid out now, so the scroll bar's range is current.
    void layoutRows();
    void showEmpty();
    void centreEmptyLabel();
    void loadMore();
    void sendConfirmations();
    // Keeps short content at the bottom of the view through the top spacer.
    void updateTopSkip(int minimum, int maximum, int step);
    void updateTopSkipFromBar();

    bool loadStarted_ = false;
    QString group_;
    HistoryTreeView* view_;
    HistoryModel* model_;
    HistoryDelegate* delegate_;
    TaskQueue* queue_;
    TaskId firstPageTask_ = nullptr;
    TaskId olderPageTask_ = nullptr;
    QString serverRequest_;
    // The number the last server page was asked from.
    quint64 lastServerSeqNo_ = 0;
    Xmpp::AttentionMessageLoader* loader_;
    QLabel* emptyLabel_;
    bool allLocalLoaded_ = false;
    bool allServerLoaded_ = false;
    QStringList readKeys_;
    int readTimer_ = 0;
    bool hiding_ = false;
    int clearWatch_ = 0;
};

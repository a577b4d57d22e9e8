#pragma once

#include "gui/kwidget.h"
#include "storage/taskqueue.h"
#include "xmpp/store/resulthandlers.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <deque>
#include <memory>

class History;
class HistoryItem;
class ScrollArea;

// The message list of the side panel: one chat's messages of a topic, or
// one group member's messages, oldest at the top with a day separator above
// the first message of each day, as the chat view shows them. Pages of 50
// ids come newest first from the message store on the list's own queue; the
// items are the chat's own (looked up by id at each use, so an item the
// chat destroys is never touched), laid out for the list's width only while
// the list measures or paints them. Separators belong to the list.
//
// Every binding and every clear cancels and forgets the pages in flight, and
// a page of another chat than the bound one is dropped. GUI thread.
class SideHistoryInner : public KWidget, public Xmpp::XmppCallBack {
    Q_OBJECT

public:
    static constexpr int kPageSize = 50;
    enum class Mode { Empty = 0, Member = 1, Topic = 3 };

    SideHistoryInner(QWidget* parent, ScrollArea* scroll);
    ~SideHistoryInner() override;

    // Binds the list to the group and one member; pages come from loadMore.
    void showGroupMessage(const QString& groupName, const QString& memberName);
    // Binds the list to the chat's topic (with its "#") and loads the first
    // page.
    void showTopic(const QString& peerName, const QString& topic);
    // The next older page, unless one is on its way or none is left.
    void loadMore();
    void removeMessage(const QString& messageId);
    // Writes the topic's messages into the file; a second one while the
    // first runs only logs "export topic busy:%1".
    void exportTopic(const QString& path);
    void resizeToWidth(int width);
    // The scroll area's height, below which the list is never drawn shorter.
    void setVisibleHeight(int height);
    int visibleHeight() const { return visibleHeight_; }
    void clear();

    QString peerName() const { return peerName_; }
    QString memberName() const { return memberName_; }
    QString topic() const { return topic_; }
    Mode mode() const { return mode_; }
    bool exporting() const { return exportTask_ != nullptr; }
    bool loading() const { return firstPageTask_ || morePagesTask_; }
    bool hasMore() const { return hasMore_; }
    int contentHeight() const { return contentHeight_; }
    // The rows top to bottom: message ids, and "day:yyyy-MM-dd" for the
    // separators.
    QStringList rows() const;
    // Where the empty list's picture is drawn.
    QRect emptyPictureRect() const;

signals:
    void msgLoaded();
    void startExportTopic();
    void finishExportTopic();
    void heightChangeOffset(int offset);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Row {
        QString id;
        QDate day;
        // Set for a day separator, which the list owns.
        std::unique_ptr<HistoryItem> separator;
        int y = 0;
        int height = 0;
    };

    // The topic without its "#", as the store compares it.
    QString storedTopic() const;
    void startPage(TaskId* slot);
    void onPage(TaskId task, const QString& peerName, const QVector<QString>& ids);
    void addPage(const QVector<QString>& ids);
    void onExported(TaskId task);
    void forgetPages();
    void pushSeparator(History* history, const QDate& day);
    HistoryItem* itemOf(const Row& row) const;

    int width_ = 0;
    int visibleHeight_ = 0;
    int contentHeight_ = 0;
    int topMargin_;
    QString peerName_;
    QString memberName_;
    QString topic_;
    ScrollArea* scroll_;
    std::deque<Row> rows_;
    QSet<QString> ids_;
    QString cursor_;
    Mode mode_ = Mode::Empty;
    TaskQueue queue_;
    TaskId firstPageTask_ = nullptr;
    TaskId morePagesTask_ = nullptr;
    bool hasMore_ = true;
    TaskId exportTask_ = nullptr;
    int clearWatch_ = 0;
};

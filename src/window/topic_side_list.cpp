/*
 * Builds the side panel's rows from pages of message ids and keeps their layout. A binding sets
 * the cursor to the chat's last message, startPage queues a load from there, onPage accepts only
 * an answer whose task is still in a slot, and addPage puts the rows on top and moves the cursor
 * to older messages. Changes to the rows end in resizeToWidth, which computes the positions
 * paintEvent relies on. Export shares the queue but has its own slot, so rebinding or clearing the
 * list does not cancel it.
 */
#include "window/topic_side_list.h"

#include "core/logs.h"
#include "gui/gui_media.h"
#include "gui/scroll_area.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_service.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/topicmessages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <functional>

namespace {

// The list's worker stops after this long without work.
constexpr int kQueueIdleMs = 10000;

using PageCall = std::function<void(const QString&, const QVector<QString>&)>;

class PageReceiver : public Xmpp::XmppResultReceiver<const QString&, const QVector<QString>&> {
public:
    bool operator()(const QString& peerName, const QVector<QString>& ids) const override {
        if (!call) {
            return false;
        }
        call(peerName, ids);
        return true;
    }
    PageCall call;
};

// The chat's item laid out for the list's width while the list measures or
// paints it, and put back for the chat view's width afterwards: the items
// and the history's width are the chat view's, which must find them as it
// left them.
class WidthLease {
public:
    WidthLease(HistoryItem* item, int width)
        : item_(item), history_(item->history()), own_(history_ ? history_->width : 0), width_(width) {
        // With the chat at 600 and the list at 300, the history's width becomes 300 and the item
        // is laid out for it; the destructor sets 600 again and lays the item out anew.
        if (history_) {
            history_->width = width_;
        }
        item_->resize(width_);
    }
    ~WidthLease() {
        if (!history_ || own_ == width_) {
            return;
        }
        history_->width = own_;
        // With a former width of 0 there is no layout to bring back, so only the history's width
        // is restored.
        if (own_ > 0) {
            item_->resize(own_);
        }
    }
    WidthLease(const WidthLease&) = delete;
    WidthLease& operator=(const WidthLease&) = delete;

    int height() const { return item_->height; }

private:
    HistoryItem* item_;
    History* history_;
    int own_;
    int width_;
};

}  // namespace

SideHistoryInner::SideHistoryInner(QWidget* parent, ScrollArea* scroll)
    : KWidget(parent), topMargin_(int(sidePanelListTop)), scroll_(scroll), queue_(this, kQueueIdleMs) {
    // The histories go at log-out; nothing of theirs may stay here.
    clearWatch_ = Histories::watchClear([this] { clear(); });
}

SideHistoryInner::~SideHistoryInner() {
    // The watch goes first, so that no log-out can call clear on a list being destroyed.
    Histories::unwatchClear(clearWatch_);
    for (TaskId task : {exportTask_, firstPageTask_, morePagesTask_}) {
        if (task) {
            queue_.cancelTask(task);
        }
    }
    queue_.stop();
}

// A topic "#music " gives "music". In member mode topic_ is empty and so is the result; startPage
// then passes the member's name as the sender.
QString SideHistoryInner::storedTopic() const {
    return topic_.mid(1).trimmed();
}

// Nulling the slots matters as much as cancelling: an answer already on its way then matches
// neither slot, and onPage drops it.
void SideHistoryInner::forgetPages() {
    for (TaskId* task : {&firstPageTask_, &morePagesTask_}) {
        if (*task) {
            queue_.cancelTask(*task);
            *task = nullptr;
        }
    }
}

// Rows and ids of a former binding are not removed here, so the caller clears the list first. An
// unknown group changes nothing.
void SideHistoryInner::showGroupMessage(const QString& groupName, const QString& memberName) {
    if (groupName.isEmpty() || memberName.isEmpty()) {
        return;
    }
    Xmpp::Group* group = Xmpp::XmppPeerStorage::instance()->group(groupName);
    if (!group) {
        return;
    }
    forgetPages();
    peerName_ = groupName;
    memberName_ = memberName;
    topic_.clear();
    mode_ = Mode::Member;
    cursor_ = group->lastMessage();
    hasMore_ = true;
    resizeToWidth(width_);
}

void SideHistoryInner::showTopic(const QString& peerName, const QString& topic) {
    if (peerName.isEmpty() || topic.isEmpty()) {
        return;
    }
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (!peer) {
        return;
    }
    forgetPages();
    peerName_ = peerName;
    memberName_.clear();
    topic_ = topic;
    mode_ = Mode::Topic;
    cursor_ = peer->lastMessage();
    hasMore_ = true;
    startPage(&firstPageTask_);
    resizeToWidth(width_);
    update();
}

void SideHistoryInner::loadMore() {
    if (mode_ == Mode::Empty || firstPageTask_ || morePagesTask_ || !hasMore_) {
        return;
    }
    startPage(&morePagesTask_);
}

// The receiver's call is filled in only after addTask has returned the id that onPage compares.
// The weak pointer makes an answer that comes after the list's end do nothing.
void SideHistoryInner::startPage(TaskId* slot) {
    auto receiver = QSharedPointer<PageReceiver>::create();
    const QString sender = mode_ == Mode::Member ? memberName_ : QString();
    *slot = queue_.addTask(
        new Xmpp::TopicMessageLoadTask(peerName_, storedTopic(), cursor_, kPageSize, receiver, sender));
    QPointer<SideHistoryInner> self(this);
    const TaskId task = *slot;
    receiver->call = [self, task](const QString& peerName, const QVector<QString>& ids) {
        if (self) {
            self->onPage(task, peerName, ids);
        }
    };
}

// The slot is freed before the peer is compared, so a dropped page does not block later ones. A
// page of 50 ids leaves hasMore_ as it was; one of 49 marks the end.
void SideHistoryInner::onPage(TaskId task, const QString& peerName, const QVector<QString>& ids) {
    if (task == firstPageTask_) {
        firstPageTask_ = nullptr;
    } else if (task == morePagesTask_) {
        morePagesTask_ = nullptr;
    } else {
        return;
    }
    if (peerName != peerName_) {
        return;
    }
    if (ids.size() < kPageSize) {
        hasMore_ = false;
    }
    addPage(ids);
}

// Null when the chat no longer has the message's item; callers must skip such a row.
HistoryItem* SideHistoryInner::itemOf(const Row& row) const {
    return row.separator ? row.separator.get() : historyItem(peerName_, row.id);
}

void SideHistoryInner::pushSeparator(History* history, const QDate& day) {
    Row row;
    row.day = day;
    row.separator.reset(new HistoryDateMsg(history, nullptr, day));
    row.separator->measure();
    row.id = row.separator->id();
    rows_.push_front(std::move(row));
}

// Puts the ids, newest first, on top of the rows. The top separator comes off first, as older
// messages of its day may follow, and goes back even when no id was usable. Say the rows are day
// 5, A and the page brings B of day 5 and C of day 4: day 5 comes off and B goes on top; C's day
// differs, so day 5 goes above B, then C, then day 4. The result is day 4, C, day 5, B, A.
void SideHistoryInner::addPage(const QVector<QString>& ids) {
    History* history = Histories::findOrInsert(peerName_, 0);
    if (!history->peer()) {
        return;
    }
    QDate lastDay;
    if (!rows_.empty() && rows_.front().separator) {
        lastDay = rows_.front().day;
        rows_.pop_front();
    }
    const QString cursorBefore = cursor_;
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    for (const QString& id : ids) {
        if (id.isEmpty() || ids_.contains(id)) {
            continue;
        }
        Xmpp::Message* message = store->message(id);
        if (!message) {
            continue;
        }
        HistoryItem* item = historyItem(peerName_, id);
        if (!item) {
            item = history->createItem(nullptr, message);
        }
        if (!item) {
            continue;
        }
        // Ids skipped above do not move the cursor; the last one used, the oldest, decides where
        // the next page starts.
        cursor_ = message->prev();
        const QDate day = item->date().date();
        if (!rows_.empty() && !rows_.front().separator && rows_.front().day != day) {
            pushSeparator(history, rows_.front().day);
        }
        Row row;
        row.id = id;
        row.day = day;
        rows_.push_front(std::move(row));
        ids_.insert(id);
        lastDay = day;
    }
    if (lastDay.isValid()) {
        pushSeparator(history, lastDay);
    }
    // A page that moved the cursor nowhere would be asked for again and
    // again.
    if (!ids.isEmpty() && cursor_ == cursorBefore) {
        hasMore_ = false;
    }
    // The cursor and hasMore_ are settled before these calls, since msgLoaded makes the panel ask
    // for the next page while its view is still near the top.
    resizeToWidth(width_);
    update();
    emit msgLoaded();
}

void SideHistoryInner::removeMessage(const QString& messageId) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].separator || rows_[i].id != messageId) {
            continue;
        }
        // A day left without messages loses its separator: in day 4, C, day 5, B, removing B takes
        // day 5 too. The message is erased first, so index i - 1 still names the separator.
        const bool dayAbove = i > 0 && rows_[i - 1].separator;
        const bool dayOrEndBelow = i + 1 == rows_.size() || rows_[i + 1].separator;
        rows_.erase(rows_.begin() + i);
        if (dayAbove && dayOrEndBelow) {
            rows_.erase(rows_.begin() + (i - 1));
        }
        resizeToWidth(width_);
        update();
        break;
    }
    ids_.remove(messageId);
}

void SideHistoryInner::exportTopic(const QString& path) {
    if (path.isEmpty() || topic_.isEmpty() || peerName_.isEmpty()) {
        return;
    }
    if (exportTask_) {
        LOG_WARNING(QStringLiteral("export topic busy:%1").arg(quintptr(exportTask_)));
        return;
    }
    // The callback needs the id that addTask has yet to return, so both sides share a cell that is
    // filled right after the call.
    auto task = std::make_shared<TaskId>(nullptr);
    QPointer<SideHistoryInner> self(this);
    exportTask_ = queue_.addTask(new Xmpp::TopicMessageExportTask(peerName_, storedTopic(), path,
                                                                  [self, task](const QString&) {
                                                                      if (self) {
                                                                          self->onExported(*task);
                                                                      }
                                                                  }));
    *task = exportTask_;
    emit startExportTopic();
}

void SideHistoryInner::onExported(TaskId task) {
    if (!task || task != exportTask_) {
        return;
    }
    exportTask_ = nullptr;
    emit finishExportTopic();
}

// The emitted offset lets the panel keep the same messages in view: when 400 of older rows turn a
// height of 900 into 1300, it is 400. Growth from 200 to 500 under a visible height of 600 emits
// nothing, as the list is 600 tall both times.
void SideHistoryInner::resizeToWidth(int width) {
    const int old = qMax(contentHeight_, visibleHeight_);
    // Set before the resize below, so that the resizeEvent it causes finds the width unchanged and
    // does not lay out again.
    width_ = width;
    contentHeight_ = topMargin_;
    for (Row& row : rows_) {
        row.y = contentHeight_;
        HistoryItem* item = itemOf(row);
        if (!item) {
            row.height = 0;
            continue;
        }
        WidthLease lease(item, width);
        row.height = lease.height();
        contentHeight_ += row.height;
    }
    const int height = qMax(contentHeight_, visibleHeight_);
    resize(width, height);
    if (height != old) {
        emit heightChangeOffset(height - old);
    }
}

void SideHistoryInner::setVisibleHeight(int height) {
    if (height == visibleHeight_) {
        return;
    }
    visibleHeight_ = height;
    if (this->height() < height) {
        resize(width(), height);
    }
}

void SideHistoryInner::resizeEvent(QResizeEvent*) {
    if (width() != width_) {
        resizeToWidth(width());
    }
}

void SideHistoryInner::clear() {
    forgetPages();
    peerName_.clear();
    memberName_.clear();
    topic_.clear();
    rows_.clear();
    ids_.clear();
    cursor_.clear();
    hasMore_ = true;
    mode_ = Mode::Empty;
    resizeToWidth(width_);
    update();
}

QStringList SideHistoryInner::rows() const {
    QStringList result;
    for (const Row& row : rows_) {
        result << (row.separator ? QStringLiteral("day:") + row.day.toString(Qt::ISODate) : row.id);
    }
    return result;
}

// The picture sits a little above the middle: with 720 of free height, 720 * 4 / 9 = 320 lies
// above it and 400 below.
QRect SideHistoryInner::emptyPictureRect() const {
    const QSize size(int(baseEmptyHistoryImage.width() / retinaFactor),
                     int(baseEmptyHistoryImage.height() / retinaFactor));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) * 4 / 9), size);
}

void SideHistoryInner::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (rows_.empty()) {
        p.drawPixmap(emptyPictureRect().topLeft(), guiMedia().sprite, baseEmptyHistoryImage);
        return;
    }
    const QRect clip = e->rect();
    for (const Row& row : rows_) {
        // Rows are in order of y, so the first one below the clip ends the search.
        if (row.y > clip.bottom()) {
            break;
        }
        HistoryItem* item = itemOf(row);
        if (!item || row.y + row.height <= clip.top()) {
            continue;
        }
        WidthLease lease(item, width_);
        p.save();
        p.translate(0, row.y);
        item->draw(p, 0);
        p.restore();
    }
}

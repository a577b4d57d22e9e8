#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Xmpp {
class Peer;
}  // namespace Xmpp

// One entry of the main widget's back stack: where the user came from when a
// profile or an overview page opened over a chat. The peer is not owned.
class StackItem {
public:
    enum Kind { History = 0, Profile = 1, Overview = 2 };

    explicit StackItem(Xmpp::Peer* peer) : peer(peer) {}
    virtual ~StackItem() = default;
    virtual int kind() const = 0;

    Xmpp::Peer* peer;
};

class StackItemHistory : public StackItem {
public:
    StackItemHistory(Xmpp::Peer* peer, const QString& messageId, const QStringList& replyReturns)
        : StackItem(peer), messageId(messageId), replyReturns(replyReturns) {}
    int kind() const override { return History; }

    QString messageId;
    // The messages to come back to after jumps to replied messages.
    QStringList replyReturns;
    bool flag = true;
};

class StackItemProfile : public StackItem {
public:
    StackItemProfile(Xmpp::Peer* peer, int lastScrollTop) : StackItem(peer), lastScrollTop(lastScrollTop) {}
    int kind() const override { return Profile; }

    int lastScrollTop;
};

// Keeps the category as well, so that coming back re-creates the same
// content (the notebook's categories, a channel's history).
class StackItemOverview : public StackItem {
public:
    StackItemOverview(Xmpp::Peer* peer, int overviewKind, qint64 category, int lastWidth, int lastScrollTop)
        : StackItem(peer),
          overviewKind(overviewKind),
          category(category),
          lastWidth(lastWidth),
          lastScrollTop(lastScrollTop) {}
    int kind() const override { return Overview; }

    int overviewKind;
    qint64 category;
    int lastWidth;
    int lastScrollTop;
};

// The back stack, newest entry last; owns its entries.
class PageStack {
public:
    bool empty() const { return items_.empty(); }
    int size() const { return int(items_.size()); }
    StackItem* at(int index) const { return items_[size_t(index)].get(); }
    void push(std::unique_ptr<StackItem> item) { items_.push_back(std::move(item)); }
    std::unique_ptr<StackItem> takeLast();
    // The newest chat entry, null when there is none.
    StackItemHistory* lastHistory() const;
    // Deletes every entry, oldest first.
    void clear();

private:
    std::vector<std::unique_ptr<StackItem>> items_;
};

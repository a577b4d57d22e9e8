#pragma once

#include "boxes/abstract_box.h"
#include "boxes/peer_rows.h"
#include "lang/langkeys.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class FlatInput;

// The account's subscribed channels or bots in the window's layer, under a
// field that searches the server by the typed key 900 ms after typing
// paused. A subscribed row opens its chat and closes the box; a found one
// not subscribed yet shows "Subscribe" and subscribes on a click, after
// which it is the account's like the others.
class SubscriptionsBox : public AbstractBox, public PeerRows {
    Q_OBJECT

public:
    static constexpr int searchDelayMs = 900;

    ~SubscriptionsBox() override;

    FlatInput *filter() const { return filter_; }
    ListView *listView() const { return list_; }
    bool searching() const { return !searchId_.isEmpty(); }

    // Where a chosen subscription goes; the main widget's by default.
    std::function<void(const QString &peerName)> openChat;

    void paintItem(QPainter &p, ListView *view, int index, int state) override;
    void itemEvent(ListView *view, int index, int kind) override;

protected:
    // What tells channels from bots: the box's title, the account's list,
    // whether a name is on it, and the two requests (each returns its id,
    // empty when not sent).
    struct Kind {
        LanguageKey title;
        LanguageKey subscribe;
        std::function<QStringList()> subscribed;
        std::function<bool(const QString &name)> isSubscribed;
        std::function<QString(const QString &key)> search;
        std::function<QString(const QString &name)> subscribeTo;
    };
    explicit SubscriptionsBox(Kind kind);

    // The answers, connected by the kind's box.
    void onSearched(const QString &id, const QStringList &names, int errorCode);
    void onSubscribed(const QString &name, int errorCode);

    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void onFilterChanged();
    void search();
    void fillRows();

    const Kind kind_;
    FlatInput *filter_;
    ListView *list_;
    QTimer searchTimer_;
    QString searchId_;
    QStringList found_;
    QStringList subscribing_;
};

// The channels: search by key, subscribe by name.
class ChannelBox : public SubscriptionsBox {
    Q_OBJECT

public:
    ChannelBox();
};

// The bots: search by key, subscribe by name.
class BotBox : public SubscriptionsBox {
    Q_OBJECT

public:
    BotBox();
};

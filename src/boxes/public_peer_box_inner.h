#pragma once

#include "boxes/directory_peers.h"
#include "boxes/organization_nodes.h"
#include "gui/kwidget.h"
#include "gui/list_view.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>

namespace Xmpp {
class Peer;
}

// The public directory of people or groups, one list of each, paged from
// the server: pages of 30 while no filter is set (page n from index 30 n),
// one request at a time, the next when the list is scrolled to its end;
// a filter asks once for the first 200. Both ask with the public switch
// checked, so only people and groups who chose to be found come. A click
// emits choose with the peer stored. GUI thread.
class PublicPeerBoxInner : public KWidget, public ListViewDelegate, public ListViewDataSource {
    Q_OBJECT

public:
    static constexpr int pageSize = 30;
    static constexpr int filterLength = 200;

    ~PublicPeerBoxInner() override;

    // Starts again from the first page, or the filter's one request.
    void setFilter(const QString &text);
    // The next page, unless one is under way, a filter is set or all came.
    void loadMore();

    QStringList names() const { return names_; }
    bool loading() const { return !requestId_.isEmpty(); }
    bool allLoaded() const { return allLoaded_; }
    ListView *listView() const { return list_; }

    // Whether a row is drawn as chosen; none is when unset.
    std::function<bool(const QString &peerName)> isChosen;
    // Repaints the row of the name, when it is shown.
    void updateRow(const QString &peerName);

    void paintItem(QPainter &p, ListView *view, int index, int state) override;
    void itemEvent(ListView *view, int index, int kind) override;
    void itemCursor(ListView *view, int index, int kind, int &cursorShape) override;
    int itemCount(ListView *view) override;
    void setupItem(ListView *view, int index, int width) override;

signals:
    void choose(const QString &peerName);

protected:
    enum Kind { People, Groups };
    PublicPeerBoxInner(QWidget *parent, Kind kind);

    // Sends the directory request; empty when it was not sent.
    virtual QString queryPage(quint64 index, quint64 length, const QString &filter) = 0;
    // An answer: the peers become this list's. False, taking nothing, when
    // the answer is not this list's.
    bool takeAnswer(const QString &id, const QVector<Xmpp::Peer *> &peers);

    void resizeEvent(QResizeEvent *e) override;

private:
    void request(quint64 index, quint64 length);
    void onScrolled();
    int rowHeight() const;

    const Kind kind_;
    ListView *list_;
    DirectoryPeers peers_;
    QStringList names_;
    // The rows' lookup, in peers_.
    const OrganizationPeerLookup lookup_ = [this](const QString &name) { return peers_.peer(name); };
    QHash<QString, OrganizationInnerPeer *> nodes_;
    QString filter_;
    QString requestId_;
    int nextPage_ = 0;
    bool allLoaded_ = false;
};

// The people of the directory; the index goes out as it stands.
class PublicUserBoxInner : public PublicPeerBoxInner {
    Q_OBJECT

public:
    explicit PublicUserBoxInner(QWidget *parent = nullptr);

protected:
    QString queryPage(quint64 index, quint64 length, const QString &filter) override;

private:
    void onPage(const QString &id, QVector<Xmpp::Peer *> *peers);
};

// The groups of the directory, which counts them from 1: an index of 0
// goes out as 1.
class PublicGroupBoxInner : public PublicPeerBoxInner {
    Q_OBJECT

public:
    explicit PublicGroupBoxInner(QWidget *parent = nullptr);

protected:
    QString queryPage(quint64 index, quint64 length, const QString &filter) override;

private:
    void onPage(const QString &id, QVector<Xmpp::Peer *> *peers);
};

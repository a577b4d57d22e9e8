/*
 * Lists directory peers row by row and fetches more as the user scrolls or filters. request()
 * stores the id that the subclass's queryPage returns; the manager's signal brings the page
 * through onPage to takeAnswer, which accepts it only under that id. names_ gives the order of the
 * rows, peers_ holds the peers behind them and nodes_ their painters, made when a row is first
 * painted; setFilter empties all three together. The subclasses differ in how they take peers
 * over: people are copied, groups move out of the page.
 */
#include "boxes/public_peer_box_inner.h"

#include "boxes/organization_nodes.h"
#include "gui/scroll_area.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"

#include <QPainter>
#include <QScrollBar>

PublicPeerBoxInner::PublicPeerBoxInner(QWidget *parent, Kind kind)
    : KWidget(parent), kind_(kind), list_(new ListView(this, this, this)) {
    connect(list_, &ListView::scrolled, this, &PublicPeerBoxInner::onScrolled);
}

PublicPeerBoxInner::~PublicPeerBoxInner() {
    // The view has this object as its delegate and data source, so it goes first, before the nodes
    // and members that those callbacks use.
    delete list_;
    list_ = nullptr;
    qDeleteAll(nodes_);
}

void PublicPeerBoxInner::setFilter(const QString &text) {
    filter_ = text;
    // Forgetting the id makes takeAnswer refuse the answer to a request still under way, so rows
    // of the old filter cannot mix into the new list. It also makes loading() false, without which
    // loadMore() below would return at once.
    requestId_.clear();
    names_.clear();
    qDeleteAll(nodes_);
    nodes_.clear();
    peers_.clear();
    nextPage_ = 0;
    allLoaded_ = false;
    list_->reload();
    if (filter_.isEmpty()) {
        loadMore();
    } else {
        request(0, filterLength);
    }
}

void PublicPeerBoxInner::loadMore() {
    if (loading() || allLoaded_ || !filter_.isEmpty()) {
        return;
    }
    request(quint64(nextPage_) * pageSize, pageSize);
}

void PublicPeerBoxInner::request(quint64 index, quint64 length) {
    // An empty id means that nothing was sent: loading() stays false and, without a filter, a
    // later scroll to the end can try again.
    requestId_ = queryPage(index, length, filter_);
}

bool PublicPeerBoxInner::takeAnswer(const QString &id, const QVector<Xmpp::Peer *> &peers) {
    if (id.isEmpty() || id != requestId_) {
        return false;
    }
    requestId_.clear();
    const int before = names_.size();
    for (Xmpp::Peer *peer : peers) {
        const QString name = peer->name();
        // A page that starts on the last row of the one before repeats it.
        if (peers_.keep(peer)) {
            names_ << name;
        }
    }
    if (filter_.isEmpty()) {
        ++nextPage_;
        // Measured by the peers handed in, not by the rows kept: 30 peers with one repeated add 29
        // rows and still leave more to load, while 12 end the paging.
        allLoaded_ = peers.size() < pageSize;
    } else {
        allLoaded_ = true;
    }
    // The view is told once names_ is complete, since its callbacks read the rows from there. With
    // 30 rows before and 29 added, it gets the indexes 30 to 58.
    for (int index = before; index < names_.size(); ++index) {
        list_->inner().insertItem(index);
    }
    update();
    return true;
}

void PublicPeerBoxInner::onScrolled() {
    const ScrollArea &scroll = list_->scroll();
    if (scroll.scrollTop() + rowHeight() >= scroll.verticalScrollBar()->maximum()) {
        loadMore();
    }
}

void PublicPeerBoxInner::itemEvent(ListView *view, int index, int kind) {
    Q_UNUSED(view);
    if (kind == Click && index >= 0 && index < names_.size() && peers_.storedPeer(names_.at(index))) {
        emit choose(names_.at(index));
    }
}

void PublicPeerBoxInner::updateRow(const QString &peerName) {
    const int index = names_.indexOf(peerName);
    if (index >= 0) {
        list_->inner().updateItem(index);
    }
}

void PublicPeerBoxInner::itemCursor(ListView *view, int index, int kind, int &cursorShape) {
    Q_UNUSED(view);
    Q_UNUSED(kind);
    if (index >= 0 && index < names_.size()) {
        cursorShape = Qt::PointingHandCursor;
    }
}

int PublicPeerBoxInner::itemCount(ListView *view) {
    Q_UNUSED(view);
    return names_.size();
}

void PublicPeerBoxInner::setupItem(ListView *view, int index, int width) {
    Q_UNUSED(width);
    if (ListViewItem *item = view->inner().item(index)) {
        item->height = rowHeight();
    }
}

void PublicPeerBoxInner::paintItem(QPainter &p, ListView *view, int index, int state) {
    const ListViewItem *item = view->inner().item(index);
    if (!item || index < 0 || index >= names_.size()) {
        return;
    }
    const QString name = names_.at(index);
    // A reference into the hash, which adds a null entry for a new name; assigning to node below
    // therefore stores the painter for later paints.
    OrganizationInnerPeer *&node = nodes_[name];
    if (!node) {
        node = kind_ == Groups ? new OrganizationInnerGroup(name, &lookup_) : new OrganizationInnerPeer(name, &lookup_);
    }
    const QSize size(item->width, item->height);
    if (state & ItemStateHover) {
        p.fillRect(0, 0, size.width(), size.height(), orgPeerRowOverBg.brush());
    }
    p.save();
    node->paint(p, int(orgTreeLeft), size, isChosen && isChosen(name), false);
    p.restore();
}

int PublicPeerBoxInner::rowHeight() const {
    return int(kind_ == Groups ? orgGroupRowHeight : orgRowHeight);
}

void PublicPeerBoxInner::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    list_->setGeometry(rect());
}

PublicUserBoxInner::PublicUserBoxInner(QWidget *parent) : PublicPeerBoxInner(parent, People) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::publicUserQueryReceived, this,
                [this](const QString &id, QVector<Xmpp::Peer *> *peers) { onPage(id, peers); });
    }
}

void PublicUserBoxInner::onPage(const QString &id, QVector<Xmpp::Peer *> *peers) {
    // The manager frees its page after the signal: the list keeps copies.
    QVector<Xmpp::Peer *> copies;
    for (Xmpp::Peer *peer : peers ? *peers : QVector<Xmpp::Peer *>()) {
        if (Xmpp::User *user = peer->asUser()) {
            auto *copy = new Xmpp::User(user->name());
            copy->persist = false;
            copy->updateFrom(*user);
            copies << copy;
        }
    }
    // A refused answer leaves the copies with this method, which has to free them; an accepted one
    // hands them to the list.
    if (!takeAnswer(id, copies)) {
        qDeleteAll(copies);
    }
}

QString PublicUserBoxInner::queryPage(quint64 index, quint64 length, const QString &filter) {
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    return manager ? manager->queryPublicUser(index, length, filter) : QString();
}

PublicGroupBoxInner::PublicGroupBoxInner(QWidget *parent) : PublicPeerBoxInner(parent, Groups) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::publicGroupQueryReceived, this,
                [this](const QString &id, QVector<Xmpp::Peer *> *peers) { onPage(id, peers); });
    }
}

void PublicGroupBoxInner::onPage(const QString &id, QVector<Xmpp::Peer *> *peers) {
    // The groups kept are taken out of the page: the manager frees the rest.
    const QVector<Xmpp::Peer *> groups = peers ? *peers : QVector<Xmpp::Peer *>();
    // Clearing the vector drops the pointers without deleting the groups, so the manager does not
    // free what the list now holds. A refused page stays untouched.
    if (takeAnswer(id, groups) && peers) {
        peers->clear();
    }
}

QString PublicGroupBoxInner::queryPage(quint64 index, quint64 length, const QString &filter) {
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    // The first page asks for 30 groups from 1, so it ends at 30, and the next starts at index 30
    // again; takeAnswer gets that group twice and keeps one row for it.
    return manager ? manager->queryPublicGroup(index ? index : 1, length, filter) : QString();
}

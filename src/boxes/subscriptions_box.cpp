/*
 * Shows the account's subscriptions together with what a server search found, and lets the user
 * open or subscribe to a row. Typing refilters the local list at once and starts a delayed search;
 * its answer is merged in by fillRows, which rebuilds shown_, the list that row indexes refer to.
 * Requests are answered later through the manager's signals: searches are matched by searchId_,
 * subscriptions by the names in subscribing_. Everything that differs between channels and bots
 * sits in the Kind each derived constructor passes in.
 */
#include "boxes/subscriptions_box.h"

#include "boxes/chat_opening.h"
#include "boxes/organization_nodes.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

SubscriptionsBox::SubscriptionsBox(Kind kind)
    : AbstractBox(int(baseBoxWideWidth)),
      PeerRows([](const QString &name) { return Xmpp::XmppPeerStorage::instance()->peer(name); }),
      kind_(std::move(kind)),
      filter_(new FlatInput(this, dialogsFilter, langText(lng_dlg_filter))), list_(new ListView(this, this, this)) {
    openChat = openChatInMainWindow;
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(searchDelayMs);
    connect(&searchTimer_, &QTimer::timeout, this, &SubscriptionsBox::search);
    connect(filter_, &FlatInput::changed, this, &SubscriptionsBox::onFilterChanged);
    connect(filter_, &FlatInput::cancelled, this, &SubscriptionsBox::onCloseRequested);
    fillRows();
    setMaxHeight(int(boxMaxListHeight));
    prepareSnapshot();
}

SubscriptionsBox::~SubscriptionsBox() {
    // The list is a child widget, but it also got this box as its other two arguments. Left to the
    // parent's clean-up, it would outlive the members and the PeerRows base; here it goes while
    // both still exist.
    delete list_;
    list_ = nullptr;
}

// Clearing searchId_ also disowns a search still on its way: its answer no longer matches in
// onSearched and is dropped.
void SubscriptionsBox::onFilterChanged() {
    // A new key forgets what the last one found.
    searchId_.clear();
    found_.clear();
    fillRows();
    if (filter_->text().trimmed().isEmpty()) {
        searchTimer_.stop();
    } else {
        // Starting a running timer restarts it, so one search goes out per pause: changes at 0,
        // 500 and 800 ms give a single search at 1700 ms.
        searchTimer_.start();
    }
}

void SubscriptionsBox::search() {
    searchId_ = kind_.search(filter_->text().trimmed());
}

void SubscriptionsBox::onSearched(const QString &id, const QStringList &names, int errorCode) {
    // searchId_ is empty while no search is waiting, so an empty id has to be refused first or it
    // would match.
    if (id.isEmpty() || id != searchId_) {
        return;
    }
    searchId_.clear();
    // A failed search counts as one that found nothing, leaving the subscribed rows that match the
    // text.
    found_ = errorCode == 0 ? names : QStringList();
    fillRows();
}

void SubscriptionsBox::onSubscribed(const QString &name, int errorCode) {
    // Only names asked for from this box are in subscribing_; answers to others are ignored.
    if (!subscribing_.removeOne(name)) {
        return;
    }
    if (errorCode == 0) {
        fillRows();
    }
    // After a failure the name is already out of subscribing_, so this repaint alone brings back
    // the subscribe label.
    list_->inner().update();
}

// Subscribed names come first, kept if the name or nickname contains the text; found names follow
// without that test, since the server chose them. The list must be reloaded after shown_ changes,
// as its rows are read by index.
void SubscriptionsBox::fillRows() {
    const QString text = filter_->text().trimmed();
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    shown_.clear();
    for (const QString &name : kind_.subscribed()) {
        const Xmpp::Peer *peer = store->peer(name);
        if (text.isEmpty() || name.contains(text, Qt::CaseInsensitive) ||
            (peer && peer->nickname().contains(text, Qt::CaseInsensitive))) {
            shown_ << name;
        }
    }
    for (const QString &name : qAsConst(found_)) {
        // A found name that is already shown is not repeated, and one without a stored peer gets
        // no row.
        if (!shown_.contains(name) && store->peer(name)) {
            shown_ << name;
        }
    }
    list_->reload();
}

void SubscriptionsBox::itemEvent(ListView *view, int index, int kind) {
    Q_UNUSED(view);
    if (kind != Click || index < 0 || index >= shown_.size()) {
        return;
    }
    const QString name = shown_.at(index);
    if (kind_.isSubscribed(name)) {
        if (openChat) {
            openChat(name);
        }
        onCloseRequested();
        return;
    }
    // A name already waiting is not requested twice. An empty id means the request was not sent,
    // so the row stays clickable.
    if (!subscribing_.contains(name) && !kind_.subscribeTo(name).isEmpty()) {
        subscribing_ << name;
    }
}

void SubscriptionsBox::paintItem(QPainter &p, ListView *view, int index, int state) {
    const QSize size = paintRow(p, view, index, state, false, false);
    if (size.isEmpty()) {
        return;
    }
    const QString name = shown_.at(index);
    if (!kind_.isSubscribed(name)) {
        // The action a click takes, at the row's right.
        const QString action = langText(subscribing_.contains(name) ? lng_public_load_excute : kind_.subscribe);
        p.setFont(baseRowDateFont->font);
        p.setPen(baseRowDateColor.pen());
        const int w = baseRowDateFont->metrics.horizontalAdvance(action);
        // drawText takes the baseline, hence the ascent: a row of 60 with a font of height 20 and
        // ascent 15 puts it at 20 + 15 = 35.
        p.drawText(size.width() - int(orgTreeLeft) - w, (size.height() - baseRowDateFont->height) / 2 + baseRowDateFont->ascent,
                   action);
    }
}

void SubscriptionsBox::resizeEvent(QResizeEvent *e) {
    AbstractBox::resizeEvent(e);
    const int title = int(baseBoxTitleHeight);
    filter_->setGeometry(0, title, width(), filter_->height());
    const int top = title + filter_->height();
    // In a box shorter than its title and filter the list gets height 0, not a negative one.
    list_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void SubscriptionsBox::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(kind_.title));
}

// The base constructor already calls the subscribed function through fillRows, so these functions
// must not rely on this class being built; they capture nothing.
ChannelBox::ChannelBox()
    : SubscriptionsBox(Kind{lng_channel_box_title, lng_channel_subscribe_btn,
                            [] { return Xmpp::XmppPeerStorage::instance()->channelIds(); },
                            [](const QString &name) { return Xmpp::XmppPeerStorage::instance()->isSubscribedChannel(name); },
                            [](const QString &key) {
                                // The manager is looked up for each request, and without one the
                                // empty id reports that nothing was sent.
                                Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
                                return manager ? manager->searchChannel(key, false) : QString();
                            },
                            [](const QString &name) {
                                Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
                                return manager ? manager->subscribeChannel(name) : QString();
                            }}) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::searchChannelResult, this,
                [this](const QString &id, const QString &, const QStringList &names, int code, const QString &) {
                    onSearched(id, names, code);
                });
        connect(manager, &Xmpp::XmppManager::subscribeChannelResult, this,
                [this](const QString &name, int code, const QString &) { onSubscribed(name, code); });
    }
}

// Same arrangement as for channels, with the bot list, requests and signals. The two result
// signals are connected only if a manager exists at this point.
BotBox::BotBox()
    : SubscriptionsBox(Kind{lng_bot_box_title, lng_bot_subscribe_btn,
                            [] { return Xmpp::XmppPeerStorage::instance()->botIds(); },
                            [](const QString &name) { return Xmpp::XmppPeerStorage::instance()->isSubscribedBot(name); },
                            [](const QString &key) {
                                Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
                                return manager ? manager->searchBot(key, false) : QString();
                            },
                            [](const QString &name) {
                                Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
                                return manager ? manager->subscribeBot(name) : QString();
                            }}) {
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::searchBotResult, this,
                [this](const QString &id, const QString &, const QStringList &names, int code, const QString &) {
                    onSearched(id, names, code);
                });
        connect(manager, &Xmpp::XmppManager::subscribeBotResult, this,
                [this](const QString &name, int code, const QString &) { onSubscribed(name, code); });
    }
}

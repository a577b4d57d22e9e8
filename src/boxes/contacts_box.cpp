/*
 * Shows a filtered list of peers and passes the choice to one of three replaceable functions. The
 * mode's candidates are read from the peer store once, at construction; fillRows then builds
 * shown_ from them, the field's text and the directory's finds, and row indexes in painting and
 * clicks refer to shown_. In the Chooser mode a text change restarts a timer, which sends two
 * searches whose answers come back through onPeersSearched into found_. A click there opens a
 * chat, while in the other modes it toggles a name in chosen_ for onInvite.
 */
#include "boxes/contacts_box.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "boxes/chat_opening.h"
#include "boxes/organization_nodes.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

namespace {

// A user shows its display name and another peer its nickname; when that is empty the peer's own
// name stands in, so a known peer's row is not blank. A null peer gives an empty string.
QString shownName(Xmpp::Peer *peer) {
    Xmpp::User *user = peer ? peer->asUser() : nullptr;
    const QString name = user ? user->displayName() : peer ? peer->nickname() : QString();
    return name.isEmpty() && peer ? peer->name() : name;
}

// The candidates of a mode from the peer store, never the account itself.
QStringList candidatesOf(ContactsBox::Mode mode, const QString &groupName) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    const QString self = Xmpp::XmppManager::currentUsername();
    // A group the store does not know stays null, and both CallMembers and Invite then offer
    // nobody.
    Xmpp::Group *group = groupName.isEmpty() ? nullptr : store->group(groupName);
    QStringList names;
    switch (mode) {
    case ContactsBox::Chooser:
        names = store->contactIds() + store->groupIds();
        break;
    case ContactsBox::CallMembers:
        names = group ? group->members() : QStringList();
        break;
    case ContactsBox::Invite:
        for (const QString &contact : store->contactIds()) {
            if (group && !group->hasMember(contact)) {
                names << contact;
            }
        }
        break;
    }
    // Group members can include the account, so it is taken out here for all modes; onInvite puts
    // it back at the front of a call.
    names.removeAll(self);
    names.removeDuplicates();
    return names;
}

}  // namespace

ContactsBox::ContactsBox(Mode mode, const QString &groupName, const QString &callId, int width)
    : AbstractBox(width < 0 ? int(baseBoxWideWidth) : width),
      PeerRows([this](const QString &name) { return rowPeer(name); }), mode_(mode), groupName_(groupName), callId_(callId),
      filter_(new FlatInput(this, dialogsFilter, langText(lng_dlg_filter))), list_(new ListView(this, this, this)) {
    // The main widget is looked up when a choice is made, not now, so the box can be built without
    // one and the choice then does nothing.
    openChat = openChatInMainWindow;
    startCall = [](const QString &id, const QString &subject, const QStringList &callees, bool video,
                   const QString &text) {
        if (App::MainWidgetSeam *main = App::mainWidget()) {
            main->startCall(id, subject, callees, video, text);
        }
    };
    inviteMembers = [](const QString &group, const QStringList &ids) {
        if (App::MainWidgetSeam *main = App::mainWidget()) {
            main->inviteMembers(group, ids);
        }
    };
    // The Chooser acts on the click itself and has no buttons: confirm_ and cancel_ stay null
    // there.
    if (mode_ != Chooser) {
        confirm_ = new BoxButton(this, langText(mode_ == CallMembers ? lng_voip_btn_invite : lng_participant_invite),
                                 baseBoxButton);
        cancel_ = new BoxButton(this, langText(lng_cancel), baseBoxButton);
        connect(confirm_, &BoxButton::clicked, this, &ContactsBox::onInvite);
        connect(cancel_, &BoxButton::clicked, this, &ContactsBox::onCloseRequested);
    }
    searchTimer_.setSingleShot(true);
    searchTimer_.setTimerType(Qt::PreciseTimer);
    searchTimer_.setInterval(searchDelayMs);
    connect(&searchTimer_, &QTimer::timeout, this, &ContactsBox::onSearchByUsername);
    connect(filter_, &FlatInput::changed, this, &ContactsBox::onFilterChanged);
    connect(filter_, &FlatInput::cancelled, this, &ContactsBox::onCloseRequested);
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::publicUsersSearchReceived, this, &ContactsBox::onPeersSearched);
        connect(manager, &Xmpp::XmppManager::publicGroupsSearchReceived, this, &ContactsBox::onPeersSearched);
    }
    // The candidates come before the first fillRows, which only filters them. They are not read
    // again, so later changes in the store do not add or remove rows.
    candidates_ = candidatesOf(mode_, groupName_);
    fillRows();
    setMaxHeight(int(boxMaxListHeight));
    prepareSnapshot();
}

// The list calls back into this box for its rows. Left to the base class, it would be deleted as a
// child after shown_, chosen_ and found_ are gone.
ContactsBox::~ContactsBox() {
    delete list_;
    list_ = nullptr;
}

// The directory's copy wins over the stored peer. Null when neither knows the name.
Xmpp::Peer *ContactsBox::rowPeer(const QString &name) const {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer *peer = found_.peer(name);
    return peer ? peer : store->peer(name);
}

void ContactsBox::fillRows() {
    const QString text = filter_->text().trimmed();
    shown_.clear();
    for (const QString &name : qAsConst(candidates_)) {
        if (text.isEmpty() || shownName(rowPeer(name)).contains(text, Qt::CaseInsensitive) ||
            name.contains(text, Qt::CaseInsensitive)) {
            shown_ << name;
        }
    }
    // The directory's finds are not matched against the text again, since the server chose them. A
    // name already among the candidates shown is skipped, so it gets one row.
    if (!text.isEmpty()) {
        for (const QString &name : foundUsers_ + foundGroups_) {
            if (!shown_.contains(name) && name != Xmpp::XmppManager::currentUsername()) {
                shown_ << name;
            }
        }
    }
    list_->reload();
    update();
}

void ContactsBox::onFilterChanged() {
    // Forgetting the request ids makes answers to the earlier text count as foreign in
    // onPeersSearched when they arrive late.
    usersRequest_.clear();
    groupsRequest_.clear();
    foundUsers_.clear();
    foundGroups_.clear();
    // The next answer's peers are this search's own: one kept from the last
    // text would count as already shown and its row would stay out.
    found_.clear();
    fillRows();
    if (mode_ == Chooser && !filter_->text().trimmed().isEmpty()) {
        // Starting a running timer begins its wait anew: changes at 0, 300 and 600 ms give one
        // search, at 1500 ms.
        searchTimer_.start();
    } else {
        searchTimer_.stop();
    }
}

void ContactsBox::onSearchByUsername() {
    const QString text = filter_->text().trimmed();
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (text.isEmpty() || !manager) {
        return;
    }
    usersRequest_ = manager->searchPublicUsers(text);
    groupsRequest_ = manager->searchPublicGroups(text);
}

// Serves both searches; the id tells which one was answered. A cleared request is an empty string,
// so an empty id must not match it.
void ContactsBox::onPeersSearched(const QString &id, Xmpp::XmppResult result, const QVector<Xmpp::Peer *> &peers) {
    const bool users = !id.isEmpty() && id == usersRequest_, groups = !id.isEmpty() && id == groupsRequest_;
    // The manager frees the answers this box no longer waits for.
    if (!users && !groups) {
        return;
    }
    // From here the peers belong to this box, so the loop has to either delete each one or hand it
    // to found_.
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        manager->keepSearchAnswer();
    }
    (users ? usersRequest_ : groupsRequest_).clear();
    QStringList &names = users ? foundUsers_ : foundGroups_;
    for (Xmpp::Peer *peer : peers) {
        // A failed search still ends its request, but its peers are freed and add no rows.
        if (result != Xmpp::XmppResultSuccess || !(peer->isUser() || peer->isGroup())) {
            delete peer;
            continue;
        }
        // Copied before keep, which deletes the peer when its name is already there.
        const QString name = peer->name();
        // A name the other answer brought already shows once.
        if (found_.keep(peer)) {
            names << name;
        }
    }
    fillRows();
}

void ContactsBox::onInvite() {
    // With nobody picked the box stays open.
    if (chosen_.isEmpty()) {
        return;
    }
    if (mode_ == CallMembers && startCall) {
        Xmpp::Group *group = Xmpp::XmppPeerStorage::instance()->group(groupName_);
        // With account a and picks c, then b, the callees are a, c, b: chosen_ keeps the order of
        // the clicks.
        startCall(callId_, group ? group->nickname() : QString(),
                  QStringList{Xmpp::XmppManager::currentUsername()} + chosen_, false, QString());
    } else if (mode_ == Invite && inviteMembers) {
        inviteMembers(groupName_, chosen_);
    }
    onCloseRequested();
}

void ContactsBox::itemEvent(ListView *view, int index, int kind) {
    Q_UNUSED(view);
    if (kind != Click || index < 0 || index >= shown_.size()) {
        return;
    }
    const QString name = shown_.at(index);
    if (mode_ == Chooser) {
        // storedPeer has to come first: it puts a directory find into the store, the only place
        // isChatHeldWith looks. When no chat can be held, the box stays open.
        if (found_.storedPeer(name) && isChatHeldWith(name) && openChat) {
            openChat(name);
            onCloseRequested();
        }
        return;
    }
    // removeOne is false when the name was not picked, so a click toggles it. Picks are kept by
    // name and survive a filter that hides their rows.
    if (!chosen_.removeOne(name)) {
        chosen_ << name;
    }
    list_->inner().updateItem(index);
}

void ContactsBox::paintItem(QPainter &p, ListView *view, int index, int state) {
    const QString name = shown_.value(index);
    paintRow(p, view, index, state, chosen_.contains(name), found_.contains(name));
}

void ContactsBox::resizeEvent(QResizeEvent *e) {
    AbstractBox::resizeEvent(e);
    const int title = int(baseBoxTitleHeight);
    filter_->setGeometry(0, title, width(), filter_->height());
    int bottom = height();
    if (confirm_) {
        placeButtons(confirm_, cancel_);
        bottom = confirm_->y() - baseBoxButtonPadding.top();
    }
    const int top = title + filter_->height();
    // The list takes what is left between the field and the buttons, or the box's bottom without
    // them; a box too low for both gives it height 0, not a negative one.
    list_->setGeometry(0, top, width(), qMax(0, bottom - top));
}

void ContactsBox::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(mode_ == Invite ? lng_profile_invite_to_group : lng_contacts_header));
}

/*
 * Shows one of two directory lists, people or groups, and hands it the text of the filter field
 * they share. Typing starts a single-shot timer whose end passes the text to the shown list, while
 * a change of tab passes it on at once. Both lists report a chosen row to the same slot, which
 * opens the chat and closes the box.
 */
#include "boxes/organization_public_peer_box.h"

#include "boxes/chat_opening.h"
#include "boxes/public_peer_box_inner.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

OrganizationPublicPeerBox::OrganizationPublicPeerBox()
    : AbstractBox(int(baseBoxWideWidth)),
      filter_(new FlatInput(this, dialogsFilter, langText(lng_public_user_filter))),
      usersTab_(new LinkButton(this, langText(lng_public_user), boxLabelsLink)),
      groupsTab_(new LinkButton(this, langText(lng_public_group), boxLabelsLink)),
      users_(new PublicUserBoxInner(this)),
      groups_(new PublicGroupBoxInner(this)) {
    openChat = openChatInMainWindow;
    // Both start hidden and show(users_) below brings up the first; shown_ is still null then, so
    // its early return is not taken.
    for (PublicPeerBoxInner *list : {static_cast<PublicPeerBoxInner *>(users_), static_cast<PublicPeerBoxInner *>(groups_)}) {
        list->hide();
        connect(list, &PublicPeerBoxInner::choose, this, &OrganizationPublicPeerBox::onChosen);
    }
    connect(usersTab_, &LinkButton::clicked, this, &OrganizationPublicPeerBox::showUsers);
    connect(groupsTab_, &LinkButton::clicked, this, &OrganizationPublicPeerBox::showGroups);
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(filterDelayMs);
    connect(&filterTimer_, &QTimer::timeout, this, &OrganizationPublicPeerBox::applyFilter);
    // Starting a running timer begins its interval again: changes at 0, 500 and 1000 ms give one
    // filter call, at 1900 ms.
    connect(filter_, &FlatInput::changed, &filterTimer_, QOverload<>::of(&QTimer::start));
    connect(filter_, &FlatInput::cancelled, this, &OrganizationPublicPeerBox::onCloseRequested);
    show(users_);
    setMaxHeight(int(boxMaxListHeight));
    prepareSnapshot();
}

PublicPeerBoxInner *OrganizationPublicPeerBox::shownList() const {
    return shown_;
}

void OrganizationPublicPeerBox::showUsers() {
    show(users_);
}

void OrganizationPublicPeerBox::showGroups() {
    show(groups_);
}

void OrganizationPublicPeerBox::show(PublicPeerBoxInner *list) {
    // A click on the current tab must not stop a waiting filter or ask the list again.
    if (shown_ == list) {
        return;
    }
    if (shown_) {
        shown_->hide();
    }
    shown_ = list;
    // Each list asks for its first page, or the filter, when it is shown.
    filterTimer_.stop();
    // A list that was hidden while the text changed catches up here, and the stopped timer has
    // nothing left to deliver.
    shown_->setFilter(filter_->text().trimmed());
    // The list widget's own show(), not the method running here.
    shown_->show();
    resizeEvent(nullptr);
    // The underline of the tab is painted by the box, so it moves only with a repaint.
    update();
}

void OrganizationPublicPeerBox::applyFilter() {
    if (shown_) {
        shown_->setFilter(filter_->text().trimmed());
    }
}

void OrganizationPublicPeerBox::onChosen(const QString &peerName) {
    // A refused peer leaves the box open, so another one can be chosen.
    if (!isChatHeldWith(peerName)) {
        return;
    }
    if (openChat) {
        openChat(peerName);
    }
    onCloseRequested();
}

void OrganizationPublicPeerBox::resizeEvent(QResizeEvent *e) {
    // show() passes null to have the children laid out without a real resize, and the base class
    // is left out then.
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const int title = int(baseBoxTitleHeight);
    // The tabs sit at the title's right, the groups' last.
    int right = width() - baseBoxTitlePosition.x();
    for (LinkButton *tab : {groupsTab_, usersTab_}) {
        right -= tab->width();
        tab->move(right, (title - tab->height()) / 2);
        // The title's margin is also the gap between the tabs. In a box 400 wide with a margin of
        // 20 and tabs of 60, the groups start at 320 and the users at 240.
        right -= baseBoxTitlePosition.x();
    }
    filter_->setGeometry(0, title, width(), filter_->height());
    const int top = title + filter_->height();
    for (QWidget *list : {static_cast<QWidget *>(users_), static_cast<QWidget *>(groups_)}) {
        list->setGeometry(0, top, width(), qMax(0, height() - top));
    }
}

void OrganizationPublicPeerBox::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(lng_menu_public_peer));
    // The shown list's tab is underlined.
    const LinkButton *tab = shown_ == users_ ? usersTab_ : groupsTab_;
    p.fillRect(tab->x(), tab->y() + tab->height(), tab->width(), 2, baseWhite->brush);
}

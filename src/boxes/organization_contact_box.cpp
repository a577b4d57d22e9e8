/*
 * Puts a filter field and two links around an OrganizationTreeInner and joins them by signals.
 * Typed text goes down to the tree, trimmed, while header changes, clicks and double-clicks come
 * back up from it. The box holds no copy of the tree's state: it asks the tree each time which
 * link to show.
 */
#include "boxes/organization_contact_box.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "boxes/chat_opening.h"
#include "boxes/organization_tree_inner.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

OrganizationContactBox::OrganizationContactBox(int boxWidth)
    : AbstractBox(boxWidth), filter_(new FlatInput(this, dialogsFilter, langText(lng_dlg_filter))),
      tree_(new OrganizationTreeInner(this)),
      spreadAll_(new LinkButton(this, langText(lng_department_contacts_header_spread), orgHeaderLink)),
      foldAll_(new LinkButton(this, langText(lng_department_contacts_header_fold), orgHeaderLink)) {
    // Both openers can be replaced from outside or emptied, so they are tested before each call.
    openChat = openChatInMainWindow;
    openProfile = [](const QString &peerName) {
        if (App::MainWidgetSeam *main = App::mainWidget()) {
            main->showPeerProfile(peerName);
        }
    };
    connect(filter_, &FlatInput::changed, this, [this] { tree_->onFilterUpdate(filter_->text().trimmed()); });
    connect(filter_, &FlatInput::cancelled, this, &OrganizationContactBox::onCloseRequested);
    connect(spreadAll_, &LinkButton::clicked, tree_, &OrganizationTreeInner::onSpreadAll);
    connect(foldAll_, &LinkButton::clicked, tree_, &OrganizationTreeInner::onFoldAll);
    connect(tree_, &OrganizationTreeInner::headerChanged, this, &OrganizationContactBox::onHeaderChanged);
    connect(tree_, &OrganizationTreeInner::doubleSelect, this, &OrganizationContactBox::onDoubleSelect);
    connect(tree_, &OrganizationTreeInner::choose, this, [this](const QString &peerName) {
        if (openProfile) {
            openProfile(peerName);
        }
    });
    setMaxHeight(int(boxMaxListHeight));
    // Comes after the connections, so that the header change sent by the refresh is already heard.
    tree_->onRefresh();
    onHeaderChanged();
    prepareSnapshot();
}

void OrganizationContactBox::onHeaderChanged() {
    // At most one link shows: Expand until allSpread() holds, Collapse from then on, and neither
    // during a search.
    const bool tree = !tree_->searchMode();
    spreadAll_->setVisible(tree && !tree_->allSpread());
    foldAll_->setVisible(tree && tree_->allSpread());
}

void OrganizationContactBox::onDoubleSelect(const QString &peerName) {
    // As in the address book: a colleague who is no contact gets no chat.
    if (!isChatHeldWith(peerName)) {
        return;
    }
    if (openChat) {
        openChat(peerName);
    }
    onCloseRequested();
}

void OrganizationContactBox::resizeEvent(QResizeEvent *e) {
    AbstractBox::resizeEvent(e);
    const int title = int(baseBoxTitleHeight);
    // The links share one place at the right, since they are not shown together.
    for (LinkButton *link : {spreadAll_, foldAll_}) {
        link->move(width() - int(orgHeaderLinkRight) - link->width(), (title - link->height()) / 2);
    }
    filter_->setGeometry(0, title, width(), filter_->height());
    const int top = title + filter_->height();
    // In a box lower than the title and the field the difference is negative; qMax turns it into
    // 0.
    tree_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void OrganizationContactBox::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(lng_menu_contacts));
}

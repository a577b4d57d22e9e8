#include "dialogs/address_inner.h"

#include "boxes/plain_shadow.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

AddressInner::AddressInner(QWidget *parent)
    : OrganizationTreeInner(parent),
      spreadAll_(new LinkButton(this, langText(lng_department_contacts_header_spread), dialogsAddressLink)),
      foldAll_(new LinkButton(this, langText(lng_department_contacts_header_fold), dialogsAddressLink)),
      refresh_(new LinkButton(this, langText(lng_department_contacts_header_refresh), dialogsAddressLink)),
      headerShadow_(new PlainShadow(this, baseRowOverBgColor)) {
    for (LinkButton *link : {spreadAll_, foldAll_, refresh_}) {
        link->hide();
    }
    connect(spreadAll_, &LinkButton::clicked, this, &AddressInner::onSpreadAll);
    connect(foldAll_, &LinkButton::clicked, this, &AddressInner::onFoldAll);
    connect(refresh_, &LinkButton::clicked, this, &AddressInner::onRefresh);
    connect(this, &OrganizationTreeInner::headerChanged, this, &AddressInner::placeHeader);
}

int AddressInner::headerHeight() const {
    return searchMode() ? 0 : int(dialogsSectionHeight);
}

void AddressInner::placeHeader() {
    const bool tree = !searchMode();
    spreadAll_->setVisible(tree && !allSpread());
    foldAll_->setVisible(tree && allSpread());
    refresh_->setVisible(tree);
    const int header = headerHeight();
    for (LinkButton *link : {spreadAll_, foldAll_}) {
        link->move(int(orgTreeLeft), (header - link->height()) / 2);
    }
    refresh_->move(width() - int(orgTreeLeft) - refresh_->width(), (header - refresh_->height()) / 2);
    headerShadow_->setGeometry(0, header - 1, width(), 1);
    headerShadow_->setVisible(header > 0);
}

void AddressInner::resizeEvent(QResizeEvent *e) {
    OrganizationTreeInner::resizeEvent(e);
    placeHeader();
}

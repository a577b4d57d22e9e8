// The window's boxes that make groups and channels or add people to a group.
#include "boxes/group_info_box.h"
#include "boxes/public_user_select_box.h"
#include "window/kwindow.h"

namespace {

// A hidden window comes back first, even when there is no main page and so no box follows. The box
// is only made once the page is there, so none is left without an owner.
void showNewGroupBox(KWindow *window, int kind) {
    if (window->isHidden()) {
        window->showFromTray();
    }
    if (window->mainPage()) {
        window->replaceLayer(new GroupInfoBox(kind));
    }
}

}  // namespace

void KWindow::onShowNewGroup() {
    showNewGroupBox(this, GroupInfoBox::GroupKind);
}

void KWindow::onShowNewChannel() {
    showNewGroupBox(this, GroupInfoBox::ChannelKind);
}

void KWindow::onShowGroupCreateByPublicUser(const QStringList &selected, const QString &creationName,
                                            const QString &creationSubject, const QImage &creationPhoto) {
    if (!main_) {
        return;
    }
    // Unlike the two commands above, this one does not bring a hidden window back. The box gets
    // its names, subject and photo before replaceLayer makes it the window's layer.
    auto *box = new PublicUserSelectBox(PublicUserSelectBox::CreateGroup);
    box->setSelectedNames(selected);
    box->setCreateName(creationName);
    box->setCreateSubject(creationSubject);
    box->setCreatePhoto(creationPhoto);
    replaceLayer(box);
}

void KWindow::onShowGroupInvitePublicUser(const QStringList &selected, const QString &groupName) {
    if (!main_) {
        return;
    }
    // The same box in its other mode: it takes a group's name in place of the new group's details.
    auto *box = new PublicUserSelectBox(PublicUserSelectBox::InviteToGroup);
    box->setSelectedNames(selected);
    box->setGroup(groupName);
    replaceLayer(box);
}

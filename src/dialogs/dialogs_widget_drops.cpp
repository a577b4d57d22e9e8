// Messages, files and text dragged over the list: resting on a row opens
// it, and a drop goes to the chat under the cursor when that chat takes it.
#include "dialogs/dialogs_widget.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "app/window_state.h"
#include "dialogs/dialogs_drop.h"
#include "dialogs/dialogs_inner.h"
#include "gui/scroll_area.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace {

bool mayPostIn(Xmpp::Peer* peer) {
    Xmpp::Group* group = peer ? peer->asGroup() : nullptr;
    if (!group) {
        return peer != nullptr;
    }
    if (group->voiceState()) {
        return false;
    }
    const QString self = Xmpp::Session::currentUsername();
    return !group->forbiddenState() || group->owner() == self || group->groupManagers().contains(self);
}

}  // namespace

bool DialogsWidget::cursorInList(const QPoint& pos) const {
    return scroll_->geometry().contains(pos);
}

Xmpp::Peer* DialogsWidget::dropTarget(const QPoint& globalPos) {
    Xmpp::Peer* peer = list_->peerAtGlobalPoint(globalPos);
    return mayPostIn(peer) ? peer : nullptr;
}

void DialogsWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (forwardChooserShown() || scroll_->isHidden() || list_->state() != DialogsInner::Plain) {
        return;
    }
    dragIsForward_ = App::wideMode() && isForwardDrag(*e);
    chooseByDragTimer_.stop();
    if (dragIsForward_ || canDropOnChat(e->mimeData())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void DialogsWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (!cursorInList(e->pos())) {
        list_->clearHover();
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
        return;
    }
    if (!dragIsForward_) {
        chooseByDragTimer_.start(int(dialogsChooseByDragDelay));
    }
    if (dropTarget(mapToGlobal(e->pos()))) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
    }
}

void DialogsWidget::dragLeaveEvent(QDragLeaveEvent* e) {
    chooseByDragTimer_.stop();
    list_->clearHover();
    e->accept();
}

void DialogsWidget::dropEvent(QDropEvent* e) {
    chooseByDragTimer_.stop();
    if (scroll_->isHidden() || list_->state() != DialogsInner::Plain || !cursorInList(e->pos())) {
        return;
    }
    Xmpp::Peer* peer = dropTarget(mapToGlobal(e->pos()));
    if (!peer) {
        return;
    }
    e->acceptProposedAction();
    const std::unique_ptr<QMimeData> payload = dropPayload(*e);
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->dropOnChat(peer->name(), payload.get());
    }
}

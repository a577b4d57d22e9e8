// Switching between the chat list, the chat page and the profile and
// overview pages, the back stack that remembers where the user came from,
// and the pictures of the pages that their slides start from.
#include "window/main_widget.h"

#include "app/window_state.h"
#include "gui/kwidget.h"
#include "history/history.h"
#include "style/style_constants.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/title_widget.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QTimer>

namespace {

Xmpp::Peer* findPeer(const QString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    Xmpp::XmppPeerStorage* store = Xmpp::XmppPeerStorage::instance();
    return store ? store->peer(name) : nullptr;
}

int headerHeight() {
    return int(baseTopBarHeight);
}

// A page the event loop deletes later: it may still be handling the event
// that made it go.
void dropPage(App::StackPagePart*& page) {
    if (!page) {
        return;
    }
    QWidget* widget = page->widget();
    page = nullptr;
    widget->hide();
    widget->deleteLater();
}

}  // namespace

Xmpp::Peer* MainWidget::chatPeer() const {
    return chatPage_ ? findPeer(chatPage_->openPeerName()) : nullptr;
}

Xmpp::Peer* MainWidget::currentPeer() const {
    Xmpp::Peer* open = chatPeer();
    return open ? open : peerInStack_;
}

QString MainWidget::currentMsgId() const {
    return chatPeer() ? chatPage_->currentMessageId() : msgIdInStack_;
}

std::pair<QString, QString> MainWidget::previousChat(const QString& peerName, const QString& messageId) const {
    if (forwardChooser_ || !chatList_) {
        return {};
    }
    return chatList_->neighbourChat(peerName, messageId, false);
}

std::pair<QString, QString> MainWidget::nextChat(const QString& peerName, const QString& messageId) const {
    if (forwardChooser_ || !chatList_) {
        return {};
    }
    return chatList_->neighbourChat(peerName, messageId, true);
}

Xmpp::Peer* MainWidget::overviewPeer() const {
    return overview_ ? overview_->peer() : nullptr;
}

void MainWidget::setForwardChooser(App::ForwardChooserPart* chooser) {
    forwardChooser_ = chooser;
    if (chooser) {
        // The chooser deletes itself once hidden.
        connect(chooser->widget(), &QObject::destroyed, this, [this, chooser] {
            if (forwardChooser_ == chooser) {
                forwardChooserClosed();
            }
        });
        // In one column the chooser stands aside for the chat list and the
        // title bar's Cancel, which takes the place of the window buttons,
        // is the way out of it.
        auto* window = qobject_cast<KWindow*>(parentWidget());
        if (auto* title = window ? dynamic_cast<TitleWidget*>(window->titleBar()) : nullptr) {
            connect(title, &TitleWidget::hiderClicked, chooser->widget(), [this, chooser] {
                if (forwardChooser_ == chooser) {
                    chooser->startHide();
                }
            });
        }
    }
    layoutChildren();
    raiseLayers();
    updateTitle();
}

void MainWidget::forwardChooserClosed() {
    forwardChooser_ = nullptr;
    // The pages the chooser stood over come back.
    showPages();
    updateTitle();
}

void MainWidget::closeSettingsPage() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->hideSettings();
    }
}

void MainWidget::updateTitle() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->updateTitleButtons();
    }
}

void MainWidget::queueWindowFocus() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        QPointer<KWindow> guard(window);
        QTimer::singleShot(0, window, [guard] {
            if (guard) {
                guard->setInnerFocus();
            }
        });
    }
}

QPixmap MainWidget::grabPage() {
    if (overview_ && !overview_->widget()->isHidden()) {
        return grabWidget(overview_->widget());
    }
    if (profile_ && !profile_->widget()->isHidden()) {
        return grabWidget(profile_->widget());
    }
    if (!App::wideMode() && chatList_ && (!chatPage_ || chatPage_->widget()->isHidden())) {
        QWidget* list = chatList_->widget();
        return grabWidget(list, QRect(0, headerHeight(), list->width(), list->height() - headerHeight()));
    }
    if (!chatPage_) {
        return QPixmap();
    }
    QWidget* page = chatPage_->widget();
    if (!chatPage_->openPeerName().isEmpty()) {
        return grabWidget(page);
    }
    return grabWidget(page, QRect(0, headerHeight(), page->width(), page->height() - headerHeight()));
}

QPixmap MainWidget::grabHeader() {
    if (header_ && !header_->widget()->isHidden()) {
        return grabWidget(header_->widget());
    }
    const bool listOnly = !App::wideMode() && (!chatPage_ || chatPage_->widget()->isHidden());
    App::ChatListPart* list = listOnly ? chatList_ : nullptr;
    QWidget* under = list ? list->widget() : (chatPage_ ? chatPage_->widget() : nullptr);
    if (!under) {
        return QPixmap();
    }
    return grabWidget(under, QRect(0, 0, under->width(), headerHeight()));
}

void MainWidget::refreshChatRow() {
    if (peerInStack_ && chatList_) {
        ensureHistory(peerInStack_->name());
        chatList_->refreshPeerRow(peerInStack_->name());
    }
}

void MainWidget::dropStackPages() {
    App::StackPagePart* overview = overview_;
    overview_ = nullptr;
    dropPage(overview);
    dropPage(profile_);
}

void MainWidget::hideChatPage() {
    if (!chatPage_) {
        return;
    }
    chatPage_->stopAnimation();
    chatPage_->showHistory(QString(), QString());
    chatPage_->widget()->hide();
}

void MainWidget::hideSidePanel() {
    if (sidePanel_) {
        sidePanel_->clearMessages();
        sidePanel_->widget()->hide();
    }
}

void MainWidget::showPeerHistory(const QString& peerName, const QString& messageId) {
    showPeerHistory(peerName, messageId, false);
}

void MainWidget::showPeerHistory(const QString& peerName, const QString& messageId, bool back) {
    closeSettingsPage();
    const bool wide = App::wideMode();
    // Opening the one chat the stack holds is a return to it.
    StackItem* lone = stack_.size() == 1 ? stack_.at(0) : nullptr;
    const bool goingBack = back || peerName.isEmpty() ||
                           (lone && lone->kind() == StackItem::History && lone->peer &&
                            lone->peer->name() == peerName);

    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (window && window->layer()) {
        window->layer()->onClose();
    }
    if (forwardChooser_) {
        App::ForwardChooserPart* chooser = forwardChooser_;
        forwardChooser_ = nullptr;
        chooser->startHide();
    }

    QPixmap pagePicture, headerPicture;
    const bool chatHidden = !chatPage_ || chatPage_->widget()->isHidden();
    if (!showing_ && ((chatHidden && (profile_ || overview_)) || (!wide && (chatHidden || peerName.isEmpty())))) {
        if (!peerName.isEmpty()) {
            pagePicture = grabPage();
        } else if (wide) {
            pagePicture = grabWidget(this, QRect(chatListWidth_, 0, width() - chatListWidth_, height()));
        } else {
            pagePicture = grabWidget(this, QRect(0, 0, chatListWidth_, height()));
        }
        if (!peerName.isEmpty() || wide) {
            headerPicture = grabHeader();
        }
        if (chatPage_) {
            chatPage_->widget()->show();
        }
    }

    if (sidePanel_ && !sidePanel_->shownPeerName().isEmpty() && sidePanel_->shownPeerName() != peerName) {
        hideSidePanel();
    }
    if (chatPage_) {
        chatPage_->showHistory(peerName, messageId);
    }
    const bool noPeer = !chatPage_ || chatPage_->openPeerName().isEmpty();
    const bool listOnly = noPeer && !wide;

    if (profile_ || overview_) {
        dropStackPages();
        refreshChatRow();
        peerInStack_ = nullptr;
        msgIdInStack_.clear();
        stack_.clear();
    }

    if (listOnly) {
        if (header_) {
            header_->widget()->hide();
        }
        if (chatPage_) {
            chatPage_->widget()->hide();
        }
        if (sidePanel_) {
            sidePanel_->widget()->hide();
        }
        if (!showing_ && chatList_) {
            chatList_->widget()->show();
            if (!pagePicture.isNull()) {
                chatList_->slideIn(pagePicture);
            }
        }
    } else {
        if (noPeer) {
            if (header_) {
                header_->widget()->hide();
            }
            layoutChildren();
        }
        if (!wide && chatList_ && !chatList_->widget()->isHidden()) {
            chatList_->widget()->hide();
        }
        if (!showing_ && chatPage_) {
            chatPage_->widget()->show();
            if (!pagePicture.isNull()) {
                chatPage_->slideIn(pagePicture, headerPicture, goingBack);
            } else {
                queueWindowFocus();
            }
        }
    }
    if (chatList_ && !chatList_->widget()->isHidden()) {
        if (!goingBack) {
            chatList_->scrollToPeer(peerName, messageId);
        }
        // Every row: the chat left and the chat or found message opened
        // change their active look.
        chatList_->repaintList();
    }
    if (header_) {
        header_->updateControls();
    }
    updateTitle();
}

void MainWidget::pushOpenChat() {
    refreshChatRow();
    peerInStack_ = chatPeer();
    msgIdInStack_ = chatPage_ ? chatPage_->currentMessageId() : QString();
    refreshChatRow();
    stack_.push(std::make_unique<StackItemHistory>(peerInStack_, msgIdInStack_,
                                                   chatPage_ ? chatPage_->replyReturns() : QStringList()));
}

void MainWidget::placeStackPage(App::StackPagePart* page) {
    if (header_) {
        header_->widget()->show();
    }
    layoutChildren();
    page->setShadowShown(App::wideMode());
    page->widget()->show();
}

void MainWidget::leaveChatForStackPage() {
    hideChatPage();
    hideSidePanel();
    raiseLayers();
    if (header_) {
        header_->updateControls();
    }
    updateTitle();
}

void MainWidget::showPeerProfile(const QString& peerName) {
    if (Xmpp::Peer* peer = findPeer(peerName)) {
        showPeerProfile(peer, false);
    }
}

void MainWidget::showPeerProfile(Xmpp::Peer* peer, bool back, int lastScrollTop, const QVariant& extra) {
    closeSettingsPage();
    if (!peer || (profile_ && profile_->peer() && profile_->peer()->name() == peer->name())) {
        return;
    }
    if (peer->name() == Xmpp::XmppManager::currentUsername()) {
        if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
            window->showSettings();
        }
        return;
    }
    const auto& factory = App::mainWidgetParts().createProfilePage;
    if (!factory) {
        return;
    }
    const QPixmap pagePicture = grabPage(), headerPicture = grabHeader();
    if (!back && !overview_ && !profile_) {
        pushOpenChat();
    }
    dropStackPages();
    profile_ = factory(this, peer, extra);
    if (!profile_) {
        return;
    }
    placeStackPage(profile_);
    profile_->slideIn(pagePicture, headerPicture, back, lastScrollTop);
    leaveChatForStackPage();
}

void MainWidget::showOverview(Xmpp::Peer* peer, int kind, qint64 category, bool back, int) {
    closeSettingsPage();
    if (!peer) {
        return;
    }
    if (overview_ && overview_->peer() && overview_->peer()->name() == peer->name()) {
        if (overview_->kind() != kind) {
            selectOverviewKind(kind);
        } else if (kind == 2) {
            showBackFromStack();
        }
        return;
    }
    const auto& factory = App::mainWidgetParts().createOverviewPage;
    if (!factory) {
        return;
    }
    QPixmap pagePicture, headerPicture;
    const bool nothingOpen = !profile_ && !overview_ && !chatPeer();
    if (!showing_ && !(App::wideMode() && nothingOpen)) {
        pagePicture = grabPage();
        headerPicture = grabHeader();
    }
    if (!back) {
        if (overview_) {
            stack_.push(std::make_unique<StackItemOverview>(overview_->peer(), overview_->kind(),
                                                            overview_->category(), overview_->widget()->width(),
                                                            overview_->scrollTop()));
        } else if (profile_) {
            stack_.push(std::make_unique<StackItemProfile>(profile_->peer(), profile_->scrollTop()));
        } else if (chatPeer()) {
            pushOpenChat();
        }
    }
    dropStackPages();
    const qint64 pageCategory = (category != -3 && peer->isSelf()) ? 1 : category;
    overview_ = factory(this, peer, kind, pageCategory);
    if (!overview_) {
        return;
    }
    placeStackPage(overview_);
    if (!pagePicture.isNull()) {
        overview_->slideIn(pagePicture, headerPicture, back, -1);
    }
    if (!App::wideMode() && chatList_) {
        chatList_->widget()->hide();
    }
    leaveChatForStackPage();
}

void MainWidget::showBackFromStack() {
    if (forwardChooser_) {
        return;
    }
    if (stack_.empty()) {
        showPeerHistory(QString(), QString(), false);
        queueWindowFocus();
        return;
    }
    std::unique_ptr<StackItem> item = stack_.takeLast();
    switch (item->kind()) {
        case StackItem::History: {
            auto* entry = static_cast<StackItemHistory*>(item.get());
            refreshChatRow();
            peerInStack_ = nullptr;
            msgIdInStack_.clear();
            if (StackItemHistory* older = stack_.lastHistory()) {
                peerInStack_ = older->peer;
                msgIdInStack_ = older->messageId;
            }
            refreshChatRow();
            if (entry->peer && !entry->peer->name().isEmpty()) {
                const QString name = entry->peer->name();
                showPeerHistory(name, entry->messageId, true);
                if (chatPage_) {
                    chatPage_->setReplyReturns(name, entry->replyReturns);
                }
            } else {
                showPeerHistory(QString(), QString(), false);
            }
            break;
        }
        case StackItem::Profile: {
            auto* entry = static_cast<StackItemProfile*>(item.get());
            showPeerProfile(entry->peer, true, entry->lastScrollTop);
            break;
        }
        case StackItem::Overview: {
            auto* entry = static_cast<StackItemOverview*>(item.get());
            showOverview(entry->peer, entry->overviewKind, entry->category, true, entry->lastScrollTop);
            break;
        }
    }
}

void MainWidget::choosePeer(const QString& peerName, const QString& messageId) {
    if (forwardChooser_) {
        confirmForwardTarget(peerName);
        return;
    }
    closeSettingsPage();
    showPeerHistory(peerName, messageId, false);
}

void MainWidget::onTopBarClick() {
    if (profile_ || overview_) {
        showBackFromStack();
    } else if (chatPage_) {
        chatPage_->headerClicked();
    }
}

void MainWidget::onHistoryShown(History* history, const QString&) {
    // Shown with a profile or overview page too, and while one column
    // shows only when no forward target is being chosen.
    if (header_) {
        const bool shown = App::wideMode() || !forwardChooser_ ? (profile_ || overview_ || history) : false;
        header_->widget()->setVisible(shown);
    }
    layoutChildren();
    if (showing_ && header_) {
        header_->widget()->hide();
    }
    if (history && chatList_) {
        chatList_->refreshPeerRow(history->peerName());
    }
}

void MainWidget::searchInPeer(const QString& peerName) {
    if (!chatList_) {
        return;
    }
    chatList_->searchInPeer(peerName);
    if (App::wideMode()) {
        return;
    }
    if (chatList_->searchTextEmpty()) {
        chatList_->scrollToTop();
    }
    showPeerHistory(QString(), QString(), false);
}

void MainWidget::selectOverviewKind(int kind) {
    if (!overview_) {
        return;
    }
    if (overview_->kind() != kind) {
        overview_->setKind(kind);
    }
    if (header_) {
        header_->updateControls();
    }
}

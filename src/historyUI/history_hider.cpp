/*
 * Runs the choice of a target chat from prompt to handover. The form, fixed at construction,
 * decides the question's wording, what counts as content and which call on the main widget forward
 * makes. offered_ is the state that the rest follows: offerPeer sets or clears it, and with it the
 * buttons, the box's size and the text change. Both sending and giving up end in startHide, after
 * which the object waits for its deletion.
 */
#include "historyUI/history_hider.h"

#include "app/app_registry.h"
#include "app/interaction_slots.h"
#include "app/services.h"
#include "gui/box_button.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The nickname wins over the full name, and a peer missing from the storage is shown by its raw
// name.
QString shownName(const QString& peerName) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* peer = peers ? peers->peer(peerName) : nullptr;
    if (!peer) {
        return peerName;
    }
    return peer->nickname().isEmpty() ? peer->fullName() : peer->nickname();
}

// The whole pixels the label takes: its width rounded up, since eliding
// compares the text's exact width, which may lie a fraction above the
// rounded one.
int labelWidth(const QString& text) {
    return int(std::ceil(QFontMetricsF(chatForwardLabelFont->font).horizontalAdvance(text)));
}

}  // namespace

HistoryHider::HistoryHider(QWidget* mainWidget, bool forwardSelected)
    : HistoryHider(mainWidget, Form::Messages, forwardSelected) {}

// Pass a QString, not a string literal: a literal converts to bool before it converts to QString
// and would pick the constructor above.
HistoryHider::HistoryHider(QWidget* mainWidget, const QString& sharedPeerName)
    : HistoryHider(mainWidget, Form::Card, false) {
    sharedPeer_ = sharedPeerName;
}

// The content is set after construction, so the shared constructor must not rely on it. The same
// holds for the other factories.
HistoryHider* HistoryHider::forLink(QWidget* mainWidget, const QString& link, const QString& text) {
    auto* chooser = new HistoryHider(mainWidget, Form::Link, false);
    chooser->shared_ = link;
    chooser->sharedText_ = text;
    return chooser;
}

HistoryHider* HistoryHider::forArticles(QWidget* mainWidget, const QString& articles) {
    auto* chooser = new HistoryHider(mainWidget, Form::Articles, false);
    chooser->shared_ = articles;
    return chooser;
}

HistoryHider* HistoryHider::forFiles(QWidget* mainWidget, const QStringList& paths) {
    auto* chooser = new HistoryHider(mainWidget, Form::Files, false);
    chooser->files_ = paths;
    return chooser;
}

HistoryHider::HistoryHider(QWidget* mainWidget, Form form, bool forwardSelected)
    : KWidget(mainWidget),
      form_(form),
      forwardSelected_(forwardSelected),
      send_(new BoxButton(this, langText(lng_forward_send), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    // Hidden explicitly, so that showing the chooser does not show them too; offerPeer reveals
    // them once there is a target.
    send_->hide();
    cancel_->hide();
    connect(send_, &BoxButton::clicked, this, &HistoryHider::forward);
    // The button closes the whole chooser, while the cancel method only takes the offer back and
    // returns to the prompt.
    connect(cancel_, &BoxButton::clicked, this, &HistoryHider::startHide);
    setFocusPolicy(Qt::StrongFocus);
}

bool HistoryHider::offerPeer(const QString& peerName) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    // An empty or unknown name clears the offer instead of keeping the last one, so a false result
    // means that the prompt is back.
    offered_ = !peerName.isEmpty() && peers && peers->peer(peerName) ? peerName : QString();
    send_->setVisible(!offered_.isEmpty());
    cancel_->setVisible(!offered_.isEmpty());
    // Comes after offered_ is set, because the box that the buttons are placed in is measured with
    // the new question.
    placeButtons();
    update();
    return !offered_.isEmpty();
}

QString HistoryHider::questionText() const {
    if (offered_.isEmpty()) {
        return QString();
    }
    const QString recipient = shownName(offered_);
    switch (form_) {
    case Form::Card: {
        Xmpp::Peer* target = Xmpp::XmppPeerStorage::instance()->peer(offered_);
        if (target && target->isSelf()) {
            return langText(lng_forward_card_to_velk_cloud);
        }
        return target && target->isGroup() ? lng_forward_card_to_group(lt_recipient_tag, recipient)
                                           : lng_forward_card_to_friend(lt_recipient_tag, recipient);
    }
    case Form::Files:
        // A single file is named without its folder, so "/tmp/a.png" asks about "a.png"; several
        // files get a question without names.
        return files_.size() == 1
                   ? lng_forward_send_file_confirm(lt_name_tag, QFileInfo(files_.first()).fileName(),
                                                   lt_recipient_tag, recipient)
                   : lng_forward_send_files_confirm(lt_recipient_tag, recipient);
    case Form::Messages:
    case Form::Articles:
    case Form::Link:
        break;
    }
    return lng_forward_confirm(lt_recipient_tag, recipient);
}

bool HistoryHider::hasContent() const {
    switch (form_) {
    case Form::Card: {
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        return peers && peers->peer(sharedPeer_);
    }
    case Form::Articles:
    case Form::Link:
        return !shared_.isEmpty();
    case Form::Files:
        return !files_.isEmpty();
    case Form::Messages:
        break;
    }
    // Only the Messages form gets here. It looks up the selection or the context message at the
    // time of the call, not as it was when the chooser opened.
    if (!forwardSelected_) {
        return !App::contextMessageId().isEmpty();
    }
    App::MainWidgetSeam* main = App::mainWidget();
    // The chat view need not be a chat page; the cast then gives null, which counts as no
    // selection.
    auto* page = main ? dynamic_cast<App::ChatPagePart*>(main->chatView()) : nullptr;
    return page && !page->selectedMessageIds().isEmpty();
}

void HistoryHider::forward() {
    // Once hiding has begun, a second click or Enter before the deletion must not send again.
    if (hiding_ || offered_.isEmpty()) {
        return;
    }
    const QString target = offered_;
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        switch (form_) {
        case Form::Card:
            main->shareCard(target, sharedPeer_);
            break;
        case Form::Articles:
            main->shareBrowserArticlesTo(target, shared_);
            break;
        case Form::Link:
            main->shareLinkTo(target, shared_, sharedText_);
            break;
        case Form::Files:
            main->sendFilesTo(target, files_);
            break;
        case Form::Messages:
            main->prepareForward(target, int(forwardSelected_ ? App::ForwardWhat::SelectedMessages
                                                              : App::ForwardWhat::ContextMessage));
            break;
        }
    }
    emit forwarded();
    startHide();
}

void HistoryHider::startHide() {
    if (hiding_) {
        return;
    }
    hiding_ = true;
    hide();
    // Deletion waits for the event loop, since this can run inside a button's click signal or an
    // event handler of the chooser, which still use the object on return.
    deleteLater();
}

QRect HistoryHider::boxRect() const {
    const QMargins& padding = chatForwardLabelPadding;
    const QString text = offered_.isEmpty() ? langText(lng_forward_choose) : questionText();
    // Keeps one padding free outside the box on either side. With paddings of 20 and a width of
    // 400 the text gets at most 320, so a long label makes a box of 360 at x 20.
    const int maxText = qMax(0, width() - 2 * (padding.left() + padding.right()));
    const int textWidth = qMin(maxText, labelWidth(text));
    int w = textWidth + padding.left() + padding.right();
    int h = chatForwardLabelFont->height + padding.top() + padding.bottom();
    if (!offered_.isEmpty()) {
        const QMargins& buttons = baseBoxButtonPadding;
        // The left margin counts twice: once at the box's edge and once as the gap that
        // placeButtons leaves between the buttons.
        w = qMax(w, send_->width() + cancel_->width() + buttons.left() + buttons.right() + buttons.left());
        h += send_->height() + buttons.top() + buttons.bottom();
    }
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void HistoryHider::placeButtons() {
    if (offered_.isEmpty()) {
        return;
    }
    const QRect box = boxRect();
    const QMargins& buttons = baseBoxButtonPadding;
    // QRect's right and bottom are the last pixels inside, so 1 is added to reach the edge. The
    // buttons are set from the right: send first, then cancel beside it.
    const int y = box.bottom() + 1 - buttons.bottom() - send_->height();
    send_->move(box.right() + 1 - buttons.right() - send_->width(), y);
    cancel_->move(send_->x() - buttons.left() - cancel_->width(), y);
}

void HistoryHider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(double(layerAlpha));
    p.fillRect(rect(), layerBg.brush());
    // Back to full opacity, or the box would be as translucent as the layer over the chat.
    p.setOpacity(1.);
    const QRect box = boxRect();
    p.fillRect(box, windowBg.brush());
    const QMargins& padding = chatForwardLabelPadding;
    // Must be the same choice as in boxRect, which sized the box for this text; another text could
    // be cut or leave a gap.
    const QString text = offered_.isEmpty() ? langText(lng_forward_choose) : questionText();
    p.setFont(chatForwardLabelFont->font);
    p.setPen(historyMsgTextFg.color());
    const int textWidth = box.width() - padding.left() - padding.right();
    p.drawText(box.left() + padding.left(), box.top() + padding.top() + chatForwardLabelFont->ascent,
               chatForwardLabelFont->metrics.elidedText(text, Qt::ElideRight, textWidth));
}

void HistoryHider::resizeEvent(QResizeEvent*) {
    // The box is computed anew at each paint, but the buttons keep their positions and have to be
    // moved.
    placeButtons();
}

void HistoryHider::mousePressEvent(QMouseEvent* e) {
    // A press beside the box gives the forward up.
    if (e->button() == Qt::LeftButton && !boxRect().contains(e->pos())) {
        startHide();
    }
}

// Without an offer Enter is passed on to the base class, as there is nothing to confirm yet.
void HistoryHider::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        startHide();
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !offered_.isEmpty()) {
        forward();
    } else {
        KWidget::keyPressEvent(e);
    }
}

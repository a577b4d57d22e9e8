/*
 * Carries one chat's unsent message between its History, the message field and the page.
 * applyDraft fills the field from the history, saveDraft writes it back there and to the local
 * store, and send or onBotText hands a message over through sendRequested. Edits restart a
 * single-shot timer that ends in saveDraft, while restoring_ marks the bar's own writes to the
 * field, which must neither start that timer nor open a completion list. Changes to the reply, the
 * forwarding lines, the bot menu or the field's height end in relayout, which places the children
 * and reports a new desired height.
 */
#include "historyUI/history_input_bar.h"

#include "app/security_mode.h"
#include "core/logs.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "gui/iconed_button.h"
#include "gui/text/link_actions.h"
#include "history/history.h"
#include "history/stored_draft.h"
#include "historyUI/bot_menu_bar.h"
#include "historyUI/mentions_dropdown.h"
#include "historyUI/message_field.h"
#include "lang/langtext.h"
#include "storage/peerinputfiles.h"
#include "style/style_constants.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/botmenu.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace {

// How long typing may pause before the draft is written to the local store.
constexpr int kDraftWriteDelayMs = 1000;

// The cast comes after the multiplication, so a fractional style value is cut only once. A button
// 46 high with a padding of 9 would give 3 * (46 - 18) = 84.
int minFieldHeight() {
    return int(3 * (chatSendButton.height - 2 * chatFieldPadding));
}

// The first line of a quoted text, as the reply bar shows it.
QString firstLine(const QString& text) {
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    // The cap bounds what paintEvent has to measure and elide on each repaint, however long the
    // quoted line is.
    return line.left(256);
}

}  // namespace

HistoryInputBar::HistoryInputBar(QWidget* parent)
    : KWidget(parent),
      field_(new MessageField(this, langText(lng_message_ph))),
      send_(new FlatButton(this, langText(lng_send_button), chatSendButton)),
      members_(new FlatButton(this, QStringLiteral("@"), chatToolButton)),
      attachPhoto_(new FlatButton(this, langText(lng_attach_photo), chatToolButton)),
      attachFile_(new FlatButton(this, langText(lng_attach_file), chatToolButton)),
      botSwitch_(new FlatButton(this, QStringLiteral("\u2261"), chatToolButton)),
      replyCancel_(new IconedButton(this, chatReplyCancelButton)),
      botMenu_(new BotMenuBar(this)),
      mentions_(new MentionsDropdown(parent ? parent : this)) {
    field_->setMinHeight(minFieldHeight());
    field_->setMaxHeight(int(chatFieldMaxHeight));
    field_->resize(field_->width(), minFieldHeight());
    // The filter lets an open drop-down list take keys before the field acts on them, while the
    // focus stays in the field.
    field_->installEventFilter(this);
    connect(field_, &FlatTextarea::changed, this, &HistoryInputBar::onFieldChanged);
    connect(field_, &FlatTextarea::resized, this, &HistoryInputBar::onFieldResized);
    connect(field_, &FlatTextarea::submitted, this, [this](bool) { send(); });
    connect(field_, &FlatTextarea::cancelled, this, &HistoryInputBar::onCancel);
    connect(send_, &FlatButton::clicked, this, &HistoryInputBar::send);
    connect(members_, &FlatButton::clicked, this, &HistoryInputBar::toggleMembers);
    connect(attachPhoto_, &FlatButton::clicked, this, [this] { emit attachRequested(true); });
    connect(attachFile_, &FlatButton::clicked, this, [this] { emit attachRequested(false); });
    connect(field_, &MessageField::mediaPasted, this, &HistoryInputBar::mediaPasted);
    connect(botSwitch_, &FlatButton::clicked, this, [this] { setBotMenuShown(!botMenuShown_); });
    connect(replyCancel_, &IconedButton::clicked, this, &HistoryInputBar::onBarCancel);
    connect(botMenu_, &BotMenuBar::clickURL, this, &HistoryInputBar::onBotUrl);
    connect(botMenu_, &BotMenuBar::clickText, this, &HistoryInputBar::onBotText);
    connect(mentions_, &MentionsDropdown::chosen, this, &HistoryInputBar::onMentionChosen);
    draftTimer_.setSingleShot(true);
    draftTimer_.setInterval(kDraftWriteDelayMs);
    connect(&draftTimer_, &QTimer::timeout, this, &HistoryInputBar::saveDraft);
    // Any heightChanged from this call comes before the creator can connect to it, so the creator
    // has to read desiredHeight() once itself.
    updateControls();
}

// The shown History must still be alive here, because saveDraft writes into it; the field is too,
// since Qt deletes child widgets only after this body has run.
HistoryInputBar::~HistoryInputBar() {
    saveDraft();
    // A list whose parent is another widget would outlive the bar, so it is deleted by hand; one
    // parented to the bar goes with the bar's other children.
    if (mentions_->parentWidget() != this) {
        delete mentions_;
    }
}

// Null when there is no chat, no peer or no group behind the peer, so callers also use it as the
// test for a group chat.
Xmpp::Group* HistoryInputBar::group() const {
    Xmpp::Peer* peer = history_ ? history_->peer() : nullptr;
    return peer ? peer->asGroup() : nullptr;
}

bool HistoryInputBar::voiceOnly() const {
    const Xmpp::Group* chat = group();
    return chat && chat->voiceState();
}

// Zero also means that the reply bar is hidden: relayout and paintEvent both test for it and start
// their rows below this height.
int HistoryInputBar::replyHeight() const {
    return replyTo_.isEmpty() && !forwardingShown() ? 0 : int(chatReplyBarHeight);
}

int HistoryInputBar::fieldRowHeight() const {
    return field_->height() + int(2 * chatFieldPadding);
}

// The bot menu stands in for both the tool row and the field, hence the separate sum. Otherwise
// the field's current height counts: a reply bar of 40, a tool row of 30 and a field of 84 with
// padding 9 give 40 + 30 + 102 = 172.
int HistoryInputBar::desiredHeight() const {
    if (botMenuShown_) {
        return replyHeight() + int(chatBotMenuHeight);
    }
    return replyHeight() + int(chatToolRowHeight) + fieldRowHeight();
}

void HistoryInputBar::setHistory(History* history) {
    if (history == history_) {
        return;
    }
    if (history_) {
        // This has to come before history_ changes, as saveDraft writes the field's text to
        // whichever chat history_ points at.
        saveDraft();
    }
    draftTimer_.stop();
    mentions_->close();
    history_ = history;
    // Cleared directly and not through cancelReply, which would start the draft timer for the chat
    // just set.
    replyTo_.clear();
    botMenuShown_ = false;
    restoring_ = true;
    field_->setTextWithoutAnimation(QString());
    restoring_ = false;
    if (history_) {
        // The stored draft goes to the history first, because applyDraft reads nothing but the
        // history's fields.
        takeStoredDraft(history_);
        applyDraft();
    }
    updateControls();
}

void HistoryInputBar::applyDraft() {
    if (!history_) {
        return;
    }
    restoring_ = true;
    field_->setTextWithoutAnimation(MessageField::withoutControls(history_->draftText));
    restoring_ = false;
    // An empty id, or one that setReplyTo turns down, also takes away a reply that is still
    // showing.
    setReplyTo(history_->draftExtraText);
    field_->fitHeightToText();
    // The cursor goes last: its positions refer to the text just set, and its scroll offset
    // depends on the height just fitted.
    history_->draftCursor.applyTo(field_, &restoring_);
}

void HistoryInputBar::saveDraft() {
    // A direct call makes a pending timed write needless, so the timer stops even when there is no
    // chat to save.
    draftTimer_.stop();
    if (!history_) {
        return;
    }
    const QString text = field_->composedText();
    history_->draftText = text;
    history_->draftExtraText = replyTo_;
    // The draft comes back as that text, chips spelled out: the cursor is
    // kept where it stands in it.
    MessageCursor& kept = history_->draftCursor;
    kept.capture(field_);
    // capture gives positions as the field counts them; both are converted in place, once, before
    // the store gets them.
    kept.position = field_->composedPosition(kept.position);
    kept.anchor = field_->composedPosition(kept.anchor);
    const QString peer = history_->peerName();
    Local::writePeerInputText(peer, Local::MessageDraft{text, replyTo_, false});
    // A reply without text still counts as a draft and keeps its cursor; only when both are empty
    // is the stored cursor reset.
    if (text.isEmpty() && replyTo_.isEmpty()) {
        Local::writePeerInputCursor(peer, Local::MessageCursor{0, 0, 0});
    } else {
        Local::writePeerInputCursor(peer, Local::MessageCursor{kept.position, kept.anchor, kept.scroll});
    }
}

void HistoryInputBar::updateControls() {
    Xmpp::Peer* peer = history_ ? history_->peer() : nullptr;
    Xmpp::Bot* bot = peer && peer->isBot() ? peer->asBot() : nullptr;
    // setMenu runs only for a bot and tells whether there is a menu to show. For other chats the
    // old buttons may stay in botMenu_, but the flag keeps them and the switch hidden.
    hasBotMenu_ = bot && botMenu_->setMenu(bot->menuITemsJsonData());
    if (!hasBotMenu_) {
        botMenuShown_ = false;
    }
    if (!group()) {
        mentions_->close();
    }
    relayout();
    update();
}

void HistoryInputBar::setBotMenuShown(bool shown) {
    // Asking for the menu where the chat has none turns into a request to hide it, which does
    // nothing if it is hidden already.
    shown = shown && hasBotMenu_;
    if (shown == botMenuShown_) {
        return;
    }
    botMenuShown_ = shown;
    mentions_->close();
    relayout();
    update();
    if (!shown) {
        // relayout has made the field visible again by now, so it can take the focus.
        focusField();
    }
}

void HistoryInputBar::focusField() {
    if (!botMenuShown_ && !voiceOnly()) {
        field_->setFocus(Qt::OtherFocusReason);
    }
}

// Places the rows from the top down and must run after each change of state it reads. It hands the
// field its own height back and sets only its position and width; the height is decided by the
// field.
void HistoryInputBar::relayout() {
    const int w = width();
    int y = replyHeight();
    replyCancel_->setVisible(replyHeight() > 0);
    replyCancel_->move(w - replyCancel_->width(), 0);

    const int switchWidth = int(chatBotMenuSwitchWidth);
    const int rowHeight = botMenuShown_ ? int(chatBotMenuHeight) : int(chatToolRowHeight);
    botSwitch_->setVisible(hasBotMenu_);
    // Centres the button in the strip at the right edge: in a bar 600 wide, a strip of 40 and a
    // button of 30 give x = 600 - 40 + 5 = 565.
    botSwitch_->move(w - switchWidth + (switchWidth - botSwitch_->width()) / 2,
                     y + (rowHeight - botSwitch_->height()) / 2);
    botMenu_->setVisible(botMenuShown_);
    if (botMenuShown_) {
        botMenu_->setGeometry(0, y, qMax(0, w - switchWidth), rowHeight);
        field_->hide();
        send_->hide();
        members_->hide();
        attachPhoto_->hide();
        attachFile_->hide();
    } else {
        const bool writable = history_ && !voiceOnly();
        // The tool row from the left: pictures, files, then the members.
        int x = int(chatToolSkip);
        for (FlatButton* tool : {attachPhoto_, attachFile_, members_}) {
            // x advances only past a shown tool, so a hidden one leaves no gap. With a skip of 8
            // and buttons 30 wide the tools stand at 8, 46 and 84.
            const bool shown = writable && (tool != members_ || group());
            tool->setVisible(shown);
            if (shown) {
                tool->move(x, y + (rowHeight - tool->height()) / 2);
                x += tool->width() + int(chatToolSkip);
            }
        }
        const int fieldTop = y + rowHeight + int(chatFieldPadding);
        const int left = int(chatFieldPadding);
        // The button's bottom edge lines up with the field's, so it moves down as the field grows:
        // a field at 39 with height 84 puts a button of 46 at 39 + 84 - 46 = 77.
        send_->move(w - send_->width(), fieldTop + field_->height() - send_->height());
        field_->setGeometry(left, fieldTop, qMax(0, w - send_->width() - left), field_->height());
        field_->setVisible(writable);
        send_->setVisible(writable);
    }
    placeMentions();
    const int height = desiredHeight();
    if (height != lastHeight_) {
        // Stored before the signal: a slot that resizes the bar comes back here through
        // resizeEvent, finds the same height and does not emit again.
        lastHeight_ = height;
        emit heightChanged();
    }
}

void HistoryInputBar::resizeEvent(QResizeEvent*) {
    relayout();
}

// A list that belongs to the bar's parent does not move along with the bar, so it is placed again.
void HistoryInputBar::moveEvent(QMoveEvent*) {
    placeMentions();
}

void HistoryInputBar::placeMentions() {
    QWidget* host = mentions_->parentWidget();
    if (host == this) {
        mentions_->placeAbove(0, height(), width(), height());
        return;
    }
    const QPoint top = mapTo(host, QPoint(0, 0));
    // The bar's top edge serves both as the line the list stands on and as the room above it: a
    // bar 800 wide at (0, 500) passes 0, 500, 800, 500.
    mentions_->placeAbove(top.x(), top.y(), width(), top.y());
}

void HistoryInputBar::onFieldResized() {
    relayout();
}

void HistoryInputBar::onFieldChanged() {
    if (restoring_) {
        return;
    }
    if (history_) {
        // start() restarts a running timer, so a burst of typing ends in one write: changes at 0,
        // 600 and 1200 ms are saved at 2200 ms.
        draftTimer_.start();
    }
    updateCompletion();
}

// The tag comes back with its sign, which mid(1) removes: "@an" in a group lists members for "an",
// "#ne" lists hashtags for "ne". An "@" outside a group, or no tag at all, closes the list.
void HistoryInputBar::updateCompletion() {
    QString start;
    field_->tagStartAtCursor(start);
    if (start.startsWith(QLatin1Char('@')) && group()) {
        mentions_->showMembers(group(), start.mid(1));
    } else if (start.startsWith(QLatin1Char('#'))) {
        mentions_->showHashtags(start.mid(1));
    } else {
        mentions_->close();
    }
}

bool HistoryInputBar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == field_ && e->type() == QEvent::KeyPress && !mentions_->isHidden()) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift, Ctrl and Alt combinations stay with the field. The keypad modifier is not tested,
        // so keypad keys still reach the list.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && mentions_->handleKey(key->key())) {
            // Returning true keeps the field from acting on a key the list has already used.
            return true;
        }
    }
    return KWidget::eventFilter(watched, e);
}

void HistoryInputBar::onMentionChosen(const QString& insert, const QString& userName) {
    // The flag keeps the insertion from reopening the list through onFieldChanged. That also skips
    // the draft timer, which is why it is started by hand below.
    restoring_ = true;
    if (insert.startsWith(QLatin1Char('@'))) {
        // Chosen from the member list without a typed "@": the chip goes
        // where the cursor stands.
        QString start;
        field_->tagStartAtCursor(start);
        if (!start.startsWith(QLatin1Char('@'))) {
            field_->textCursor().insertText(QStringLiteral("@"));
        }
    }
    field_->onMentionHashtagOrBotCommandInsert(insert, userName);
    restoring_ = false;
    if (history_) {
        draftTimer_.start();
    }
    field_->setFocus(Qt::OtherFocusReason);
}

void HistoryInputBar::mentionMember(const QString& userName) {
    Xmpp::Group* chat = group();
    if (!chat || userName.isEmpty() || userName == Xmpp::Session::currentUsername()) {
        return;
    }
    // Takes the same path as a choice from the list: the name is what gets inserted, the user name
    // says whom it stands for.
    onMentionChosen(QLatin1Char('@') + MentionsDropdown::memberName(chat, userName), userName);
}

void HistoryInputBar::toggleMembers() {
    // Any visible list is closed, hashtags included, so with those open a first press closes them
    // and a second shows the members.
    if (!mentions_->isHidden()) {
        mentions_->close();
    } else if (Xmpp::Group* chat = group()) {
        mentions_->showMembers(chat, QString());
    }
}

void HistoryInputBar::setReplyTo(const QString& messageId) {
    Xmpp::Message* message =
        messageId.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(messageId);
    // The normal mode hides the secure messages: a reply kept from the
    // security mode would show the quoted text and send it with the reply.
    if (message && message->security() && !App::securityMode()) {
        message = nullptr;
    }
    if (!message) {
        if (!replyTo_.isEmpty()) {
            cancelReply();
        }
        return;
    }
    replyTo_ = messageId;
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* sender = peers ? peers->peer(message->src()) : nullptr;
    // Without a known sender, or one with a full name, the title falls back to the message's
    // source id.
    const QString name = sender && !sender->fullName().isEmpty() ? sender->fullName() : message->src();
    replyTitle_ = langText(lng_in_reply_to) + QStringLiteral(" ") + name;
    replyText_ = message->type() == Xmpp::Message::Text ? firstLine(message->content()) : QString();
    relayout();
    update();
}

void HistoryInputBar::cancelReply() {
    if (replyTo_.isEmpty()) {
        return;
    }
    replyTo_.clear();
    replyTitle_.clear();
    replyText_.clear();
    relayout();
    update();
    // Dropping the reply changes the draft, so it is saved like an edit.
    if (history_) {
        draftTimer_.start();
    }
}

// Each Escape undoes one layer: the open list, then the reply, then the forwarding. The reply goes
// before the forwarding because it is the one the bar shows.
void HistoryInputBar::onCancel() {
    if (!mentions_->isHidden()) {
        mentions_->close();
    } else if (!replyTo_.isEmpty()) {
        cancelReply();
    } else if (forwardingShown()) {
        emit forwardCancelled();
    } else {
        emit cancelled();
    }
}

// The button is visible only while a reply or forwarding lines show, so without a reply it must be
// the forwarding that is given up.
void HistoryInputBar::onBarCancel() {
    if (!replyTo_.isEmpty()) {
        cancelReply();
    } else {
        emit forwardCancelled();
    }
}

// These lines are not part of a draft and stay through setHistory, send and forwardCancelled; they
// go away only when the page passes two empty strings.
void HistoryInputBar::setForwarding(const QString& from, const QString& what) {
    if (forwardFrom_ == from && forwardText_ == what) {
        return;
    }
    forwardFrom_ = from;
    forwardText_ = what;
    relayout();
    update();
}

// Starts no draft timer, so the caller has to save the emptied state itself, as send does.
void HistoryInputBar::clearField() {
    restoring_ = true;
    field_->setTextWithoutAnimation(QString());
    restoring_ = false;
    field_->fitHeightToText();
    replyTo_.clear();
    replyTitle_.clear();
    replyText_.clear();
    relayout();
    update();
}

void HistoryInputBar::send() {
    if (!history_ || voiceOnly()) {
        return;
    }
    mentions_->close();
    const QString text = field_->composedText();
    const QStringList names = field_->mentionedIds();
    // Text, names and reply are copied out first, because clearField wipes their sources. The
    // empty draft is then saved before the signal, so a slot that switches chats or reads the
    // draft does not find the sent text again.
    const QString reply = replyTo_;
    clearField();
    saveDraft();
    // An empty text is passed on too, and the attention flag stays as it was; the receiver deals
    // with both.
    emit sendRequested(text, reply, names, attention_);
}

void HistoryInputBar::onBotUrl(const QString& content) {
    const Xmpp::BotMenuLink link = Xmpp::botMenuLink(content);
    // A refused link is dropped silently; otherwise the address that botMenuLink returned is
    // opened, not the bot's raw content.
    if (link.target != Xmpp::BotMenuLink::Refused) {
        openLinkAddress(link.url);
    }
}

void HistoryInputBar::onBotText(const QString& text) {
    if (!history_) {
        return;
    }
    // The bot wrote this text and the user sends it unread: it goes out as
    // the field would have taken it, without the control characters no
    // stanza carries and no longer than the field holds, so that one press
    // never becomes hundreds of messages.
    int dropped = 0;
    int cut = 0;
    const QString clean = MessageField::asFieldTakes(text, &dropped, &cut);
    if (dropped || cut) {
        LOG_WARNING(QStringLiteral("bot button text: %1 control characters left out, %2 characters cut off")
                        .arg(dropped)
                        .arg(cut));
    }
    // Text made up only of control characters ends up empty and sends nothing. The signal carries
    // no reply or names, and the user's own draft in the field stays untouched.
    if (!clean.isEmpty()) {
        emit sendRequested(clean, QString(), QStringList(), false);
    }
}

bool HistoryInputBar::overlaps(const QRect& globalRect) const {
    return mentions_->overlaps(globalRect);
}

void HistoryInputBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), windowBg.brush());
    if (replyHeight() > 0) {
        // A reply shows before the forwarding lines.
        const bool reply = !replyTo_.isEmpty();
        const int textLeft = int(chatReplyBarTextLeft);
        const int textWidth = qMax(0, width() - textLeft - replyCancel_->width());
        p.drawPixmap(chatReplyBarIconPos, guiMedia().sprite, reply ? chatReplyIcon : chatForwardIcon);
        p.setFont(chatReplyBarFont->font);
        const int lineHeight = chatReplyBarFont->height;
        // Centres the two lines as a block: a bar of 40 and lines of 15 leave 5 above, so the
        // lines start at 5 and 20. drawText wants a baseline, hence the added ascent.
        const int top = (int(chatReplyBarHeight) - 2 * lineHeight) / 2;
        p.setPen(chatReplyBarTitleColor.color());
        p.drawText(textLeft, top + chatReplyBarFont->ascent,
                   chatReplyBarFont->metrics.elidedText(reply ? replyTitle_ : forwardFrom_, Qt::ElideRight,
                                                        textWidth));
        p.setPen(historyMsgTextFg.color());
        p.drawText(textLeft, top + lineHeight + chatReplyBarFont->ascent,
                   chatReplyBarFont->metrics.elidedText(reply ? replyText_ : forwardText_, Qt::ElideRight,
                                                        textWidth));
    }
    if (botMenuShown_) {
        return;
    }
    // The same sum by which relayout places the field's row, so the separator must change together
    // with it.
    const int toolBottom = replyHeight() + int(chatToolRowHeight);
    p.fillRect(0, toolBottom, width(), 1, chatBarShadowColor.brush());
    if (history_ && voiceOnly()) {
        const QString notice = langText(lng_chat_status_voice_only);
        p.setFont(chatRecordFont->font);
        p.setPen(chatRecordTextColor.color());
        // relayout has hidden the field and the tools in this case, so the notice is centred in
        // the full height of the bar, reply bar included.
        const int centre = height() / 2 + int(chatBarTextShift);
        const int textWidth = chatRecordFont->metrics.horizontalAdvance(notice);
        p.drawText((width() - textWidth) / 2, centre - chatRecordFont->height / 2 + chatRecordFont->ascent, notice);
    }
}

/*
 * Lays out, paints and handles the pointer for the parts that message rows have in common, and
 * copies a stored message into such a row. fillFromMessage puts the message's values into the row,
 * relayout() turns them into a bubble size for the last known width, and painting then draws
 * avatar, name, quote, time and status. Painting also records the rectangles of the areas it
 * draws, and cursorAt, clickAt and the mention entry test the pointer against them, so hits match
 * the most recent paint. A subclass opens its paint with paintRowStart or paintBubbleFrame and
 * closes it with paintRowEnd. Text widths are cached and measured again when the text changes.
 */
#include "historyUI/attention_message_node.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "app/services.h"
#include "core/text_checks.h"
#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "gui/popup_menu.h"
#include "gui/text/text_style.h"
#include "history/history_message.h"
#include "history/history_style.h"
#include "history/history_text_options.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

namespace {

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

QString currentUser() {
    return Xmpp::Session::currentUsername();
}

// Pixmaps count device pixels while the layout counts logical ones: a 40 x 40 picture with a pixel
// ratio of 2 takes 20 x 20 here.
QSize logicalSize(const QPixmap* picture) {
    return picture && !picture->isNull() ? picture->size() / picture->devicePixelRatio() : QSize();
}

// The name a member shows under in a group: the group's display name,
// shortened before the organisation label when it has one; else the
// nickname.
QString memberName(const QString& chatId, const QString& userId, int width) {
    // A user the store does not know gives an empty name. paintReplyBlock relies on that to leave
    // out its unverified mark.
    Xmpp::User* user = peers()->user(userId);
    if (!user) {
        return QString();
    }
    QString name = App::isUserIdPairString(chatId) ? peers()->memberDisplayName(chatId, userId) : QString();
    if (name.isEmpty()) {
        return user->nickname();
    }
    const QString label = user->organizationLabel();
    if (!label.isEmpty()) {
        name = ::elideText(name, historyMsgNameFont->font, label.size() - 1, width);
    }
    return name;
}

// Compares the signed-in account, not the message's sender, with the group's owner and managers.
// The menu entries use it to let these two roles past a group's restrictions.
bool ownerOrManager(const Xmpp::Group* group) {
    const QString self = currentUser();
    return group->owner() == self || group->groupManagers().contains(self);
}

// Kinds that fall to the default, such as SingleSent and GroupSent, have no icon and are told by
// the text pill alone. A failed message shares the icon of one being sent; its resend button sets
// it apart.
const SpriteRect* statusIcon(int kind) {
    switch (kind) {
    case HistoryItemMessageBase::SendFailed:
    case HistoryItemMessageBase::Sending:
        return &historyMsgSendingIcon;
    case HistoryItemMessageBase::SingleReceived:
    case HistoryItemMessageBase::GroupSomeoneRead:
    case HistoryItemMessageBase::GroupSomeoneBurnt:
        return &historyMsgReceivedIcon;
    case HistoryItemMessageBase::SingleRead:
    case HistoryItemMessageBase::SingleFileRead:
    case HistoryItemMessageBase::GroupAllRead:
        return &historyMsgReadIcon;
    default:
        return nullptr;
    }
}

// The highlight's strength t ms after the chat view started it: up over
// the first 500 ms, then down over 3000 ms.
double highlightStrength(qint64 t) {
    // With 500 and 3000 ms, t = 250 gives 0.5, t = 500 gives 1, and t = 2000 gives 1 - 1500 / 3000
    // = 0.5. The qMax keeps a late t from turning the opacity negative.
    const double appear = historyHighlightAppearDuration;
    const double fade = historyHighlightFadeDuration;
    return t <= appear ? t / appear : qMax(0., 1. - (t - appear) / fade);
}

// The time corner's text laid out once for all rows: a day has only 1,440
// of them, and every row that comes into view paints one.
const QStaticText& preparedTime(const QString& text, const QFont& font) {
    static QHash<QString, QStaticText> prepared;
    static QFont preparedFont;
    // The layouts belong to one font, and the key is the text alone, so another font has to empty
    // the table first. Otherwise old glyph positions would be handed out for the new font.
    if (font != preparedFont) {
        prepared.clear();
        preparedFont = font;
    }
    auto found = prepared.find(text);
    if (found == prepared.end()) {
        QStaticText made(text);
        made.setTextFormat(Qt::PlainText);
        made.setPerformanceHint(QStaticText::AggressiveCaching);
        made.prepare(QTransform(), font);
        found = prepared.insert(text, made);
    }
    // The reference points into the hash. Use it before the next call, which may insert or clear
    // and so move or destroy the entry.
    return *found;
}

// These are the kinds where some members have read or burnt the message and others have not, so
// there is a list to fetch. Painting, cursor and click all ask here, which keeps the hand cursor
// and the action in agreement.
bool clickableStatus(int kind) {
    return kind == HistoryItemMessageBase::GroupSomeoneRead || kind == HistoryItemMessageBase::GroupSomeoneBurnt;
}

}  // namespace

HistoryItemMessageBase::HistoryItemMessageBase(const QString& id, QObject* parent) : HistoryItemBase(id, parent) {}

int HistoryItemMessageBase::layoutHeight(int width) {
    // The same width returns the stored height at once, so this is cheap to call repeatedly. It
    // also means that changed content is not picked up here: after new text, quote or flags
    // relayout() has to be called directly.
    if (width > 0 && width != lastWidth_) {
        lastWidth_ = width;
        relayout();
    }
    return height_;
}

// The width goes first so that the height step can work with this pass's width, and finishRelayout
// comes last because it reads the new bubble height.
void HistoryItemMessageBase::relayout() {
    layoutBubbleWidth();
    layoutBubbleHeight();
    finishRelayout();
}

void HistoryItemMessageBase::finishRelayout() {
    const int height = bubbleHeight_ + historyMsgMargin.top() + historyMsgMargin.bottom();
    // The signal goes out for a real change alone, so laying out again without effect does not
    // make listeners move the other rows. It can be emitted from inside layoutHeight(), so a
    // directly connected slot runs before that call returns.
    if (height != height_) {
        height_ = height;
        emit heightChanged(this);
    }
}

// Decided by the form of the chat id, without asking the store, so it also works for a group that
// has no record there.
bool HistoryItemMessageBase::isGroupChat() const {
    return App::isUserIdPairString(chatId);
}

int HistoryItemMessageBase::availableBubbleWidth() const {
    // An outgoing row gives up room on the left for the status pill, and a received group row
    // gives up room for the avatar. The result is not clamped and can reach zero or less in a very
    // narrow row.
    int available = lastWidth_ - historyMsgMargin.left() - historyMsgMargin.right();
    if (outgoing) {
        available -= historyMsgStatusLabelShift;
    } else if (isGroupChat()) {
        available -= historyMsgAvatarSkip + historyMsgAvatarSize;
    }
    return available;
}

// The room depends on direction and chat kind only, not on whether the sender is known, so a
// sender's record arriving later does not change the height.
int HistoryItemMessageBase::senderNameHeight() const {
    return !outgoing && isGroupChat() ? historyMsgNameFont->height : 0;
}

// Stores the quote without measuring or laying out. The cached widths and rich texts compare
// themselves with the new words when they are next used, but the bubble keeps its size until
// relayout().
void HistoryItemMessageBase::setReply(bool hasReply, const QString& replyText, const QString& replySenderId,
                                      int replyKind, bool verified) {
    hasReply_ = hasReply;
    replyText_ = replyText;
    replySenderId_ = replySenderId;
    replyKind_ = replyKind;
    replyVerified_ = verified;
}

void HistoryItemMessageBase::setTime(qint64 ms) {
    // timeSet_ lets the first call through even if ms equals the value time_ already holds;
    // without it the text and its width would stay unset.
    if (timeSet_ && ms == time_) {
        return;
    }
    timeSet_ = true;
    time_ = ms;
    timeText_.setText(historyMsgDateFont, QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm")),
                      historyTextOptions().names);
    timeWidth_ = timeText_.maxWidth();
}

void HistoryItemMessageBase::setStatusText(const QString& text) {
    if (text == statusText_) {
        return;
    }
    statusText_ = text;
    statusLabel_.setText(historyReceiptFont, text, historyTextOptions().names);
    statusWidth_ = statusLabel_.maxWidth();
    // The old pill no longer fits the new text. An empty rectangle contains no point, so the pill
    // takes no hover or click until the next paint places it again.
    statusPillRect_ = QRect();
}

// Switches off the icon and the resend button as hit areas after a status change, until a paint
// sets them for the new kind. The pill is left to setStatusText, which empties it when the text
// changes.
void HistoryItemMessageBase::clearStatusRects() {
    statusIconRect_ = QRect();
    resendRect_ = QRect();
}

// Adds up what paintTimeAndStatus places from left to right: the flags, the time and, on outgoing
// rows, the status icon. The two must be changed together. As painting starts at right -
// infoWidth_, a flag switched on after this ran would push the time to the right, so call it again
// when attention or security changes.
void HistoryItemMessageBase::layoutInfoWidth() {
    const int iconSkip = historyMsgDateIconSkip;
    int width = timeWidth_ + 2;
    if (outgoing) {
        // The sprite is measured in its own pixels, so on a retina display its width is divided by
        // the factor to get layout units.
        width += historyMsgReceivedIcon.width() / (retinaFlag ? intRetinaFactor : 1) + iconSkip;
    }
    const int flagWidth = historyMsgDateSpace + iconSkip;
    if (security) {
        width += flagWidth;
    }
    if (attention) {
        width += flagWidth;
    }
    infoWidth_ = width;
}

// The sender must also be in the store. Subclasses override this, and the avatar and the name
// width follow the override because they ask through this method.
bool HistoryItemMessageBase::showsSenderName() const {
    return !outgoing && isGroupChat() && peers()->peer(senderId);
}

bool HistoryItemMessageBase::showsAvatar() const {
    return showsSenderName();
}

// Returns 0 when no name is shown, so the name then does not widen the bubble. The nickname is
// measured again when it differs from the cached one, or while the cached width is still 0.
int HistoryItemMessageBase::senderNameWidth() {
    Xmpp::Peer* sender = senderId.isEmpty() ? nullptr : peers()->peer(senderId);
    if (!sender) {
        return 0;
    }
    const QString nickname = sender->nickname();
    if (nickname != senderNameCache_ || senderNameWidth_ == 0) {
        senderNameCache_ = nickname;
        senderNameWidth_ = App::textWidth(nickname, historyMsgNameFont->font);
    }
    return showsSenderName() ? senderNameWidth_ : 0;
}

// Text quotes show their own words and media quotes a fixed label. Votes, reviews and unknown
// kinds give an empty string, which replyBlockHeight takes as no quote at all. The kinds listed
// here are the ones addReplyEntry offers a reply for; keep both lists in step, or a reply could be
// offered whose quote is not shown.
QString HistoryItemMessageBase::replyPreviewText() const {
    switch (replyKind_) {
    case Text:
        return replyText_;
    case Image:
        return langText(lng_msg_reply_content_img);
    case Audio:
        return langText(lng_msg_reply_content_audio);
    case Video:
        return langText(lng_msg_reply_content_video);
    case File:
        return langText(lng_msg_reply_content_file);
    case Card:
        return langText(lng_msg_reply_content_card);
    case Share:
        return langText(lng_msg_reply_content_share);
    default:
        return QString();
    }
}

// One line for the name and one for the preview. paintReplyBlock uses this same value, so the room
// laid out and the room painted agree, apart from attentionReplySkip, which painting adds below
// the block.
int HistoryItemMessageBase::replyBlockHeight() const {
    if (!hasReply_ || replyPreviewText().isEmpty()) {
        return 0;
    }
    return historyMsgNameFont->height + historyReplyTextFont->height;
}

// The width the quote asks of the bubble: the wider of its two lines plus the padding. An unknown
// quoted sender gives 0, so the block keeps its height but does not widen the bubble, and its
// preview is elided to the width there is.
int HistoryItemMessageBase::replyBlockWidth() {
    const QString preview = hasReply_ ? replyPreviewText() : QString();
    Xmpp::Peer* sender = preview.isEmpty() ? nullptr : peers()->peer(replySenderId_);
    if (!sender) {
        return 0;
    }
    if (preview != replyWidthPreview_ || replyPreviewWidth_ == 0) {
        replyWidthPreview_ = preview;
        replyPreviewWidth_ = App::textWidth(preview, historyReplyTextFont->font);
    }
    if (sender->nickname() != replyWidthName_ || replyNameWidth_ == 0) {
        replyWidthName_ = sender->nickname();
        replyNameWidth_ = App::textWidth(replyWidthName_, historyMsgNameFont->font);
    }
    return qMax(replyPreviewWidth_, replyNameWidth_) + historyMsgPadding.left() + historyMsgPadding.right();
}

QRect HistoryItemMessageBase::bubbleStart(const QRect& row) const {
    // QRect::right() is left + width - 1, hence the + 1. For a row at 0 that is 600 wide, with a
    // right margin of 10 and a bubble of 200, x is 599 + 1 - 10 - 200 = 390.
    const int x = outgoing ? row.right() + 1 - historyMsgMargin.right() - bubbleWidth_
                           : row.left() + historyMsgMargin.left();
    return QRect(x, row.top() + historyMsgMargin.top(), bubbleWidth_, bubbleHeight_);
}

// Draws at the bubble's starting corner and then moves the bubble right, so this has to run before
// anything that belongs to the bubble is painted. Without a sender the bubble stays at the margin.
void HistoryItemMessageBase::paintAvatar(QPainter* painter, QRect& bubble) {
    avatarRect_ = QRect();
    Xmpp::Peer* sender = showsAvatar() ? peers()->peer(senderId) : nullptr;
    if (!sender) {
        return;
    }
    const int size = historyMsgAvatarSize;
    if (Xmpp::PeerImagePtr avatar = sender->currentAvatar()) {
        if (!avatar->loaded()) {
            avatar->load();
        }
        painter->drawPixmap(bubble.topLeft(), avatar->circled(size, size));
    }
    // Set even if there is no avatar picture: the place still opens the profile and offers the
    // mention entry, and the bubble is moved just the same.
    avatarRect_ = QRect(bubble.topLeft(), QSize(size, size));
    bubble.translate(historyMsgAvatarSkip, 0);
}

void HistoryItemMessageBase::paintSenderName(QPainter* painter, QRect& bubble) {
    senderNameRect_ = QRect();
    if (!showsSenderName() || !peers()->user(senderId)) {
        return;
    }
    const int x = bubble.left() + historyMsgPadding.left();
    const int width = bubble.width() - 2 * historyMsgPadding.top();
    const StyleFont& font = historyMsgNameFont;
    // memberName shortens only group names that carry an organisation label, so the result is
    // elided once more to cover nicknames and plain names.
    const QString name = App::elideText(memberName(chatId, senderId, width), font->font, width);
    painter->setFont(font->font);
    painter->setPen(historyMsgNameFg.pen());
    painter->drawText(QRect(x, bubble.top(), width, font->height), Qt::AlignLeft | Qt::AlignVCenter, name);
    senderNameRect_ = QRect(x, bubble.top(), width, font->height);
    // Moves only the top edge; the bottom stays. From here on the rectangle means the room left
    // for the next part, which is why callers pass it by reference from one paint step to the
    // next.
    bubble.setTop(bubble.top() + font->height);
}

void HistoryItemMessageBase::paintReplyBlock(QPainter* painter, QRect& bubble) {
    // Emptied before the early return, so a row that has lost its quote does not keep the old
    // clickable areas.
    replySenderRect_ = replyPreviewRect_ = QRect();
    const int h = replyBlockHeight();
    if (h <= 0) {
        // A quoted vote, review or empty text gets no room: nothing drawn.
        return;
    }
    const QMargins& pad = historyMsgPadding;
    const int barWidth = historyQuoteBarWidth;
    const int x = bubble.left() + pad.left() + barWidth + pad.left();
    // The text begins after padding, bar and padding, and leaves as much free on the right. With
    // paddings of 10, a bar of 2 and a bubble of 200, x is 22 in from the left and w is 200 - 40 -
    // 2 = 158, ending 20 before the right edge.
    const int w = bubble.width() - 2 * (pad.left() + pad.right()) - barWidth;
    const StyleFont& nameFont = historyMsgNameFont;
    const StyleFont& replyFont = historyReplyTextFont;
    const StyleColor& bar = outgoing ? historyReplyOutBarColor : historyReplyInBarColor;
    // The bar starts one descent below the block's top and is shorter by the same amount, so it
    // still ends level with the second line's bottom.
    painter->fillRect(bubble.left() + pad.left(), bubble.top() + nameFont->descent, barWidth, h - nameFont->descent,
                      bar.brush());

    QString name = memberName(chatId, replySenderId_, w);
    // The mark is added after the name has been looked up and stands at its end, so a name too
    // long for w can lose it to the eliding.
    if (!replyVerified_ && !name.isEmpty()) {
        name += QStringLiteral(" (") + langText(lng_msg_reply_unverified) + QLatin1Char(')');
    }
    // The rich text is built again only for a changed name, as this runs at every paint. The
    // comparison uses the finished string, so a quote that becomes verified or a new display name
    // is noticed too.
    if (name != replyNameCache_ || replyName_.isEmpty()) {
        replyNameCache_ = name;
        replyName_.setText(nameFont, name, historyTextOptions().names);
    }
    painter->setPen(bar.pen());
    replyName_.paintElided(*painter, x, bubble.top(), w, 1);
    replySenderRect_ = QRect(x, bubble.top(), w, nameFont->height);

    const QString preview = replyPreviewText();
    if (preview != replyPreviewCache_ || replyPreview_.isEmpty()) {
        replyPreviewCache_ = preview;
        replyPreview_.setText(replyFont, preview, historyTextOptions().names);
    }
    painter->setPen(historyReplyTextFg.pen());
    replyPreview_.paintElided(*painter, x, bubble.top() + nameFont->height, w, 1);
    replyPreviewRect_ = QRect(x, bubble.top() + nameFont->height, w, replyFont->height);

    const int y = bubble.top() + nameFont->height + replyFont->height;
    painter->setPen(historyReplySeparatorFg.pen());
    painter->drawLine(bubble.left() + pad.left(), y, bubble.right() - pad.right(), y);
    bubble.setTop(bubble.top() + h + attentionReplySkip);
}

void HistoryItemMessageBase::paintBubbleBackground(QPainter* painter, const QRect& bubble) {
    const QBrush& shadow = (outgoing ? historyMsgOutShadow : historyMsgInShadow).brush();
    App::paintRoundRect(*painter, bubble.x(), bubble.y(), bubble.width(), bubble.height(),
                        (outgoing ? historyMsgOutBg : historyMsgInBg).brush(),
                        outgoing ? HistoryCorners::Out : HistoryCorners::In, &shadow);
    // The full bubble is recorded here, before the callers move the top edge down. Time corner,
    // status pill and resend button are placed by it, so it has to be set before paintRowEnd.
    bubbleRect_ = bubble;
}

QRect HistoryItemMessageBase::paintRowStart(QPainter* painter, const NodePaintContext& context) {
    const FlatLabelStyle& style = outgoing ? historyMsgOutPalette : historyMsgInPalette;
    if (App::MainWidgetSeam* main = context.mainWidget) {
        const qint64 t = main->highlightElapsed(id());
        // With 500 and 3000 ms the highlight is ended by the first paint after 3500 ms. An elapsed
        // time of 0 or less paints nothing.
        if (t > historyHighlightAppearDuration + historyHighlightFadeDuration) {
            main->stopHighlight();
        } else if (t > 0) {
            // The strength is multiplied into the painter's present opacity, which is then put
            // back, so an outer fade still applies and the rest of the row is not dimmed.
            const double opacity = painter->opacity();
            painter->setOpacity(opacity * highlightStrength(t));
            painter->fillRect(context.rect, style.selectOverlayColor.brush());
            painter->setOpacity(opacity);
        }
    }
    // The style stays current for the rich text painted after this and is taken back by
    // paintRowEnd. A paint that leaves early in between would hand this row's palette on to later
    // text.
    setCurrentTextStyle(&style);
    QRect bubble = bubbleStart(context.rect);
    paintAvatar(painter, bubble);
    return bubble;
}

QRect HistoryItemMessageBase::paintBubbleFrame(QPainter* painter, const NodePaintContext& context) {
    QRect bubble = paintRowStart(painter, context);
    // The background takes the whole bubble and must come first: the steps below draw on top of it
    // and cut the rectangle down. What is returned is the free room for the row's own content.
    paintBubbleBackground(painter, bubble);
    bubble.setTop(bubble.top() + historyMsgPadding.top());
    paintSenderName(painter, bubble);
    paintReplyBlock(painter, bubble);
    return bubble;
}

void HistoryItemMessageBase::paintRowEnd(QPainter* painter, const NodePaintContext& context) {
    setCurrentTextStyle(nullptr);
    paintTimeAndStatus(painter, bubbleRect_, bubbleRect_.contains(context.mouse));
}

bool HistoryItemMessageBase::cursorOverAreas(QPoint pos, Qt::CursorShape& shape, std::initializer_list<QRect> areas) {
    // The qualified name calls the base version directly. A plain cursorAt would go to the
    // subclass's override, and one that calls this helper would then recurse without end.
    if (HistoryItemMessageBase::cursorAt(pos, shape)) {
        return true;
    }
    for (const QRect& area : areas) {
        if (area.contains(pos)) {
            shape = Qt::PointingHandCursor;
            return true;
        }
    }
    return false;
}

void HistoryItemMessageBase::paintTimeAndStatus(QPainter* painter, QRect bubble, bool pointerOverBubble) {
    const StyleFont& font = historyMsgDateFont;
    const bool picture = type() == Image;
    const int iconSkip = historyMsgDateIconSkip;
    int right, bottom;
    // Pictures get the time on a plate near the bubble's corner, shown only while the pointer is
    // over the bubble, so it does not cover the image otherwise. Other rows have it inside the
    // padding all the time.
    if (picture) {
        right = bubble.right() - historyMsgDateImgPadding.width() - historyMsgDateImgDelta;
        bottom = bubble.bottom() - historyMsgDateImgDelta;
    } else {
        right = bubble.right() - historyMsgPadding.right() + 2;
        bottom = bubble.bottom() - historyMsgPadding.bottom() + 5;
    }
    if (!picture || pointerOverBubble) {
        painter->setFont(font->font);
        int x = right - infoWidth_;
        const int y = bottom - font->height;
        if (picture) {
            const QSize pad = historyMsgDateImgPadding;
            App::paintRoundRect(*painter, x - pad.width(), y - pad.height(), infoWidth_ + 2 * pad.width(),
                                font->height + 2 * pad.height(), historyMsgDateImgBg.brush(), 5);
        }
        const auto flag = [&](App::MediaPicture which) {
            const QPixmap* icon = App::mediaPicture(which);
            const QSize size = logicalSize(icon);
            if (icon) {
                painter->drawPixmap(x, bottom - 2 - size.height(), *icon);
            }
            x += size.width() + iconSkip;
        };
        if (attention) {
            flag(App::MediaPicture::attention_message);
        }
        if (security) {
            flag(App::MediaPicture::security_15);
        }
        painter->setPen((picture ? historyMsgDateImgFg : historyMsgTimeFg).pen());
        // On the time font's baseline, where the rich text would draw it.
        const qreal top = y + font->ascent - QFontMetricsF(font->font).ascent();
        painter->drawStaticText(QPointF(x, top), preparedTime(timeText_.text(), font->font));
    }
    // The rest is delivery state, which only outgoing rows have.
    if (!outgoing) {
        return;
    }
    statusIconRect_ = QRect();
    const bool receipts = showReceiptsLabel();
    const int size = historyMsgStatusIconSize;
    if (const SpriteRect* icon = statusIcon(statusKind_)) {
        const QRect rect(right - size + 3, bottom - size + 1, size, size);
        // The area is recorded only for kinds with a member list to fetch. For the others it stays
        // empty, so the icon lets clicks through to whatever lies beneath.
        if (clickableStatus(statusKind_)) {
            statusIconRect_ = rect;
        }
        if (receipts && (!picture || pointerOverBubble)) {
            painter->drawPixmap(rect.topLeft(), guiMedia().sprite, *icon);
        }
    }
    const int gap = historyReceiptSkip;
    // The resend button stands left of the bubble, where the pill would go, so the method returns
    // before the pill. It is centred on the bubble: for a top of 100, a height of 60 and a button
    // of 20, y is 100 + 40 / 2 = 120.
    if (statusKind_ == SendFailed) {
        const QPixmap* button = App::mediaPicture(App::MediaPicture::msg_send_failed);
        const QSize buttonSize = logicalSize(button);
        resendRect_ = QRect(bubbleRect_.left() - gap - buttonSize.width(),
                            bubbleRect_.top() + (bubbleRect_.height() - buttonSize.height()) / 2,
                            buttonSize.width(), buttonSize.height());
        if (button) {
            painter->drawPixmap(resendRect_.topLeft(), *button);
        }
        return;
    }
    resendRect_ = QRect();
    if (statusText_.isEmpty() || !receipts) {
        statusPillRect_ = QRect();
        return;
    }
    const int padding = historyMsgStatusLabelPadding;
    const StyleFont& statusFont = historyReceiptFont;
    const int w = statusWidth_ + 2 * padding;
    // The plate padding is cut to an int here and again where the text is placed, so the text
    // keeps equal room above and below.
    const int h = statusFont->height + 2 * int(historyMsgStatusLabelPlatePadding);
    statusPillRect_ = QRect(bubbleRect_.left() - gap - w, bubbleRect_.top() + (bubbleRect_.height() - h) / 2, w, h);
    App::paintRoundRect(*painter, statusPillRect_.x(), statusPillRect_.y(), w, h,
                        serviceFillColor().brush(), HistoryCorners::Service);
    painter->setPen(historyReceiptFg.pen());
    statusLabel_.paint(*painter, statusPillRect_.left() + padding,
                       statusPillRect_.top() + int(historyMsgStatusLabelPlatePadding), statusWidth_);
}

// True means that the point belongs to one of the shared areas, not that it can be clicked: a
// plain status pill or the quoted preview returns true and leaves the shape alone. Areas that were
// not painted are empty and match nothing.
bool HistoryItemMessageBase::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    if (statusPillRect_.contains(pos) || statusIconRect_.contains(pos)) {
        if (clickableStatus(statusKind_)) {
            shape = Qt::PointingHandCursor;
        }
        return true;
    }
    if (resendRect_.contains(pos) || avatarRect_.contains(pos) || senderNameRect_.contains(pos) ||
        replySenderRect_.contains(pos)) {
        shape = Qt::PointingHandCursor;
        return true;
    }
    return replyPreviewRect_.contains(pos);
}

// Tests the areas in the order cursorAt does, so the cursor shown and the action taken agree. True
// consumes the click, also where there is nothing to do, as on the quoted preview.
bool HistoryItemMessageBase::clickAt(QPoint pos) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (statusPillRect_.contains(pos) || statusIconRect_.contains(pos)) {
        if (clickableStatus(statusKind_) && main) {
            main->fetchGroupMsgStatus(chatId, id());
        }
        return true;
    }
    if (resendRect_.contains(pos)) {
        if (main) {
            main->confirmResend(chatId, id());
        }
        return true;
    }
    if (avatarRect_.contains(pos) || senderNameRect_.contains(pos)) {
        if (main) {
            main->showPeerProfile(senderId);
        }
        return true;
    }
    if (replySenderRect_.contains(pos)) {
        if (!main) {
            return false;
        }
        main->showPeerProfile(replySenderId_);
        return true;
    }
    return replyPreviewRect_.contains(pos);
}

PopupMenu* HistoryItemMessageBase::contextMenu(const QPoint& pos) {
    auto* menu = new PopupMenu(defaultPopupMenuStyle);
    fillContextMenu(menu, pos);
    // fillContextMenu returns true for any menu it is given, even if no entry was added, so the
    // first row's text tells whether there is something to show. A filled menu goes to the caller;
    // the row keeps no pointer to it.
    if (menu->rowText(0).isEmpty()) {
        menu->deleteLater();
        return nullptr;
    }
    return menu;
}

bool HistoryItemMessageBase::fillContextMenu(PopupMenu* menu, const QPoint& pos) {
    if (!menu) {
        return false;
    }
    // On a group member's avatar the mention is the only entry. Elsewhere the add methods run in
    // the order the entries appear, and each decides for itself whether it applies.
    if (addMentionEntry(menu, pos)) {
        return true;
    }
    addStoreEntry(menu, pos);
    addReplyEntry(menu, pos);
    if (inBubble(pos)) {
        addOpenEntry(menu, pos);
        addSaveEntry(menu, pos);
        addCopyEntry(menu, pos);
        addCancelDownloadEntry(menu, pos);
        addShowInFolderEntry(menu, pos);
    }
    addForwardEntry(menu, pos);
    addDeleteEntry(menu, pos);
    addRemoteDestroyEntry(menu, pos);
    addAttentionEntry(menu, pos);
    addReadStatusEntry(menu, pos);
    return true;
}

bool HistoryItemMessageBase::addMentionEntry(PopupMenu* menu, const QPoint& pos) {
    // The avatar is tested first, so a click elsewhere costs no store lookup. In a group with
    // voiceState() set the method declines, and the ordinary entries get their turn.
    Xmpp::Group* group = avatarRect_.contains(pos) ? peers()->group(chatId) : nullptr;
    if (!group || group->voiceState()) {
        return false;
    }
    addContextEntry(menu, ContextAction::MentionSender, langText(lng_context_mention));
    return true;
}

void HistoryItemMessageBase::addStoreEntry(PopupMenu* menu, const QPoint& pos) {
    // In the account's own chat the entry would move the message to another
    // category, whose chooser this program does not have: none is offered.
    // Polls and reviews make no copy.
    if (!inBubble(pos) || chatId.isEmpty() || chatId == currentUser() || type() == Vote || type() == Review) {
        return;
    }
    addContextEntry(menu, ContextAction::StoreToCloud, langText(lng_context_store_to_cloud));
}

void HistoryItemMessageBase::addReplyEntry(PopupMenu* menu, const QPoint& pos) {
    if (!inBubble(pos) || chatId.isEmpty() || chatId == currentUser() || outgoing) {
        return;
    }
    // Only chats with a user or a group qualify, and customer service is left out even if it
    // counts as one of them.
    Xmpp::Peer* chat = peers()->peer(chatId);
    if (!chat || !(chat->isUser() || chat->isGroup()) || chat->isCustomerService()) {
        return;
    }
    switch (type()) {
    case Text:
    case Image:
    case Audio:
    case Video:
    case File:
    case Card:
    case Share:
        addContextEntry(menu, ContextAction::Reply, langText(lng_context_reply_msg));
        break;
    default:
        break;
    }
}

void HistoryItemMessageBase::addForwardEntry(PopupMenu* menu, const QPoint& pos) {
    if (!inBubble(pos) || !forwardable) {
        return;
    }
    Xmpp::Peer* chat = peers()->peer(chatId);
    Xmpp::Bot* bot = chat ? chat->asBot() : nullptr;
    // Messages from a bot that is not public stay in their chat, and so do those of a chat the
    // store does not know.
    if (!chat || (bot && !bot->isPublic())) {
        return;
    }
    const int key = type() == Image   ? lng_context_forward_image
                    : type() == Audio ? lng_context_forward_audio
                    : type() == File  ? lng_context_forward_file
                                      : lng_context_forward_msg;
    addContextEntry(menu, ContextAction::Forward, langText(key));
}

void HistoryItemMessageBase::addDeleteEntry(PopupMenu* menu, const QPoint& pos) {
    if (!inBubble(pos)) {
        return;
    }
    // Videos and the remaining kinds share the general wording. Unlike forwarding, deleting asks
    // nothing of the store, so it is offered for an unknown chat too.
    const int key = type() == Image   ? lng_context_delete_image
                    : type() == Audio ? lng_context_delete_audio
                    : type() == File  ? lng_context_delete_file
                                      : lng_context_delete_msg;
    addContextEntry(menu, ContextAction::Delete, langText(key));
}

void HistoryItemMessageBase::addRemoteDestroyEntry(PopupMenu* menu, const QPoint& pos) {
    if (!inBubble(pos) || chatId.isEmpty() || !outgoing || type() == Vote || type() == Review) {
        return;
    }
    Xmpp::Peer* chat = peers()->peer(chatId);
    bool offered = false;
    if (!chat) {
        offered = false;
    } else if (Xmpp::Group* group = chat->asGroup()) {
        // In a group either the group's setting or the account's role is enough: with the setting
        // off a plain member gets no entry, while the owner or a manager does.
        offered = group->remoteDestroy() || ownerOrManager(group);
    } else if (chat->isUser()) {
        offered = !chat->isSelf() && !chat->isCustomerService();
    }
    if (offered) {
        addContextEntry(menu, ContextAction::RemoteDestroy, langText(lng_context_remote_destroy_msg));
    }
}

void HistoryItemMessageBase::addAttentionEntry(PopupMenu* menu, const QPoint& pos) {
    Xmpp::Group* group = inBubble(pos) && !chatId.isEmpty() ? peers()->group(chatId) : nullptr;
    if (!group || type() == Vote || type() == Review || (type() == Audio && group->voiceState())) {
        return;
    }
    // One's own message may be marked by any member unless the group has forbiddenState() set,
    // which owner and managers are exempt from. Marking someone else's message takes one of these
    // roles in any case.
    const bool allowed = outgoing ? (!group->forbiddenState() || ownerOrManager(group)) : ownerOrManager(group);
    if (allowed) {
        addContextEntry(menu, ContextAction::ToggleAttention,
                        langText(attention ? lng_context_remove_from_attention : lng_context_add_to_attention));
    }
}

// Offers the entry for the same two kinds that clickableStatus accepts; a new kind with a member
// list has to be added in both places.
void HistoryItemMessageBase::addReadStatusEntry(PopupMenu* menu, const QPoint& pos) {
    if (!inBubble(pos) || chatId.isEmpty() || !outgoing || !peers()->group(chatId)) {
        return;
    }
    if (statusKind_ == GroupSomeoneRead) {
        addContextEntry(menu, ContextAction::ReadStatus, langText(lng_part_members_read));
    } else if (statusKind_ == GroupSomeoneBurnt) {
        addContextEntry(menu, ContextAction::ReadStatus, langText(lng_part_members_burn));
    }
}

// Translates the type numbers of stored messages into row kinds; the two enums are separate, so a
// cast would not do. An unknown type becomes Text, and the quote then shows the words that came
// with it.
int replyKindOf(int messageType) {
    switch (messageType) {
    case Xmpp::Message::Audio:
        return HistoryItemBase::Audio;
    case Xmpp::Message::Image:
        return HistoryItemBase::Image;
    case Xmpp::Message::Video:
        return HistoryItemBase::Video;
    case Xmpp::Message::File:
        return HistoryItemBase::File;
    case Xmpp::Message::Card:
        return HistoryItemBase::Card;
    case Xmpp::Message::GroupVote:
        return HistoryItemBase::Vote;
    case Xmpp::Message::GroupReview:
        return HistoryItemBase::Review;
    case Xmpp::Message::Share:
        return HistoryItemBase::Share;
    default:
        return HistoryItemBase::Text;
    }
}

int statusKindOf(const Xmpp::Message* message) {
    using M = Xmpp::Message;
    using S = HistoryItemMessageBase;
    if (message->dir() == M::Recv) {
        return S::NoStatus;
    }
    // The receipts below mean something only once sending has succeeded, so the sending state is
    // settled first.
    if (message->state() != M::Success) {
        return message->state() == M::Error ? S::SendFailed : message->state() == M::Inprogress ? S::Sending
                                                                                                : S::NoStatus;
    }
    if (message->chatType() == M::GroupChat) {
        switch (message->readState()) {
        case M::groupSomeoneRead:
            return S::GroupSomeoneRead;
        case M::groupAllRead:
            return S::GroupAllRead;
        case M::groupSomeoneBurnt:
            return S::GroupSomeoneBurnt;
        default:
            // Without any reader yet, a self-destroy message is reported as not burnt and any
            // other as sent.
            return message->burnType() == M::BurnShould ? S::GroupNotBurnt : S::GroupSent;
        }
    }
    // In the account's own chat there is no other side to receive or read the message, so no
    // receipt is shown.
    if (message->with() == currentUser()) {
        return S::NoStatus;
    }
    if (message->readState() == M::peerReceived) {
        return S::SingleReceived;
    }
    if (message->readState() != M::peerRead) {
        return S::SingleSent;
    }
    return message->type() == M::File ? S::SingleFileRead : S::SingleRead;
}

QString statusTextOf(const Xmpp::Message* message) {
    // Indexed by the distance from SingleSent, so the order must follow the enum from there on:
    // the kind two places after SingleSent takes keys[2], lng_receipts_single_read. A kind
    // inserted in the enum needs its text at the same place here.
    static const int keys[] = {
        lng_receipts_single_sent,      lng_receipts_single_received,    lng_receipts_single_read,
        lng_receipts_single_file_received, lng_receipts_group_sent,     lng_receipts_group_not_burnt,
        lng_receipts_group_someone_read, lng_receipts_group_someone_burnt, lng_receipts_group_all_read,
    };
    const int kind = statusKindOf(message);
    // The kinds before SingleSent have no receipt text and would give a negative index.
    if (kind < HistoryItemMessageBase::SingleSent) {
        return QString();
    }
    return langText(keys[kind - HistoryItemMessageBase::SingleSent]);
}

// Fills the row's fields but does not lay it out, so a row that already has a width needs
// relayout() afterwards. It can be called again for the same row: quote, status, flags and time
// are all replaced.
void fillFromMessage(Xmpp::Message* message, HistoryItemMessageBase* node) {
    if (!message || !node) {
        return;
    }
    node->chatId = message->with();
    node->senderId = message->src();
    node->outgoing = message->dir() == Xmpp::Message::Send;
    node->read = node->outgoing || message->readState() == Xmpp::Message::Read;

    // A quote shows what the store holds for the quoted message when it has
    // it in this chat; the replying message's own words are marked unchecked.
    const Xmpp::Attachment attachment = message->attachment();
    const Xmpp::Message* quoted = message->replyInfo() && !attachment.rMsgUid.isEmpty()
                                      ? Xmpp::XmppMessageStorage::instance()->message(attachment.rMsgUid)
                                      : nullptr;
    // The id comes with the reply, so a match must also belong to this chat; otherwise words from
    // another conversation would appear in the quote.
    if (quoted && quoted->with() == message->with()) {
        // A self-destroy message shows its words only where it is burnt.
        if (quoted->burnType() == Xmpp::Message::BurnShould) {
            node->setReply(true, langText(lng_in_dlg_burn_recv), quoted->src(), HistoryItemBase::Text, true);
        } else {
            node->setReply(true, quoted->content(), quoted->src(), replyKindOf(quoted->type()), true);
        }
    } else {
        // Also reached when the message quotes nothing: replyInfo() is then false, and the call
        // clears a quote the row had before. The sender is cut at the first @, so u1@host becomes
        // u1, the form in which user ids are looked up.
        node->setReply(message->replyInfo(), attachment.rMsgContent, attachment.rMsgSrc.section(QLatin1Char('@'), 0, 0),
                       replyKindOf(attachment.rMsgType), false);
    }
    node->setStatusKind(statusKindOf(message));
    node->clearStatusRects();
    node->setStatusText(statusTextOf(message));
    node->attention = message->attention();
    node->security = message->security();
    bool number = false;
    const qint64 time = message->timestamp().toLongLong(&number);
    // A timestamp that is not a number counts as 0.
    node->setTime(number ? time : 0);
}

// The light counterpart of fillFromMessage for a new delivery or read state: quote, flags and time
// stay as they are. The kind, the areas and the text are changed together, so no old button or
// icon answers for the new state.
void updateStatus(Xmpp::Message* message, HistoryItemMessageBase* node) {
    if (!message || !node) {
        return;
    }
    node->setStatusKind(statusKindOf(message));
    node->clearStatusRects();
    node->setStatusText(statusTextOf(message));
}

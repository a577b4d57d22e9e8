/*
 * Turns one chat message into a laid-out, painted and clickable row of the conversation. On
 * construction the message becomes either text or a media part that the item owns; measure() then
 * finds the natural size and resize() the height for a given row width. draw(), hasPoint(),
 * getState() and getSymbol() all start from bubble(), which works out the bubble's place afresh
 * from the history's width, so what is painted and what reacts to the mouse agree. Burn messages
 * are tested before media and text, and show a fixed icon and phrase in place of their content.
 * Layout reads maxWidth, so measure() has to run before resize(), and resize() before painting,
 * which reads height.
 */
#include "history/history_message.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/media_setup.h"
#include "app/services.h"
#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "gui/text/text_commands.h"
#include "gui/text/text_style.h"
#include "history/history.h"
#include "history/history_helpers.h"
#include "history/history_style.h"
#include "history/history_text_options.h"
#include "history/media_articles.h"
#include "history/media_audio.h"
#include "history/media_card.h"
#include "history/media_common.h"
#include "history/media_document.h"
#include "history/media_photo.h"
#include "history/media_video.h"
#include "history/media_vote.h"
#include "history/media_webpage.h"
#include "history/message_links.h"
#include "history/message_preview.h"
#include "lang/langfill.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

int rowMargins() {
    return historyMsgMargin.left() + historyMsgMargin.right();
}

int paddings() {
    return historyMsgPadding.left() + historyMsgPadding.right();
}

int nameHeight() {
    return historyMsgNameFont->height;
}

// Pixmaps count device pixels while layout counts logical ones: 70 pixels at a ratio of 2 give 35.
// A missing picture gives the default QSize, whose sides are -1 and not 0.
QSize logicalPictureSize(const QPixmap* picture) {
    if (!picture || picture->isNull()) {
        return QSize();
    }
    return picture->size() / picture->devicePixelRatio();
}

const QPixmap* burnIcon() {
    return App::mediaPicture(App::MediaPicture::burn_35);
}

QSize burnIconSize() {
    return logicalPictureSize(burnIcon());
}

RichText burnText() {
    RichText text;
    text.setText(historyMsgBurnFont, langText(lng_message_burn), historyTextOptions().burn);
    return text;
}

// Seven characters: the command mark, the colour code, the four channels as one character each,
// and the closing mark. Opaque red carries 255, 0, 0, 255 in the middle. A channel lies in 0 to
// 255, so it fits in a QChar.
QString colorCommandText(const QColor& color) {
    const QChar command[] = {QChar(TextCommand),   QChar(ushort(CmdColor)),   QChar(ushort(color.red())),
                             QChar(ushort(color.green())), QChar(ushort(color.blue())), QChar(ushort(color.alpha())),
                             QChar(TextCommand)};
    return QString(command, 7);
}

QString colorEndCommandText() {
    const QChar command[] = {QChar(TextCommand), QChar(ushort(CmdNoColor)), QChar(TextCommand)};
    return QString(command, 3);
}

// The bubble's fill, shadow and corners by direction and selection.
void paintBubble(QPainter& p, const QRect& r, bool out, bool selected) {
    MediaCommon::paintBubble(p, r, out, selected);
}

}  // namespace

// The message must not be null, as both links read its conversation and id at once. A message that
// carries media goes through initMedia(), unless it is a burn message: then null is passed, and
// the item starts with neither a part nor a text. Any other message is laid out as plain text.
HistoryMessage::HistoryMessage(History* history, HistoryItemBlock* block, Xmpp::Message* message)
    : HistoryItem(history, block, message),
      resendLink_(std::make_shared<FailedMsgResendLink>(message->with(), message->uniqueId())),
      readStateLink_(std::make_shared<GroupReadStateLink>(message->with(), message->uniqueId())),
      text_(int(historyMsgMinWidth)) {
    updateTime();
    initMedia(carriesMedia() && !isBurnMessage() ? message : nullptr);
    if (!carriesMedia()) {
        setTextFromMessage();
    }
}

// The item owns its part. The part is unlinked while the item is still whole, and only then
// deleted.
HistoryMessage::~HistoryMessage() {
    if (media_) {
        media_->unlinkItem(this);
        delete media_;
    }
}

bool HistoryMessage::isReply() const {
    return message() && message()->replyInfo();
}

// Tells what the message is, not whether a part exists: for a burn message this can be true while
// media_ is null. Layout and painting therefore test media_ itself.
bool HistoryMessage::carriesMedia() const {
    return message() && isShowableMessage(message());
}

void HistoryMessage::setTextFromMessage() {
    // Command codes in a peer's text are shown as spaces, never obeyed;
    // the layout finds the text's entities itself.
    laidOutContent_ = message()->content();
    setText(cleanTextCommands(laidOutContent_), TextEntities());
}

// Expects media_ to be null, since it is overwritten without a delete; recreateMedia() clears it
// first. A null source leaves both the part and the text as they are.
void HistoryMessage::initMedia(Xmpp::Message* source) {
    // A media message without a part of its kind shows its bubble and time
    // corner. A text with an article keeps its text.
    if (!source) {
        return;
    }
    switch (source->type()) {
    case Xmpp::Message::Image:
        media_ = new HistoryPhoto(source, QString(), this);
        break;
    case Xmpp::Message::Video:
        media_ = new HistoryVideo(source, QString(), this);
        break;
    case Xmpp::Message::Audio:
        media_ = new HistoryAudio(source);
        break;
    case Xmpp::Message::File:
        media_ = new HistoryDocument(source);
        break;
    case Xmpp::Message::Card:
        media_ = new HistoryContact(source->content());
        break;
    case Xmpp::Message::GroupVote:
        media_ = new HistoryVote(source->with(), source->content());
        break;
    case Xmpp::Message::GroupReview:
        media_ = new HistoryReview(source->with(), source->content());
        break;
    case Xmpp::Message::Share:
        media_ = new HistoryShare(source->content(), App::webPageFromShare(source->uniqueId(), source->content()));
        break;
    case Xmpp::Message::Text:
        // The preview of its link's article takes the text's place; the
        // text stays laid out for copying and the chat list.
        if (!source->attachment().aTitle.isEmpty()) {
            // The text goes in before the part exists: once media_ is set, setText() ignores an
            // empty text.
            setTextFromMessage();
            media_ = new HistoryWebPage(App::webPageFromArticle(source->uniqueId(), source->attachment()));
        }
        break;
    case Xmpp::Message::ChannelArticle: {
        // The part depends on the chat, not on the message: a chat the store does not know is
        // handled like one that is no channel.
        Xmpp::Peer* chat = Xmpp::XmppPeerStorage::instance()->peer(source->with());
        if (chat && chat->isChannel()) {
            media_ = new HistoryArticles(source->with(), source->content());
        } else {
            media_ = new HistoryArticle(source->with(), source->content());
        }
        break;
    }
    default:
        break;
    }
    // The part is linked only once media_ points to it. Without a part, a text message gets its
    // own text, and any other type an empty one that still reserves the time corner.
    if (media_) {
        media_->linkItem(this);
    } else if (source->type() == Xmpp::Message::Text) {
        setTextFromMessage();
    } else {
        // No part to show: the bubble still keeps its time corner.
        setText(QString(), TextEntities());
    }
}

// Deletes the old part, so pointers obtained from getMedia() do not outlive this call. With a null
// source the item ends up without a part and keeps the text it had.
void HistoryMessage::recreateMedia(Xmpp::Message* source, bool emitResize) {
    const bool wasShown = media_ && media_->isDisplayed();
    if (media_) {
        media_->unlinkItem(this);
        delete media_;
        media_ = nullptr;
    }
    initMedia(source);
    const bool shown = media_ && media_->isDisplayed();
    // The blank at the end of the text keeps the last line clear of the time corner, and is needed
    // only while no part is displayed. Adding or removing it can change the line breaks, so the
    // cached text size is dropped too.
    if (shown && !wasShown) {
        text_.removeTrailingSpace();
        textWidth_ = textHeight_ = 0;
    } else if (wasShown && !shown) {
        text_.setTrailingSpace(infoWidth() + 17, historyMsgDateFont->height - 5);
        textWidth_ = textHeight_ = 0;
    }
    // The natural size has to be new before the widget hears of the change. The widget is told
    // only when the caller asks for it and a chat view is open.
    measure();
    App::MainWidgetSeam* widget = App::mainWidget();
    if (emitResize && widget && widget->chatView()) {
        widget->itemResized(this);
    }
}

// An existing part takes the new message in place: it is neither measured again nor reported as
// resized, whatever emitResize says. A WebPage or Share part, a missing part and a null source go
// through recreateMedia(), so a null source removes the part.
void HistoryMessage::updateMedia(Xmpp::Message* source, bool emitResize) {
    if (source && media_ && media_->type() != HistoryMedia::WebPage && media_->type() != HistoryMedia::Share) {
        media_->updateFrom(source);
        return;
    }
    recreateMedia(source, emitResize);
}

// The same blank as the trailing space set in setText(), but as command text, so that measure()
// can append it to a quote.
QString HistoryMessage::infoSkipBlock() const {
    return skipBlockCommandText(infoWidth() + 17, historyMsgDateFont->height - 5);
}

// With a part in place an empty text is ignored and the present one stays. Without entities the
// layout looks for links itself; given entities are taken as the marking instead.
void HistoryMessage::setText(const QString& text, const TextEntities& entities) {
    if (media_ && text.isEmpty()) {
        return;
    }
    if (entities.empty()) {
        text_.setText(baseMessageFont, text, historyTextOptions().message);
    } else {
        text_.setMarkedText(baseMessageFont, text, entities, historyTextOptions().message);
    }
    if (!media_ || !media_->isDisplayed()) {
        text_.setTrailingSpace(infoWidth() + 17, historyMsgDateFont->height - 5);
    }
    // A zero width makes the next resize() compute the text height again, even when the row's
    // width has not changed.
    textWidth_ = textHeight_ = 0;
}

// Prefers the quoted message from the store, and accepts it only from the same conversation: an id
// that belongs to another chat must not bring that chat's text in here. Otherwise the copy carried
// by this message is used, and drawQuote() marks it as unverified.
HistoryMessage::Quote HistoryMessage::quote() const {
    Quote result;
    if (!message()) {
        return result;
    }
    const Xmpp::Attachment attachment = message()->attachment();
    const Xmpp::Message* quoted =
        attachment.rMsgUid.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(attachment.rMsgUid);
    if (quoted && quoted->with() == message()->with()) {
        result.sender = quoted->src();
        // A quoted message that is still to be burnt shows the burn phrase, so quoting does not
        // reveal its content.
        result.text = quoted->burnType() == Xmpp::Message::BurnShould
                          ? langText(lng_in_dlg_burn_recv)
                          : quoteText(quoted->type(), quoted->content());
        result.verified = true;
        return result;
    }
    // Keeps what stands before the first '@', or the whole text when there is none.
    result.sender = attachment.rMsgSrc.section(QLatin1Char('@'), 0, 0);
    result.text = quoteText(attachment.rMsgType, attachment.rMsgContent);
    return result;
}

// Finds the natural width and height, as if the row had no limit. A burn message is sized from its
// icon and phrase, a part measures itself, and a text takes its longest line plus paddings.
void HistoryMessage::measure() {
    // The text is laid out again only when the message's text changed since.
    if (!carriesMedia() && message() && message()->content() != laidOutContent_) {
        setTextFromMessage();
    }
    if (isBurnMessage()) {
        const QSize icon = burnIconSize();
        // Four left paddings in all. With a padding of 10, a phrase 120 wide and an icon 35 wide
        // this is 30 + 120 + 10 + 35 = 195. drawBubble() uses the same sum, so the two must change
        // together.
        maxWidth = 3 * historyMsgPadding.left() + burnText().maxWidth() + historyMsgPadding.left() + icon.width();
        if (media_) {
            media_->maxWidth = media_->width = maxWidth;
        }
        minHeight = historyMsgPadding.top() + 2 * historyMsgPadding.bottom() + icon.height();
        if (showsSenderName()) {
            minHeight += nameHeight() + historyMsgPadding.top();
        }
    } else if (media_) {
        media_->measure(this);
        maxWidth = media_->maxWidth;
        minHeight = media_->minHeight;
    } else {
        int natural = text_.maxWidth();
        if (isReply()) {
            const Quote q = quote();
            quoteText_.setText(baseMessageFont, q.text + infoSkipBlock(), historyTextOptions().message);
            // The text and the quote share one column, so the wider one counts, and the indent is
            // added once. With a text of 80, a quote of 150 and an indent of 10 the result is 160.
            natural = qMax(natural, quoteText_.maxWidth()) + int(historyMsgReplyIndent);
        }
        maxWidth = natural + paddings();
        minHeight = text_.minHeight();
    }
    fitNameWidth();
}

bool HistoryMessage::fitsNameLine() const {
    return !media_ && showsSenderName();
}

void HistoryMessage::fitNameWidth() {
    if (fitsNameLine()) {
        fitNameWidth(senderNameText().maxWidth());
    }
}

// Only ever widens the bubble, so a short text under a long sender name does not cut the name.
// Items with a part or without a name line are left alone.
void HistoryMessage::fitNameWidth(int nameWidth) {
    if (fitsNameLine()) {
        maxWidth = qMax(maxWidth, nameWidth + paddings());
    }
}

// Lays the item out for a row width and stores the height it returns. A width below the minimum
// changes nothing and gives back the previous height.
int HistoryMessage::resize(int width) {
    if (width < int(historyMsgMinWidth)) {
        return height;
    }
    int w = width - rowMargins();
    const int name = showsSenderName() ? nameHeight() : 0;
    if (isBurnMessage()) {
        height = historyMsgPadding.top() + 2 * historyMsgPadding.bottom() + burnIconSize().height() +
                 historyMsgPadding.bottom();
        if (name) {
            height += name + historyMsgPadding.top();
        }
    } else if (media_) {
        height = media_->resize(w, this) + historyMsgPadding.bottom();
    } else {
        // The lower bound leaves at least one pixel for text after the paddings. With paddings of
        // 20 and a maximum of 400, a row of 600 gives w = 400 and a text width of 380, less the
        // indent for a reply.
        w = qBound(paddings() + 1, w, int(historyMsgMaxWidth));
        int tw = qMax(0, w - paddings());
        if (isReply()) {
            tw -= int(historyMsgReplyIndent);
        }
        // Breaking the text into lines is the costly step, so it runs only when the width differs
        // from the cached one. Whoever changes text_ must therefore reset textWidth_.
        if (tw != textWidth_) {
            textWidth_ = tw;
            textHeight_ = text_.heightForWidth(tw);
        }
        // A reply stacks the quote above its text. A plain text whose natural width fits takes the
        // measured natural height instead of the computed one.
        int body = textHeight_;
        if (isReply()) {
            body = quoteHeight() + textHeight_ + historyMsgPadding.top();
        } else if (w >= maxWidth) {
            body = minHeight;
        }
        height = body + name + historyMsgPadding.bottom() + historyMsgPadding.top() + historyMsgMargin.top() +
                 historyMsgMargin.bottom();
    }
    return height;
}

// Gives the bubble's left edge and width in item coordinates. The width starts as the row without
// its margins and shrinks twice: to the cap of the part or text, then to the natural width. A
// result below 1 means there is no room, and callers stop there.
HistoryMessage::Bubble HistoryMessage::bubble() const {
    const int W = history()->width;
    Bubble b;
    b.left = isOutgoing() ? historyMsgMargin.right() : historyMsgMargin.left();
    b.width = W - rowMargins();
    const bool centred = media_ && media_->type() == HistoryMedia::Articles;
    const int cap = media_ ? qMin(media_->maxWidth, media_->width) : int(historyMsgMaxWidth);
    if (b.width > cap) {
        if (centred) {
            b.left = (W - cap) / 2;
        } else if (isOutgoing()) {
            // Shrinking moves the left edge of an outgoing bubble, so its right edge stays put. In
            // a row of 600 with margins of 50 left and 10 right, the bubble starts at 10 with
            // width 540; a cap of 400 moves it to 150, and a natural width of 120 to 430. The
            // right edge stays at 550.
            b.left += b.width - cap;
        }
        b.width = cap;
    }
    // Taken before the skip is added: the avatar stands where the bubble would have been.
    b.avatarLeft = b.left;
    if (showsSenderName()) {
        b.left += int(historyMsgAvatarSkip);
    }
    if (b.width < 1) {
        return b;
    }
    if (b.width >= maxWidth) {
        if (centred) {
            b.left = (W - maxWidth) / 2;
        } else if (isOutgoing()) {
            b.left += b.width - maxWidth;
        }
        b.width = maxWidth;
    }
    return b;
}

// The area of the text alone, below the name and the quote. The second corner is inclusive, hence
// the -1: for a bubble at 100 of width 200 and side paddings of 10 the text runs from 110 to 289,
// which is 180 pixels. A reply's indent here matches the one taken off in resize().
QRect HistoryMessage::textRect(const Bubble& b) const {
    int top = historyMsgMargin.top() + historyMsgPadding.top();
    int left = b.left + historyMsgPadding.left();
    if (showsSenderName()) {
        top += nameHeight();
    }
    if (isReply()) {
        top += quoteHeight();
        left += int(historyMsgReplyIndent);
    }
    return QRect(QPoint(left, top), QPoint(b.left + b.width - historyMsgPadding.right() - 1,
                                           height - historyMsgPadding.left() - 1));
}

// Left of the bubble, in the middle of the item's height. draw() and getState() both use it, so
// the clickable area is that of the painted icon.
QRect HistoryMessage::failedIconRect(const Bubble& b) const {
    const QSize icon = logicalPictureSize(App::mediaPicture(App::MediaPicture::msg_send_failed));
    return QRect(b.left - historyMsgPadding.left() - icon.width(), (height - icon.height()) / 2, icon.width(),
                 icon.height());
}

QString HistoryMessage::senderDisplayName() const {
    return sender() ? sender()->fullName() : QString();
}

// In a group the member's display name goes first, with the full name as the fallback. A user with
// an organization label has the name cut to the width here; other names are cut by the caller's
// paintElided().
RichText HistoryMessage::nameLine(int width) const {
    RichText result;
    Xmpp::Peer* from = sender();
    if (!from) {
        return result;
    }
    Xmpp::Peer* chat = chatPeer();
    QString name;
    if (chat && chat->isGroup() && from->isUser()) {
        name = Xmpp::XmppPeerStorage::instance()->memberDisplayName(chat->name(), from->name());
    }
    if (name.isEmpty()) {
        name = from->fullName();
    }
    const Xmpp::User* user = from->isUser() ? static_cast<const Xmpp::User*>(from) : nullptr;
    const QString label = user ? user->organizationLabel() : QString();
    if (!name.isEmpty() && !label.isEmpty()) {
        name = elideText(name, historyMsgNameFont->font, label.size() - 1, width);
    }
    result.setText(historyMsgNameFont, name, historyTextOptions().names);
    return result;
}

// Paints from back to front: the highlight, the avatar, the failure icon, then the bubble with its
// content. The avatar comes before the width check, so it shows even when the bubble has no room.
void HistoryMessage::draw(QPainter& p, quint32 selection) const {
    paintItemHighlight(p, this, history()->width);
    const bool selected = selection == FullSelection;
    Bubble b = bubble();
    if (showsSenderName() && sender()) {
        Xmpp::PeerImagePtr avatar = sender()->currentAvatar();
        if (avatar) {
            // Loading is started from painting, so a picture is requested only once its row is
            // drawn.
            if (!avatar->loaded()) {
                avatar->load();
            }
            const int size = int(historyMsgAvatarSize);
            p.drawPixmap(b.avatarLeft, historyMsgMargin.top(), avatar->circled(size, size));
        }
    }
    if (b.width < 1) {
        return;
    }
    if (isOutgoing() && message()->state() == Xmpp::Message::Error) {
        if (const QPixmap* icon = App::mediaPicture(App::MediaPicture::msg_send_failed)) {
            p.drawPixmap(failedIconRect(b).topLeft(), *icon);
        }
    }
    // Comes before the part, so a part created later through updateMedia() is not painted for a
    // burn message.
    if (isBurnMessage()) {
        p.save();
        p.translate(b.left, historyMsgMargin.top());
        drawBubble(p, selected);
        p.restore();
        return;
    }
    if (media_) {
        p.save();
        // Parts paint with the bubble's corner as their origin; hasPoint() and getState() subtract
        // the same offsets before asking them.
        p.translate(b.left, historyMsgMargin.top());
        media_->draw(p, this, selected);
        p.restore();
        return;
    }
    if (hasTextLinks() && !articleRequested) {
        // Asked once, on the first paint; a message that left the store
        // still paints its bubble.
        const_cast<HistoryMessage*>(this)->requestArticleInfo();
    }
    paintBubble(p, QRect(b.left, historyMsgMargin.top(), b.width,
                         height - historyMsgMargin.top() - historyMsgMargin.bottom()),
                isOutgoing(), selected);
    if (showsSenderName()) {
        const int nameWidth = b.width - historyMsgPadding.left() - 1;
        p.setPen(historyMsgNameFg.pen());
        nameLine(nameWidth).paintElided(p, b.left + historyMsgPadding.left(), historyMsgPadding.top(), nameWidth, 1);
    }
    if (isReply()) {
        drawQuote(p, this, b.left, historyMsgPadding.top(), b.width);
    }
    drawText(p, textRect(b), selection);
    p.save();
    // Shifted sideways only: the bottom passed to drawInfo() is still measured from the item's
    // top.
    p.translate(b.left, 0);
    drawInfo(p, b.width, height - historyMsgMargin.bottom(), selected, 0, false);
    p.restore();
}

void HistoryMessage::drawText(QPainter& p, const QRect& r, quint32 selection) const {
    p.setPen(historyMsgTextFg.pen());
    p.setFont(baseMessageFont->font);
    // The text style is shared state outside this item, so it is put back to null after painting;
    // otherwise the next text drawn would take these colours.
    setCurrentTextStyle(isOutgoing() ? &historyMsgOutPalette : &historyMsgInPalette);
    const bool whole = selection == FullSelection;
    // A selection packs its start into the high 16 bits and its end into the low ones: 0x00030007
    // selects from 3 to 7. For FullSelection an empty range is passed, as the bubble's own fill
    // shows the selection.
    text_.paint(p, r.left(), r.top(), r.width(), Qt::AlignLeft, 0, -1, whole ? 0 : quint16(selection >> 16),
                whole ? 0 : quint16(selection & 0xFFFF));
    setCurrentTextStyle(nullptr);
}

// Paints a burn message's bubble with its top left corner at the origin, so the caller has to
// translate the painter first. Width and height repeat the sums in measure().
void HistoryMessage::drawBubble(QPainter& p, bool selected) const {
    const QSize icon = burnIconSize();
    const RichText burn = burnText();
    const int w = qMin(3 * historyMsgPadding.left() + burn.maxWidth() + historyMsgPadding.left() + icon.width(),
                       maxWidth);
    int h = historyMsgPadding.top() + 2 * historyMsgPadding.bottom() + icon.height();
    const bool named = showsSenderName();
    if (named) {
        h += nameHeight() + historyMsgPadding.top();
    }
    paintBubble(p, QRect(0, 0, w, h), isOutgoing(), selected);
    int top = historyMsgPadding.top();
    if (named) {
        p.setPen(historyMsgNameFg.pen());
        nameLine(w - historyMsgPadding.left() - 1).paintElided(p, historyMsgPadding.left(), top,
                                                               w - historyMsgPadding.left() - 1, 1);
        top += nameHeight();
    }
    if (const QPixmap* picture = burnIcon()) {
        p.drawPixmap(historyMsgPadding.left(), top, *picture);
    }
    p.setPen(historyMsgTextFg.pen());
    burn.paintElided(p, 2 * historyMsgPadding.left() + icon.width(), top, w, 1);
    drawInfo(p, w, h, selected, 0, false);
}

// Draws the quote of this very message; the item argument plays no part. The bar is painted first,
// so it appears even when no name is found and the rest is skipped.
void HistoryMessage::drawQuote(QPainter& p, const HistoryItem* item, int left, int top, int width) const {
    (void)item;
    int y = top;
    if (showsSenderName()) {
        y += nameHeight();
    }
    // Two of the three paddings lie left of the text, and the third keeps it off the bubble's
    // right edge.
    width -= 3 * historyMsgPadding.left();
    const QColor bar = (isOutgoing() ? historyReplyOutBarColor : historyReplyInBarColor).color();
    const int descent = historyMsgNameFont->descent;
    p.fillRect(left + historyMsgPadding.left(), y + descent, int(historyQuoteBarWidth), quoteHeight() - descent, bar);
    const Quote q = quote();
    Xmpp::Peer* chat = chatPeer();
    QString name;
    // In a group the sender is looked up as a member of that group; elsewhere the nickname of a
    // user known to the store is used.
    if (chat && chat->isGroup()) {
        name = Xmpp::XmppPeerStorage::instance()->memberDisplayName(chat->name(), q.sender);
    } else if (Xmpp::User* user = q.sender.isEmpty() ? nullptr : Xmpp::XmppPeerStorage::instance()->user(q.sender)) {
        name = user->nickname();
    }
    if (name.isEmpty()) {
        return;
    }
    if (!q.verified) {
        name += QStringLiteral(" (") + langText(lng_msg_reply_unverified) + QLatin1Char(')');
    }
    const int textLeft = left + 2 * historyMsgPadding.left();
    RichText nameText;
    nameText.setText(historyMsgNameFont, name, RichTextOptions{5, 0, 0, DirectionAuto});
    p.setPen(bar);
    nameText.paintElided(p, textLeft, y, width, 1);
    RichText quoted;
    quoted.setText(historyReplyTextFont, q.text, plainRichTextOptions);
    p.setPen(historyReplyTextFg.pen());
    quoted.paintElided(p, textLeft, y + nameHeight(), width, 1);
    p.fillRect(textLeft, y + nameHeight() + historyReplyTextFont->height, width, 1, historyReplySeparatorFg.brush());
}

// Two lines, name and text. It does not look at whether there is a quote at all, so callers test
// isReply() first.
int HistoryMessage::quoteHeight() const {
    return nameHeight() + historyReplyTextFont->height;
}

void HistoryMessage::drawSenderName(QPainter& p, bool selected, int width) const {
    const RichText name = senderNameText();
    // Two paddings belong to the plate and two stay free around it: with a width of 300 and a
    // padding of 6 the name gets at most 276 and the plate 288.
    const int w = qMin(name.maxWidth(), width - 4 * int(historyMsgNamePlatePadding));
    const int skip = int(historyMsgNamePlateSkip);
    App::paintRoundRectColor(p, skip, skip, w + 2 * int(historyMsgNamePlatePadding), nameHeight() + 4,
                             selected ? historyMsgNamePlateBgSelected : historyMsgNamePlateBg);
    QString text = name.exportText();
    Xmpp::Peer* chat = chatPeer();
    const Xmpp::User* user = sender() && sender()->isUser() ? static_cast<const Xmpp::User*>(sender()) : nullptr;
    if (chat && chat->isGroup() && user && !user->organizationLabel().isEmpty()) {
        const QString display = Xmpp::XmppPeerStorage::instance()->memberDisplayName(chat->name(), user->name());
        if (!display.isEmpty()) {
            text = elideText(display, historyMsgNameFont->font, user->organizationLabel().size() - 1, w);
        }
    }
    p.setFont(historyMsgNameFont->font);
    p.setPen(historyMsgNamePlateFg.pen());
    // drawText() takes the baseline, so the font's ascent is added to the top.
    p.drawText(skip + int(historyMsgNamePlatePadding), skip + historyMsgNameFont->ascent, text);
}

bool HistoryMessage::hasPoint(int x, int y) const {
    const Bubble b = bubble();
    if (b.width < 1) {
        return false;
    }
    if (media_) {
        return media_->hasPoint(x - b.left, y - historyMsgMargin.top(), this);
    }
    return QRect(b.left, historyMsgMargin.top(), b.width, height - historyMsgMargin.top() - historyMsgMargin.bottom())
        .contains(x, y);
}

// Tests the areas from the outside in: avatar, failure icon, receipt label, then the part, or the
// name and the text. The first match ends the search. Link and cursor are cleared at the start, so
// an early return reports nothing.
void HistoryMessage::getState(TextLinkPtr& link, int& cursor, int x, int y) const {
    link.reset();
    cursor = CursorNone;
    const Bubble b = bubble();
    const int avatar = int(historyMsgAvatarSize);
    if (showsSenderName() && x >= b.avatarLeft && x < b.avatarLeft + avatar && y >= historyMsgMargin.top() &&
        y < historyMsgMargin.top() + avatar) {
        if (sender()) {
            link = std::make_shared<PeerTextLink>(sender()->name());
        }
        return;
    }
    if (b.width < 1) {
        return;
    }
    if (isOutgoing()) {
        // A failed message offers only the resend link beside its bubble; the receipt label is
        // considered in the other states, and only for a group where someone has read or burnt the
        // message.
        if (message()->state() == Xmpp::Message::Error) {
            if (failedIconRect(b).contains(x, y)) {
                link = resendLink_;
                return;
            }
        } else if (chatPeer() && chatPeer()->isGroup() &&
                   (message()->readState() == Xmpp::Message::groupSomeoneRead ||
                    message()->readState() == Xmpp::Message::groupSomeoneBurnt) &&
                   showReceiptsLabel()) {
            const int h = historyReceiptFont->height + 2 * int(historyMsgStatusLabelPlatePadding);
            const QRect label(b.left - statusLabelWidth_ - historyMsgPadding.left(), (height - h) / 2,
                              statusLabelWidth_, h);
            // statusIconRect_ is relative to the bubble's left edge, while label is already in
            // item coordinates, so only the former is moved.
            if (label.contains(x, y) || statusIconRect_.translated(b.left, 0).contains(x, y)) {
                link = readStateLink_;
                return;
            }
        }
    }
    if (media_) {
        media_->getState(link, cursor, x - b.left, y - historyMsgMargin.top(), this);
        return;
    }
    if (showsSenderName()) {
        const int nameTop = historyMsgPadding.top() + historyMsgMargin.top();
        // The link covers the name's natural width, cut off at the bubble's right padding, so the
        // empty space after a short name does not react.
        if (x >= b.left + historyMsgPadding.left() &&
            x < b.left + historyMsgPadding.left() + senderNameText().maxWidth() &&
            x < b.left + b.width - historyMsgPadding.right() && y >= nameTop && y < nameTop + nameHeight()) {
            if (sender()) {
                link = std::make_shared<PeerTextLink>(sender()->name());
            }
            return;
        }
    }
    QRect r = textRect(b);
    // The text rectangle with its paddings, as getStateInRect takes it.
    r.adjust(-historyMsgPadding.left(), -historyMsgPadding.top(), historyMsgPadding.right(), historyMsgPadding.bottom());
    getStateInRect(link, cursor, x, y, r);
}

void HistoryMessage::getStateInRect(TextLinkPtr& link, int& cursor, int x, int y, const QRect& r) const {
    // right() and bottom() are inclusive, so 1 is added to reach the outer corner: a rectangle at
    // 100 of width 200 has right() 299 and gives 300. The info skip is subtracted and added again,
    // which leaves that corner unchanged.
    const bool inTime = pointInTime(r.right() + 1 - historyMsgInfoSkip.x() + historyMsgInfoSkip.x(),
                                    r.bottom() + 1 - historyMsgInfoSkip.y() + historyMsgInfoSkip.y(), x, y, 0);
    const QRect textArea = r.marginsRemoved(historyMsgPadding);
    const RichText::State state = text_.stateAt(x - textArea.left(), y - textArea.top(), textArea.width());
    link = state.link;
    // The time wins over the text for the cursor, but a link found under the point is reported
    // either way.
    cursor = inTime ? CursorTime : state.inText ? CursorText : CursorNone;
}

// An item with a part has no symbols to select, even when it keeps a text behind the part, so the
// cleared values are returned.
void HistoryMessage::getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const {
    symbol = 0;
    after = false;
    upon = false;
    if (media_) {
        return;
    }
    const Bubble b = bubble();
    if (b.width < 1) {
        return;
    }
    const QRect r = textRect(b);
    const RichText::Symbol found = text_.symbolAt(x - r.left(), y - r.top(), r.width());
    symbol = found.symbol;
    after = found.after;
    upon = found.upon;
}

quint32 HistoryMessage::adjustSelection(quint16 from, quint16 to, int type) const {
    return text_.adjustSelection(from, to, type);
}

// A burn message gives only its phrase, so copying does not reveal the content. With the whole
// item selected, the text and the part's text are joined by a space, and an empty one of them adds
// none. A partial selection takes the text alone.
QString HistoryMessage::selectedText(quint32 selection) const {
    if (isBurnMessage()) {
        return langText(isOutgoing() ? lng_in_dlg_burn_sent : lng_in_dlg_burn_recv);
    }
    if (media_ && selection == FullSelection) {
        const QString text = text_.exportText(0, 0xFFFF, 1);
        const QString mediaText = media_->previewText();
        if (!text.isEmpty() && !mediaText.isEmpty()) {
            return text + QLatin1Char(' ') + mediaText;
        }
        return text.isEmpty() ? mediaText : text;
    }
    if (selection == FullSelection) {
        return text_.exportText(0, 0xFFFF, 1);
    }
    return text_.exportText(int(selection >> 16), int(selection & 0xFFFF), 1);
}

// One line for the chat list and notifications. The sender's name is asked for only in groups. A
// part whose phrase is empty falls back to the laid-out text.
QString HistoryMessage::previewText() const {
    Xmpp::Peer* chat = chatPeer();
    const bool group = chat && chat->isGroup();
    if (isBurnMessage()) {
        return HistoryMedia::composePhrase(senderDisplayName(), langText(lng_in_dlg_burn_sent),
                                           langText(lng_in_dlg_burn_recv), isOutgoing(), group);
    }
    QString result;
    if (media_) {
        result = media_->previewPhrase(senderDisplayName(), isOutgoing(), group);
    }
    if (result.isEmpty()) {
        result = text_.exportText(0, 0xFFFF, 0);
    }
    return result;
}

// Empty in a chat with a single user. A history without a peer counts as not being one and gets
// the sender's name.
QString HistoryMessage::notificationHeader() const {
    const Xmpp::Peer* peer = history()->peer();
    return peer && peer->isUser() ? QString() : senderDisplayName();
}

QString HistoryMessage::notificationText() const {
    return cutNotificationText(previewText());
}

// The cache belongs to the caller and is rebuilt only when cachedFor names another item. A changed
// text of the same item is not noticed here, so the caller has to reset cachedFor. An item without
// a sender leaves both untouched.
void HistoryMessage::drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                                 RichText& cache) const {
    if (cachedFor != this && sender()) {
        cachedFor = const_cast<HistoryMessage*>(this);
        const QString text = previewText();
        const Xmpp::Peer* peer = history()->peer();
        const RichTextOptions options{0, 0, 1, DirectionAuto};
        // Parts and burn messages are left out because previewText() has already composed their
        // phrase with the direction and the name.
        if (((peer && peer->isGroup()) || isOutgoing()) && !media_ && !isBurnMessage()) {
            const QString from = sender()->name() == Xmpp::XmppManager::currentUsername()
                                     ? langText(lng_from_you)
                                     : senderNameText().exportText();
            // The colour marks are the template's: they become commands
            // before the name and the text go in, which may hold the same
            // marks and show them as written.
            QString withFrom = langText(lng_message_with_from__tagged);
            withFrom.replace(QLatin1String("[c]"), colorCommandText(historyDialogPreviewPalette.linkColor.color()));
            withFrom.replace(QLatin1String("[/c]"), colorEndCommandText());
            // The result is laid out with commands enabled, so codes in the name and the text are
            // cleaned first; otherwise a peer could colour the preview.
            const QString tagged = langFillTags(withFrom, {{lt_from, cleanTextCommands(from)},
                                                           {lt_message, cleanTextCommands(text)}});
            cache.setText(historyDialogsPreviewFont, tagged, RichTextOptions{RichTextCommands, 0, 1, DirectionAuto});
        } else {
            cache.setText(historyDialogsPreviewFont, text, options);
        }
    }
    p.setFont(historyDialogsPreviewFont->font);
    p.setPen((active ? historyDialogsPreviewFgActive : media_ ? historyDialogsPreviewMediaFg : historyDialogsPreviewFg)
                 .pen());
    setCurrentTextStyle(active ? &historyDialogPreviewPaletteActive : &historyDialogPreviewPalette);
    // Whole lines only, as the division drops the rest: a height of 40 with a line of 18 gives 2.
    cache.paintElided(p, r.left(), r.top(), r.width(), r.height() / historyDialogsPreviewFont->height);
    setCurrentTextStyle(nullptr);
}

bool HistoryMessage::allowsForward() const {
    return media_ ? media_->allowsForward() : true;
}

bool HistoryMessage::allowsCopy() const {
    return media_ ? media_->allowsCopy() : true;
}

// The item keeps ownership, and a later updateMedia() may delete the part, so the pointer is not
// to be stored.
HistoryMedia* HistoryMessage::getMedia(bool inOverview) const {
    (void)inOverview;
    return media_;
}

// The text as laid out, in which command codes have become spaces, so it can differ from the
// message's content.
QString HistoryMessage::originalText() const {
    return text_.exportText(0, 0xFFFF, 1);
}

TextEntities HistoryMessage::originalEntities() const {
    return text_.entities();
}

// The list may hold null entries, so a list that is not empty does not yet prove there is a link.
bool HistoryMessage::hasTextLinks() const {
    for (const TextLinkPtr& link : text_.links()) {
        if (link) {
            return true;
        }
    }
    return false;
}

bool HistoryMessage::mediaIsBusy() const {
    return media_ && media_->mediaIsBusy();
}

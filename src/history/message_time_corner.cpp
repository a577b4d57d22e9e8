// The time corner of a message bubble: its time, attention and security
// pictures, the group read count and the delivery status.
#include "history/history_message.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "app/services.h"
#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "history/history.h"
#include "history/history_style.h"
#include "lang/langtext.h"
#include "painting/round_rect.h"
#include "style/style_constants.h"
#include "style/style_geometry.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/usersettings.h"

#include <QPainter>

namespace {

// Measures with the date font, the one drawInfo paints with, so the cached widths match what is
// drawn.
int timeWidthOf(const QString& text) {
    return App::textWidth(text, historyMsgDateFont->font);
}

QSize pictureSize(const QPixmap* picture) {
    // Layout works in logical pixels: a picture 30 pixels wide with a device pixel ratio of 2
    // counts as 15. A missing picture gives an empty QSize, whose width and height are -1.
    return picture && !picture->isNull() ? picture->size() / picture->devicePixelRatio() : QSize();
}

}  // namespace

QString formatReadCount(int count) {
    // Zero and negative counts read as "1"; callers that want no label at all for a negative count
    // test for that before calling.
    if (count <= 0) {
        return QStringLiteral("1");
    }
    if (count < 10000) {
        return QString::number(count);
    }
    const bool thousands = count < 1000000;
    const int whole = thousands ? count / 1000 : count / 1000000;
    // The tenth is cut off, not rounded, and left out when 0: 12345 gives 12 and 3, so "12.3K",
    // 10000 gives "10K", and 999999 gives "999.9K" rather than spilling over into "1M".
    const int tenth = thousands ? (count / 100) % 10 : (count / 100000) % 10;
    QString result = QString::number(whole);
    if (tenth != 0) {
        result += QLatin1Char('.') + QString::number(tenth);
    }
    return result + QLatin1Char(thousands ? 'K' : 'M');
}

// Derives the icon and the label from the message's state. The two are independent: a result may
// hold either one, both or neither. The message must not be null once receipts are on.
DeliveryStatus deliveryStatus(const Xmpp::Message* message, bool ownChat, bool receipts) {
    DeliveryStatus result;
    // With receipts off even the sending icon is left out.
    if (!receipts) {
        return result;
    }
    // Any state but Success shows as sending, and the read state is not consulted until the
    // message has gone out. This comes before the own-chat test, so a message to oneself still
    // shows that it is being sent.
    if (message->state() != Xmpp::Message::Success) {
        result.icon = DeliveryStatus::Sending;
        return result;
    }
    if (ownChat) {
        return result;
    }
    const Xmpp::Message::ReadStatus read = message->readState();
    if (message->chatType() != Xmpp::Message::GroupChat) {
        if (read == Xmpp::Message::peerReceived) {
            result.icon = DeliveryStatus::Received;
            result.label = langText(lng_receipts_single_received);
        } else if (read == Xmpp::Message::peerRead) {
            result.icon = DeliveryStatus::ReadIcon;
            result.label = langText(message->type() == Xmpp::Message::File ? lng_receipts_single_file_received
                                                                            : lng_receipts_single_read);
        } else {
            // Sent but not yet received has a label and no icon.
            result.label = langText(lng_receipts_single_sent);
        }
        return result;
    }
    switch (read) {
    case Xmpp::Message::groupSomeoneRead:
        // Partly read and partly burnt group messages share the icon that a single chat uses for
        // received.
        result.icon = DeliveryStatus::Received;
        result.label = langText(lng_receipts_group_someone_read);
        break;
    case Xmpp::Message::groupSomeoneBurnt:
        result.icon = DeliveryStatus::Received;
        result.label = langText(lng_receipts_group_someone_burnt);
        break;
    case Xmpp::Message::groupAllRead:
        result.icon = DeliveryStatus::ReadIcon;
        result.label = langText(lng_receipts_group_all_read);
        break;
    default:
        // Nobody has read it yet, so a message to be burnt is labelled as not burnt instead of
        // sent.
        result.label = langText(message->burnType() == Xmpp::Message::BurnShould ? lng_receipts_group_not_burnt
                                                                                  : lng_receipts_group_sent);
        break;
    }
    return result;
}

bool showReceiptsLabel() {
    return Xmpp::userSetting(Xmpp::currentUserJid()).showReceiptsLabel;
}

// Recomputes the cached labels and their widths together. infoWidth, pointInTime and drawInfo read
// these fields without measuring again, so a label must not change without its width.
void HistoryMessage::updateTime() {
    setDate(messageDate(message()->timestamp()));
    timeLabel_ = date().toString(QStringLiteral("hh:mm"));
    timeLabelWidth_ = timeWidthOf(timeLabel_);
    // A negative count means that the message has no counter; the empty label then takes no room
    // and is not drawn.
    readCountLabel_ = readCount_ >= 0 ? formatReadCount(readCount_) : QString();
    readCountLabelWidth_ = timeWidthOf(readCountLabel_);
}

void HistoryMessage::setReadCount(int count) {
    // A known count may grow but not shrink, so a late answer of 3 after 5 is ignored. A negative
    // count passes this test and removes the counter.
    if (count == readCount_ || (count >= 0 && readCount_ >= 0 && readCount_ > count)) {
        return;
    }
    const int oldWidth = readCountLabelWidth_;
    readCount_ = count;
    readCountLabel_ = readCount_ >= 0 ? formatReadCount(readCount_) : QString();
    readCountLabelWidth_ = timeWidthOf(readCountLabel_);
    App::MainWidgetSeam* widget = App::mainWidget();
    // With an unchanged width the bubble keeps its layout and a repaint is enough, as when "1000"
    // becomes "1001" in a font with equally wide digits. Going from 9 to 10 takes the longer path
    // below.
    if (readCountLabelWidth_ == oldWidth) {
        if (widget) {
            widget->repaintHistoryItem(history()->peerName(), this);
        }
        return;
    }
    if (!media_ || !media_->isDisplayed()) {
        // The text ends with a blank stretch in which the corner is painted. It has to follow
        // infoWidth(), or the last line of text would run under a wider counter.
        text_.setTrailingSpace(infoWidth() + 17, historyMsgDateFont->height - 5);
    }
    textWidth_ = textHeight_ = 0;
    measure();
    if (widget) {
        widget->itemResized(this);
    }
}

// The room for the counter's icon, text and gap, or 0 without a label, so that the corner closes
// up when there is no counter.
int HistoryMessage::readCountWidth() const {
    if (readCountLabel_.isEmpty()) {
        return 0;
    }
    return int(historyMsgCounterWidth) + readCountLabelWidth_ + int(historyMsgCounterLabelSkip);
}

// Total width of the corner, from the counter on the left to the status icon's place on the right.
// Outgoing messages reserve that place whether or not an icon is shown, so the bubble does not
// change size as the delivery state advances.
int HistoryMessage::infoWidth() const {
    int result = timeLabelWidth_ + int(historyMsgTimeSkip) + readCountWidth();
    if (isOutgoing()) {
        result += int(historyMsgStatusSkip);
    }
    return result + int(historyMsgTimeSkip);
}

// Repeats the inset that drawInfo applies for each type, so the two must be changed together.
// Types other than 0 and 1 take right and bottom as they are.
bool HistoryMessage::pointInTime(int right, int bottom, int x, int y, int type) const {
    if (type == 0) {
        right -= historyMsgInfoSkip.x();
        bottom -= historyMsgInfoSkip.y();
    } else if (type == 1) {
        right -= historyMsgInfoImgSkip.x();
        bottom -= historyMsgInfoImgSkip.y();
    }
    const int h = historyMsgDateFont->height;
    // The counter lies left of the tested rectangle, so a point on it does not count as the time.
    return QRect(right - infoWidth() + readCountWidth(), bottom - h, timeLabelWidth_, h).contains(x, y);
}

// Paints the corner leftwards from its bottom right point: counter, attention and security
// pictures, time, then the delivery status. Although const, it records where the icon was painted
// in statusIconRect_.
void HistoryMessage::drawInfo(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const {
    const bool out = isOutgoing();
    p.setFont(historyMsgDateFont->font);
    bool paintCorner = true;
    if (type == 0) {
        right -= historyMsgInfoSkip.x();
        bottom -= historyMsgInfoSkip.y();
        p.setPen(selected ? (out ? historyMsgOutDateFgSelected : historyMsgInDateFgSelected).pen()
                          : historyMsgTimeFg.pen());
    } else if (type == 1) {
        right -= historyMsgInfoImgSkip.x();
        bottom -= historyMsgInfoImgSkip.y();
        p.setPen(historyMsgDateImgFg.pen());
        // For type 1 the plate, time and counter appear only over the picture, while the delivery
        // status below is still handled.
        paintCorner = overPicture;
    }
    const StyleFont& font = historyMsgDateFont;
    const int x0 = right - infoWidth();
    const int y0 = bottom - font->height;
    if (paintCorner) {
        if (type == 1) {
            const QSize pad = historyMsgDateImgPadding;
            // The plate is the corner grown by the padding on each side, and it is painted first
            // so that the text and icons lie on top.
            App::paintRoundRect(p, x0 - pad.width(), y0 - pad.height(), infoWidth() + 2 * pad.width(),
                                font->height + 2 * pad.height(),
                                (selected ? historyMsgDateImgBgSelected : historyMsgDateImgBg).brush(),
                                selected ? 6 : 5);
        }
        int x = x0 + readCountWidth();
        const QPixmap* security = App::mediaPicture(App::MediaPicture::security_15);
        // The security picture's size sets the slot for both pictures, which keeps the attention
        // picture on the same line and at the same step.
        const QSize slot = pictureSize(security);
        if (message()->attention()) {
            if (const QPixmap* star = App::mediaPicture(App::MediaPicture::attention_message)) {
                p.drawPixmap(x, bottom - 2 - slot.height(), *star);
            }
            x += slot.width() + int(historyMsgDateIconSkip);
        }
        if (message()->security() && security) {
            p.drawPixmap(x, bottom - 2 - slot.height(), *security);
        }
        // The slot is skipped even when no security picture was drawn, so the time stays in the
        // same place with and without it.
        p.drawText(x + slot.width() + int(historyMsgDateIconSkip), y0 + font->ascent, timeLabel_);
        if (!readCountLabel_.isEmpty()) {
            const SpriteRect& icon =
                type == 1 ? historyMsgCounterImgIcon
                          : out ? (selected ? historyMsgCounterOutIconSelected : historyMsgCounterOutIcon)
                                : (selected ? historyMsgCounterInIconSelected : historyMsgCounterInIcon);
            const QRect iconRect(x0, bottom - 4 - int(historyMsgCounterHeight), int(historyMsgCounterWidth),
                                 int(historyMsgCounterHeight));
            p.drawPixmap(iconRect.topLeft(), guiMedia().sprite, icon);
            p.drawText(x0 + int(historyMsgCounterWidth) + int(historyMsgCounterTextSkip), bottom - font->descent,
                       readCountLabel_);
            // Holds the counter's icon for now; drawStatus runs afterwards and overwrites it if it
            // paints an icon of its own.
            statusIconRect_ = iconRect;
        }
    }
    if (out) {
        drawStatus(p, right, bottom, selected, type, overPicture);
    }
}

void HistoryMessage::drawStatus(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const {
    const Xmpp::Peer* peer = history()->peer();
    const DeliveryStatus status = deliveryStatus(message(), peer && peer->isSelf(), showReceiptsLabel());
    const int size = int(historyMsgStatusIconSize);
    // This condition covers the icon alone: for type 1 without the pointer flag overPicture the
    // icon is dropped, but the label further down is still painted.
    if (status.icon != DeliveryStatus::NoIcon && (type != 1 || overPicture)) {
        const bool picture = type == 1;
        const SpriteRect* icon = nullptr;
        switch (status.icon) {
        case DeliveryStatus::Sending:
            icon = picture ? &historyMsgSendingImgIcon : &historyMsgSendingIcon;
            break;
        case DeliveryStatus::Received:
            icon = picture ? &historyMsgReceivedImgIcon
                           : selected ? &historyMsgReceivedIconSelected : &historyMsgReceivedIcon;
            break;
        default:
            icon = picture ? &historyMsgReadImgIcon : selected ? &historyMsgReadIconSelected : &historyMsgReadIcon;
            break;
        }
        // The icon's box reaches 3 pixels right of the inset corner and 1 pixel below it.
        const QRect rect(right + 3 - size, bottom + 1 - size, size, size);
        p.drawPixmap(rect.topLeft(), guiMedia().sprite, *icon);
        statusIconRect_ = rect;
    }
    if (status.label.isEmpty()) {
        return;
    }
    // Left of the bubble, centred on the whole item.
    p.save();
    p.translate(-int(historyMsgStatusLabelShift), 0);
    const StyleFont& font = historyReceiptFont;
    const int tw = App::textWidth(status.label, font->font);
    statusLabelWidth_ = tw;
    const int padding = int(historyMsgStatusLabelPadding);
    const int h = font->height + 2 * int(historyMsgStatusLabelPlatePadding);
    // The shift added here cancels the translation above. With a shift of 100, a padding of 4 and
    // a text 50 wide, plateRight is 88 and the plate spans 38 to 96, which is -62 to -4 from the
    // item's left edge. The gap therefore equals the padding, whatever the shift.
    const int plateRight = int(historyMsgStatusLabelShift) - 3 * padding;
    const App::ChatBackground& background = App::chatBackground();
    App::paintRoundRect(p, plateRight - tw, (height - h) / 2, tw + 2 * padding, h, background.serviceColor.brush(),
                        HistoryCorners::Service);
    p.setFont(font->font);
    p.setPen(historyReceiptFg.pen());
    // The text starts one padding inside the plate, and its baseline is the centred line's top
    // plus the ascent.
    p.drawText(plateRight + padding - tw, (height - font->height) / 2 + font->ascent, status.label);
    p.restore();
}

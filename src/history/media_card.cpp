/*
 * Turns a contact card's JSON into a bubble that shows the subject's kind, avatar, nickname and
 * id. The constructor reads the fields, asks the session about the subject and prepares the texts.
 * After that peer() ties the card to the peer store, and painting, hit testing and the forwarding
 * rule all go through it. measure() sets the height and final maximum width that draw() and
 * getState() work with, so it has to run before them.
 */
#include "history/media_card.h"

#include "core/text_checks.h"
#include "gui/image.h"
#include "gui/text/text_style.h"
#include "history/default_avatars.h"
#include "history/history_helpers.h"
#include "history/media_common.h"
#include "history/peer_store_generation.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

int avatarSide() {
    return int(historyCardAvatarSize);
}

int padX() {
    return int(historyCardPaddingX);
}

int padY() {
    return int(historyCardPaddingY);
}

// The texts' column: right of the avatar.
int textLeft() {
    return padX() + avatarSide() + padX();
}

// The card's subject as the server knows it. Only the server's answer is
// stored; the card's own fields never reach the peer store.
void askServerAbout(const QString& name) {
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    if (!session || name.isEmpty()) {
        return;
    }
    // The first form that matches decides which search is sent; a name of none of these forms
    // sends nothing.
    if (App::isUserIdString(name)) {
        session->searchUsers(name);
    } else if (isBotPeerName(name)) {
        session->searchBot(name);
    } else if (isChannelPeerName(name)) {
        session->searchChannel(name);
    }
}

}  // namespace

void askServerAboutCardSubject(const QString& name) {
    if (App::isUserIdPairString(name)) {
        // Asked whatever the store holds: the group's record may have changed.
        if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
            session->searchGroupsForCardMsg(name);
        }
    }
    if (!Xmpp::XmppPeerStorage::instance()->peer(name)) {
        askServerAbout(name);
    }
}

CardFields readCardFields(const QString& content) {
    // Content that is not a JSON object gives an empty object here, and a missing or non-string
    // value gives an empty string, so bad content ends as empty fields rather than as an error.
    const QJsonObject object = QJsonDocument::fromJson(content.toUtf8()).object();
    const auto text = [&object](const char* key) { return object.value(QLatin1String(key)).toString(); };
    // Filled by position: the order has to follow the members of CardFields.
    return {text("name"), text("velkid"), text("nickname"), text("photo_thumb_url")};
}

int cardLabelKey(const QString& name) {
    if (App::isUserIdString(name)) {
        return lng_friend_card;
    }
    if (App::isUserIdPairString(name)) {
        return lng_group_card;
    }
    if (isBotPeerName(name)) {
        return lng_bot_card;
    }
    if (isChannelPeerName(name)) {
        return lng_channel_card;
    }
    // The constructor turns this into an empty title.
    return -1;
}

HistoryContact::HistoryContact(const QString& content) : content_(content), fields_(readCardFields(content)) {
    askServerAboutCardSubject(fields_.name);
    // Called for its effect: if the store already holds the subject, its avatar starts loading
    // before the first paint.
    peer();
    // Provisional, until measure() sets the fixed width.
    maxWidth = int(historyCardInitialWidth);
    const StyleFont& font = historyCardFont;
    velkIdText_.setText(font, fields_.velkId, plainRichTextOptions);
    const int label = cardLabelKey(fields_.name);
    titleText_.setText(font, label < 0 ? QString() : langText(label), plainRichTextOptions);
    // The nickname's full width is kept so that draw() elides it only when the room is smaller.
    nicknameWidth_ = font->metrics.horizontalAdvance(fields_.nickname);
}

Xmpp::Peer* HistoryContact::peer() const {
    // A generation of the store is checked instead of the pointer itself,
    // which a removal may have freed.
    const int generation = peerStoreGeneration();
    // A miss is remembered as well: after a failed lookup at generation 5, later calls return null
    // without searching until the generation is no longer 5.
    if (generation != lookedUpAt_) {
        lookedUpAt_ = generation;
        Xmpp::Peer* found = Xmpp::XmppPeerStorage::instance()->peer(fields_.name);
        // Only a peer other than the last one has its avatar started here; draw() asks again for a
        // picture that is still not loaded.
        if (found && found != peer_) {
            if (Xmpp::PeerImagePtr avatar = found->currentAvatar(); avatar && !avatar->loaded()) {
                avatar->load();
            }
        }
        // Stored even when null, so that a peer gone from the store is not handed out again.
        peer_ = found;
    }
    return peer_;
}

QString HistoryContact::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_card_sent), langText(lng_in_dlg_card_recv), out, withName);
}

bool HistoryContact::allowsForward() const {
    Xmpp::Peer* subject = peer();
    if (!subject) {
        return false;
    }
    // The cast is valid only behind isBot(). A bot has to be public to be forwarded, while any
    // other subject the store holds may be.
    const Xmpp::Bot* bot = subject->isBot() ? static_cast<const Xmpp::Bot*>(subject) : nullptr;
    return !bot || bot->isPublic();
}

void HistoryContact::measure(const HistoryItem* parent) {
    // This is the stack that draw() lays out: padding, name line, quote, title, avatar, padding. A
    // part added in one place has to be added in the other, or the bubble and its contents no
    // longer fit.
    minHeight = padY() + avatarSide() + padY() + titleText_.minHeight() + MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        minHeight += parent->quoteHeight();
    }
    height = minHeight;
    // A fixed width: the nickname and the id are elided to it.
    maxWidth = int(historyCardWidth);
}

void HistoryContact::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    // A negative w stands for the width of the last layout.
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    const int H = height;
    const bool outgoing = MediaCommon::isOutgoing(parent);
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), outgoing, selected);
    int top = MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        parent->drawQuote(p, parent, 0, padX(), W);
        top += parent->quoteHeight();
    }
    MediaCommon::paintName(p, parent, padX(), W);

    const StyleFont& font = historyCardFont;
    const QPen status = (outgoing ? (selected ? historyFileStatusOutFgSelected : historyFileStatusOutFg)
                                  : (selected ? historyFileStatusInFgSelected : historyFileStatusInFg))
                            .pen();
    p.setPen(status);
    titleText_.paintElided(p, padX(), padY() + top, maxWidth, 1);
    const int t = titleText_.minHeight();

    // The avatar starts below the title, so everything beside it is shifted by the title's height
    // t as well.
    const int side = avatarSide();
    const QRect avatarBox(padX(), padY() + top + t, side, side);
    Xmpp::Peer* subject = peer();
    const Xmpp::PeerImagePtr avatar = subject ? subject->currentAvatar() : Xmpp::PeerImagePtr();
    if (avatar) {
        if (!avatar->loaded()) {
            avatar->load();
        }
        p.drawPixmap(avatarBox.topLeft(), avatar->rounded(side, side));
    } else {
        // Without a peer, or a peer that has no picture at all.
        p.drawPixmap(avatarBox.topLeft(), defaultCardAvatar()->pixRounded(side, side));
    }
    if (selected) {
        MediaCommon::paintSelectionOverlay(p, avatarBox);
    }

    p.setFont(font->font);
    p.setPen(historyMsgTextFg.pen());
    // One padding stays free at the right. With a padding of 10 and an avatar of 40 the texts
    // start at 60, so a bubble 250 wide leaves 180 for the nickname.
    const int room = W - padX() - textLeft();
    const QString nickname = nicknameWidth_ > room
                                 ? font->metrics.elidedText(fields_.nickname, Qt::ElideRight, qMax(room, 0))
                                 : fields_.nickname;
    p.drawText(textLeft(), padY() + top + int(historyCardNicknameTop) + font->ascent + t, nickname);

    p.setPen(status);
    // The id shares its line with the time, whose width is taken off first. In a narrow bubble the
    // rest can fall below zero, hence the minimum of 1 when painting.
    const int idWidth = W - textLeft() - int(historyCardIdRight) - (parent ? parent->infoWidth() : 0) -
                        int(historyCardTimeSkip);
    velkIdText_.paintElided(p, textLeft(), padY() + top + side - int(historyCardIdBottom) - font->height + t,
                            qMax(idWidth, 1), 1);
    if (parent) {
        parent->drawInfo(p, W, H, selected, 0, false);
    }
}

void HistoryContact::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                              int w) const {
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    // The sender's name goes first, since it lies above the area tested below.
    if (TextLinkPtr sender = MediaCommon::nameLinkAt(parent, padX(), W, x, y)) {
        link = sender;
        return;
    }
    int top = MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        top += parent->quoteHeight() + padX();
    }
    // The card's body sets no link, only the cursor over the time, and that only once the store
    // holds the subject.
    if (x >= 0 && x < W && y >= top && y < height && peer() && parent && parent->pointInTime(W, height, x, y, 0)) {
        cursor = HistoryItem::CursorTime;
    }
}

/*
 * Lays out and paints the bubbles of a peer card, a shared web page, a channel article and a group
 * review or vote. Setting the content parses the message, prepares its texts and pictures, and
 * ends by laying out the info row. The layout methods then derive the bubble's size from style
 * constants and measured text, and paint stacks the parts downwards from the y that paintFrame
 * returns. Painting also stores hitRect_, which the cursor, click and menu code tests, so an item
 * reacts where it was last painted.
 */
#include "historyUI/attention_content_nodes.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/media_setup.h"
#include "app/services.h"
#include "core/text_checks.h"
#include "gui/image.h"
#include "gui/popup_menu.h"
#include "gui/text/text_style.h"
#include "history/default_avatars.h"
#include "history/media_articles.h"
#include "history/shortened_text.h"
#include "history/media_vote.h"
#include "history/message_links.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

const RichTextOptions kOneLine{0, 0, 1, DirectionAuto};

// The room of a review's or vote's subject: right of the logo.
int pollSubjectWidth() {
    // readPoll shortens and measures the subject with this width and paint draws with it, so a
    // change here moves all three together.
    return historyVoteWidth - historyVoteIconLeft - historyVoteIconSize - historyVoteTextSkip -
           historyVotePaddingRight;
}

std::unique_ptr<::Image> storeImage(const QString& cacheName, const QString& key) {
    // Only the object store names a picture: an outside address is never
    // fetched by every reader's client.
    if (!isObjectStoreKey(key)) {
        return nullptr;
    }
    // The caller owns the image and has to cope with null, which is also what a key outside the
    // store gives.
    std::unique_ptr<::Image> image(App::cloudImage(cacheName, key, 0, false, QString(), 0, 0));
    if (image) {
        // Loading starts when the content is set, not at the first paint; a picture that has not
        // arrived yet is simply left out.
        image->requestLoad(false, false);
    }
    return image;
}

bool shows(const ::Image* image) {
    // A picture that loaded without any size counts as not shown, so it is not scaled or drawn.
    return image && image->isLoaded() && image->width() > 0 && image->height() > 0;
}

}  // namespace

// The space above an item's own content, which each bubble height here starts from. With a name of
// 20, a top padding of 8, a reply block of 30 and a skip of 5 it is 63; without a name the padding
// goes too and 35 remain.
int HistoryItemContentBase::nameAndReplyHeight() const {
    int a = senderNameHeight();
    if (a > 0) {
        a += historyMsgPadding.top();
    }
    if (hasReply() && replyBlockHeight() > 0) {
        a += replyBlockHeight() + attentionReplySkip;
    }
    return a;
}

int HistoryItemContentBase::paintFrame(QPainter* painter, const NodePaintContext& context) {
    return paintBubbleFrame(painter, context).top();
}

bool HistoryItemContentBase::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    return cursorOverAreas(pos, shape, {hitRect_});
}

bool HistoryItemContentBase::clickAt(QPoint pos) {
    // The base class gets the click first, so whatever it handles wins over the item's link.
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!hitRect_.contains(pos)) {
        return false;
    }
    if (link_) {
        link_->onClick(Qt::LeftButton);
    }
    // A click inside the area counts as handled even when the item has no link.
    return true;
}

// --- card ---

HistoryItemCard::HistoryItemCard(const QString& id, QObject* parent) : HistoryItemContentBase(id, parent) {}

void HistoryItemCard::setContent(const QString& content) {
    fields_ = readCardFields(content);
    askServerAboutCardSubject(fields_.name);
    // The store may not know the peer yet. Nothing is kept from this lookup: it only gets the
    // avatar loading, and paint looks the peer up again.
    if (Xmpp::Peer* subject = Xmpp::XmppPeerStorage::instance()->peer(fields_.name)) {
        if (Xmpp::PeerImagePtr avatar = subject->currentAvatar(); avatar && !avatar->loaded()) {
            avatar->load();
        }
    }
    idText_.setText(historyFileNameFont, fields_.velkId, kOneLine);
    const int label = cardLabelKey(fields_.name);
    // A negative key means there is no label for this name; the text is then empty, but its line
    // keeps its height in the bubble.
    kindLabel_.setText(historyFileNameFont, label < 0 ? QString() : langText(label), kOneLine);
    layoutInfoWidth();
}

void HistoryItemCard::layoutBubbleWidth() {
    bubbleWidth_ = historyMsgPadding.left() + historyCardWidth + historyMsgPadding.right();
}

void HistoryItemCard::layoutBubbleHeight() {
    bubbleHeight_ = nameAndReplyHeight() + historyFileNameFont->height + historyCardAvatarSize +
                    historyMsgPadding.bottom() + historyMsgPadding.top();
}

void HistoryItemCard::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int pad = historyCardPaddingX, side = historyCardAvatarSize;
    const int L = bubbleRect_.left(), R = bubbleRect_.right();
    painter->setPen((outgoing ? historyFileStatusOutFg : historyFileStatusInFg).pen());
    kindLabel_.paintElided(*painter, L + pad, top, historyCardWidth, 1);
    const int y = top + historyFileNameFont->height;
    // The QRect made from two corners includes both, hence the -1: with y at 100 and a side of 40
    // the bottom is 139 and the height 40.
    hitRect_ = QRect(QPoint(L + pad, y), QPoint(R - pad, y + side - 1));
    // Looked up at each paint, so a peer or avatar that came after setContent shows without
    // setting the content again.
    Xmpp::Peer* subject = Xmpp::XmppPeerStorage::instance()->peer(fields_.name);
    Xmpp::PeerImagePtr avatar = subject ? subject->currentAvatar() : Xmpp::PeerImagePtr();
    if (avatar) {
        painter->drawPixmap(L + pad, y, avatar->rounded(side, side));
    } else if (::Image* fallback = defaultCardAvatar()) {
        painter->drawPixmap(L + pad, y, fallback->pixRounded(side, side));
    }
    const int x = L + pad + side + pad;
    const StyleFont& font = historyFileNameFont;
    painter->setFont(font->font);
    painter->setPen(historyFileNameFg.pen());
    // drawText takes the baseline, so the font's ascent is added to the top of the line.
    painter->drawText(x, y + historyCardNicknameTop + font->ascent, fields_.nickname);
    painter->setPen((outgoing ? historyFileStatusOutFg : historyFileStatusInFg).pen());
    // The id must stop before the info at the right end of the row. With R at 300, x at 70, an
    // info width of 60 and a right padding of 10, 300 - 70 - 77 - 10 leaves 143. A long info text
    // can make this negative, which the qMax below turns into 0.
    const int idWidth = R - x - (infoWidth() + 17) - historyMsgPadding.right();
    idText_.paintElided(*painter, x, y + side - historyCardIdBottom - font->height, qMax(idWidth, 0), 1);
    paintRowEnd(painter, context);
}

// Replaces the link click of the base: a card builds no link_ and opens the peer's profile
// instead. Without a main widget the click is still taken.
bool HistoryItemCard::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    if (!hitRect_.contains(pos)) {
        return false;
    }
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->showPeerProfile(fields_.name);
    }
    return true;
}

// --- shared web page ---

HistoryItemShare::HistoryItemShare(const QString& id, QObject* parent) : HistoryItemContentBase(id, parent) {}
HistoryItemShare::~HistoryItemShare() = default;

void HistoryItemShare::setContent(const QString& content) {
    // The record is only needed while the content is read: the item copies what it shows, and the
    // record is deleted at the end of this method.
    const std::unique_ptr<WebPageRecord> page(App::webPageFromShare(id(), content));
    webUrl_ = page->url;
    title_.setText(historyWebPageTitleFont, page->title, plainRichTextOptions);
    description_.setText(historyShareDescFont, page->description, plainRichTextOptions);
    // The sender names the application; the reader also sees where it leads.
    const QString host = sharedPageAddress(page->url).host();
    // A missing host is tested first, so when neither part is known the footer is just empty. The
    // dot appears only between two parts that are both there.
    const QString footer = host.isEmpty()            ? page->appName
                           : page->appName.isEmpty() ? host
                                                     : page->appName + QStringLiteral(" \u00b7 ") + host;
    appName_.setText(historyShareDescFont, footer, kOneLine);
    link_ = std::make_shared<ShareMsgOpenLink>(page->url);
    // The suffixes give the two pictures of one item different cache names.
    thumb_ = storeImage(id() + QStringLiteral("itemsharethumb"), page->thumbnail);
    icon_ = storeImage(id() + QStringLiteral("itemshareicon"), page->icon);
    layoutInfoWidth();
}

void HistoryItemShare::layoutBubbleWidth() {
    bubbleWidth_ = historyShareWidth;
}

void HistoryItemShare::layoutBubbleHeight() {
    const int inner = historyShareWidth - 2 * attentionPicturePadding.left();
    // Only two lines of the title count: with a line of 20, a title that needs 60 gets 40. paint
    // places everything below the title by titleHeight_, so this has to run before it.
    titleHeight_ = qMin(title_.heightForWidth(inner), 2 * historyWebPageTitleFont->height);
    bubbleHeight_ = nameAndReplyHeight() + titleHeight_ + historyMsgPadding.bottom() + attentionReplySkip +
                    historySharePictureSize + historyArticleBottom + 2 * historyMsgPadding.bottom();
}

void HistoryItemShare::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int L = bubbleRect_.left(), R = bubbleRect_.right();
    const int pad = historySharePadding, picture = historySharePictureSize;
    int x = L + pad;
    const int w = R - x - pad;
    // Room for the thumbnail is kept even while it is not shown, so the description does not break
    // anew when the picture arrives.
    const int textWidth = w - picture - attentionShareThumbSkip - 1;
    // The area reaches from the title to the bottom of the picture; the footer with the
    // application's name does not react.
    hitRect_ = QRect(x, top, w, titleHeight_ + historyMsgPadding.bottom() + picture);
    painter->setPen(historyWebPageInTitleColor.pen());
    title_.paintElided(*painter, x, top, w, 2);
    const int y = top + titleHeight_ + historyMsgPadding.bottom();
    painter->setPen(historyShareDescFg.pen());
    description_.paintElided(*painter, x, y, textWidth, 3);
    if (shows(thumb_.get())) {
        painter->drawPixmap(R - picture - attentionPicturePadding.left(), y, thumb_->pix(picture, picture));
    }
    const int line = y + attentionReplySkip + picture;
    painter->fillRect(L, line, R - L + 1, 1, historyDocSeparatorFg.brush());
    const int y2 = line + historyMsgPadding.bottom();
    if (shows(icon_.get())) {
        const int side = historyShareIconSize;
        painter->drawPixmap(x, y2, icon_->pix(side, side));
        // Only a drawn icon moves the footer to the right; without one the text starts at the left
        // edge.
        x += side + attentionShareIconSkip;
    }
    painter->setPen(historyArticleBubbleDigestFg.pen());
    appName_.paintElided(*painter, x, y2, textWidth, 1);
    paintRowEnd(painter, context);
}

void HistoryItemShare::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (hitRect_.contains(pos)) {
        addContextEntry(menu, ContextAction::OpenSharedPage, langText(lng_context_open_link));
    }
}

// --- channel article ---

HistoryItemArticle::HistoryItemArticle(const QString& id, QObject* parent) : HistoryItemContentBase(id, parent) {}
HistoryItemArticle::~HistoryItemArticle() = default;

void HistoryItemArticle::setContent(const QString& content) {
    articleJson_ = content;
    // Only the first article is shown. When none can be read, the texts stay empty, there is no
    // cover, forwarding stays allowed and the link carries the content as it came.
    std::vector<ArticleRecord> articles = readArticles(content);
    QString articleId, channelInnerId, title, digest;
    bool allowForwarding = true;
    if (!articles.empty()) {
        const ArticleRecord& first = articles.front();
        articleId = first.articleId;
        channelInnerId = first.channelInnerId;
        title = first.title;
        digest = first.digest;
        allowForwarding = first.allowForwarding;
        cover_ = storeImage(first.articleId, first.titleImgKey);
        // The link then carries the first article alone instead of the whole message content.
        articleJson_ = first.toJsonText();
    }
    forwardable = allowForwarding;
    const int width = historyArticleWidth - historyArticleLeft - historyArticleRight;
    // The title is cut to 100 characters and may take two lines. The digest is cut to 120, may
    // take three lines beside the cover, and loses two characters at a time: if 120 are too many,
    // the longest try keeps 118 and adds the dots. A text that fits after the first cut gets no
    // dots.
    title_ = shortenedText(title, historyArticleTitleFont, width, 2, 100, 1);
    digest_ = shortenedText(digest, historyArticleDigestFont, width - historyArticleThumbSkip - historyArticleThumbWidth,
                            3, 120, 2);
    link_ = std::make_shared<ChannelArticleOpenLink>(channelInnerId, articleId, articleJson_);
    layoutInfoWidth();
}

void HistoryItemArticle::layoutBubbleWidth() {
    bubbleWidth_ = historyArticleWidth;
}

void HistoryItemArticle::layoutBubbleHeight() {
    // The title was shortened for this width in setContent; the two formulas have to change
    // together, or the height no longer belongs to the text as it was cut.
    const int width = historyArticleWidth - historyArticleLeft - historyArticleRight;
    bubbleHeight_ = nameAndReplyHeight() + title_.heightForWidth(width) + historyArticleSkip +
                    historyArticleThumbHeight + historyArticleSkip + historyArticleBottom + 2 * historyArticleSkip;
}

void HistoryItemArticle::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int L = bubbleRect_.left(), R = bubbleRect_.right();
    const int x = L + historyArticleLeft;
    const int w = R - x - historyArticleRight;
    const int y1 = top + historyArticleTop - historyMsgPadding.top();
    painter->setPen(historyArticleTitleFg.pen());
    title_.paint(*painter, x, y1, w);
    // The width is kept at 1 or more for measuring, as a narrow bubble could make it zero or
    // negative. The digest and the cover both start at y2.
    const int y2 = y1 + title_.heightForWidth(qMax(w, 1)) + historyArticleSkip;
    painter->setPen(historyArticleBubbleDigestFg.pen());
    const int thumb = historyArticleThumbWidth;
    digest_.paint(*painter, x, y2, w - historyArticleThumbSkip - thumb);
    // cover_ is null when there was no article or its picture key is not one of the store, and it
    // is passed on as it is.
    paintArticleCover(*painter, cover_.get(), x + w - thumb, y2, thumb, historyArticleThumbHeight);
    const int y3 = y2 + historyArticleThumbHeight + historyArticleSkip;
    painter->fillRect(L, y3, R - L + 1, 1, historyArticleSeparatorFg.brush());
    // The area ends one pixel above the separator line.
    hitRect_ = QRect(QPoint(x, top), QPoint(x + w - 1, y3 - 1));
    paintRowEnd(painter, context);
}

void HistoryItemArticle::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (hitRect_.contains(pos)) {
        addContextEntry(menu, ContextAction::OpenArticle, langText(lng_context_open_article));
    }
}

// --- review and vote ---

void HistoryItemPoll::readPoll(const QString& content, const QString& groupId, bool vote) {
    // Set before anything else because shownOptions, the logo and the choice of field names depend
    // on it.
    vote_ = vote;
    const PollFields fields = vote ? readPollFields(content, "vote_id", "vote_subject")
                                   : readPollFields(content, "review_id", "review_subject");
    link_ = vote ? std::make_shared<GroupVoteOpenLink>(groupId, fields.id)
                 : std::make_shared<GroupReviewOpenLink>(groupId, fields.id);
    subjectText_ = shortenedText(fields.subject, historyVoteTitleFont, pollSubjectWidth(), 3, 100, 1);
    // This is the shortened subject, with its dots if it was cut, not the full one from the
    // message.
    subject_ = subjectText_.text();
    subjectHeight_ = subjectText_.heightForWidth(pollSubjectWidth());
    // Turns the height into a number of lines for shownOptions: 40 with a font height of 20 gives
    // 2. The bounds keep it within the three rows the text has.
    subjectLines_ = qBound(0, subjectHeight_ / historyVoteTitleFont->height, 3);
    option1_.setText(historyVoteOptionFont, fields.option1, kOneLine);
    option2_.setText(historyVoteOptionFont, fields.option2, kOneLine);
    layoutInfoWidth();
}

int HistoryItemPoll::shownOptions() const {
    // Subject and options share three rows: one line of subject leaves room for two options, two
    // lines for one and three for none. An empty subject gives 3 here, which paint limits to the
    // two options there are. A review shows none.
    return vote_ ? qMax(0, 3 - subjectLines_) : 0;
}

void HistoryItemPoll::layoutBubbleWidth() {
    bubbleWidth_ = historyVoteWidth;
}

void HistoryItemPoll::layoutBubbleHeight() {
    // The logo's size sets the height, not the text, so neither a long subject nor the number of
    // options changes the bubble.
    bubbleHeight_ = nameAndReplyHeight() + historyVotePaddingTop + historyVoteIconSize + historyVotePaddingBottom +
                    historyMsgNameFont->height + historyArticleSkip;
}

void HistoryItemPoll::paint(QPainter* painter, const NodePaintContext& context) {
    const int top = paintFrame(painter, context);
    const int L = bubbleRect_.left(), R = bubbleRect_.right();
    const int side = historyVoteIconSize;
    // The area is the logo's row across the bubble, with the same margin on the right as on the
    // left.
    hitRect_ = QRect(L + historyVoteIconLeft, top + historyVotePaddingTop, bubbleWidth_ - 2 * historyVoteIconLeft, side);
    // Without a logo its place stays empty and the text does not move.
    if (::Image* icon = pollLogo(vote_ ? App::MediaPicture::voteMsgLogo : App::MediaPicture::reviewMsgLogo)) {
        painter->drawPixmap(L + historyVoteIconLeft, top + historyVotePaddingTop, icon->pixRounded(side, side));
    }
    const int x = L + historyVoteIconLeft + side + historyVoteTextSkip;
    // The width the subject was laid out for, so that it breaks the same.
    const int width = pollSubjectWidth();
    painter->setPen(historyMsgTextFg.pen());
    subjectText_.paint(*painter, x, top + historyVoteTitleTop, width);
    int y = top + historyVoteTitleTop + subjectHeight_;
    const QPixmap* bullet = App::mediaPicture(App::MediaPicture::vote_msg_optioin);
    const int indent = historyVoteOptionIndent;
    for (int i = 0; i < qMin(shownOptions(), 2); ++i) {
        // A missing bullet does not hide its option, which keeps its indent.
        if (bullet) {
            painter->drawPixmap(x, y + historyVoteOptionBulletTop, *bullet);
        }
        painter->setPen(historyFileStatusInFg.pen());
        const RichText& option = i == 0 ? option1_ : option2_;
        option.paintElided(*painter, x + indent, y + historyVoteOptionBulletTop - historyVoteOptionRaise,
                           width - indent, 1);
        // The next option follows one line of the option font lower; both offsets above are taken
        // from this y.
        y += historyVoteOptionFont->height;
    }
    const int line = top + historyVotePaddingTop + side + historyVotePaddingBottom;
    painter->fillRect(L, line, R - L + 1, 1, historyDocSeparatorFg.brush());
    paintRowEnd(painter, context);
}

HistoryItemReview::HistoryItemReview(const QString& id, QObject* parent) : HistoryItemPoll(id, parent) {}

void HistoryItemReview::setContent(const QString& content, const QString& groupId) {
    // With false the review's field names are read, and the options are parsed but not drawn.
    readPoll(content, groupId, false);
}

HistoryItemVote::HistoryItemVote(const QString& id, QObject* parent) : HistoryItemPoll(id, parent) {}

void HistoryItemVote::setContent(const QString& content, const QString& groupId) {
    readPoll(content, groupId, true);
}

// Recomputes the size from what readPoll stored and adds the padding twice: a bubble of 120 with a
// padding of 10 gives a height of 140. The content has to be set before this is called.
void HistoryItemVote::relayout() {
    layoutBubbleWidth();
    layoutBubbleHeight();
    const int height = bubbleHeight_ + 2 * historyVotePaddingBottom;
    // An unchanged height emits nothing, so calling this repeatedly causes no further layout work.
    // height_ is stored before the signal, so a receiver that reads it gets the new value.
    if (height != height_) {
        height_ = height;
        emit heightChanged(this);
    }
}

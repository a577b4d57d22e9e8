#include "history/media_webpage.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/services.h"
#include "gui/image.h"
#include "gui/text/text_links.h"
#include "gui/text/text_style.h"
#include "history/history.h"
#include "history/media_articles.h"
#include "history/media_common.h"
#include "history/media_items.h"
#include "history/message_links.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"

#include <QPainter>

namespace {

int skip() {
    return int(historyWebPageSkip);
}

int margin() {
    return int(historyWebPageLeft);
}

int textLeft() {
    return int(historyWebPageTextLeft);
}

int textRight() {
    return int(historyWebPageTextRight);
}

int sharePad() {
    return int(historySharePadding);
}

int sharePicture() {
    return int(historySharePictureSize);
}

int footerHeight() {
    return historyWebPageSkipFont->height;
}

constexpr RichTextOptions kUrlOptions{RichTextLinks, 0, 0, DirectionAuto};

// The height of at most `lines` lines of the text's font.
int capped(const RichText& text, int width, int lines) {
    return qMin(text.heightForWidth(qMax(width, 1)), lines * text.font()->height);
}

// The picture's size scaled down (or up) to fit the box, at least 1 px a
// side whatever its proportions.
QSize fittedSize(const Image* image, int boxWidth, int boxHeight) {
    const qint64 w = image->width();
    const qint64 h = image->height();
    if (w * boxHeight > h * boxWidth) {
        return QSize(boxWidth, int(qBound<qint64>(1, h * boxWidth / w, boxHeight)));
    }
    return QSize(int(qBound<qint64>(1, w * boxHeight / h, boxWidth)), boxHeight);
}

// The picture fitted into the box, drawn at (x, y); returns its height.
int paintFitted(QPainter& p, const Image* image, int x, int y, int boxWidth, int boxHeight) {
    const QSize size = fittedSize(image, boxWidth, boxHeight);
    p.drawPixmap(x, y, image->pixFitted(size.width(), size.height(), size.width(), size.height()));
    return size.height();
}

void paintSeparator(QPainter& p, int y, int width) {
    p.fillRect(0, y, width, 1, historyDocSeparatorFg.brush());
}

}  // namespace

WebPageMedia::WebPageMedia(WebPageRecord* record) : data_(record) {}

WebPageMedia::~WebPageMedia() = default;

std::unique_ptr<Image> WebPageMedia::fetch(const QString& key) const {
    if (!isObjectStoreKey(key)) {
        return nullptr;
    }
    std::unique_ptr<Image> image(App::cloudImage(data_->id, key, 0, false, QString(), 0, 0));
    image->requestLoad(false, false);
    return image;
}

bool WebPageMedia::isLoaded(const Image* image) {
    return image && image->isLoaded() && image->width() > 0 && image->height() > 0;
}

Image* WebPageMedia::loadedPicture() const {
    return isLoaded(picture_.get()) ? picture_.get() : nullptr;
}

int WebPageMedia::drawnWidth(int w) const {
    return qMin(w < 0 ? width : w, maxWidth);
}

bool WebPageMedia::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    return x >= 0 && x < drawnWidth(w) && y >= 0 && y < height;
}

bool WebPageMedia::isDisplayed() const {
    return data_->displayed == 0;
}

void WebPageMedia::linkItem(HistoryItem* item) {
    MediaItems::add(data_.get(), item);
    MediaItems::addWebPage(data_->id, item);
}

void WebPageMedia::unlinkItem(HistoryItem* item) {
    MediaItems::remove(data_.get(), item);
    MediaItems::removeWebPage(data_->id, item);
}

HistoryWebPage::HistoryWebPage(WebPageRecord* record) : WebPageMedia(record) {
    maxWidth = int(historyWebPageWidth);
    // The record never changes: its texts are laid out once.
    url_.setText(historyWebPageSiteFont, data_->url, kUrlOptions);
    urlPlain_.setText(historyWebPageSkipFont, data_->url, plainRichTextOptions);
    title_.setText(historyWebPageHeadlineFont, data_->title, plainRichTextOptions);
    description_.setText(historyWebPageDescFont, data_->description, plainRichTextOptions);
    descriptionMeasure_.setText(historyWebPageHeadlineFont, data_->description, plainRichTextOptions);
}

QString HistoryWebPage::previewPhrase(const QString& senderName, bool out, bool withName) const {
    (void)senderName;
    (void)out;
    (void)withName;
    return QString();
}

Image* HistoryWebPage::thumb() const {
    return data_->photo ? data_->photo->replyPreview() : blankImage();
}

int HistoryWebPage::urlHeight(int w) const {
    return capped(url_, w, 2);
}

void HistoryWebPage::measure(const HistoryItem* parent) {
    minHeight = int(historyWebPageTop) + skip() + MediaCommon::nameHeight(parent);
    if (!data_->url.isEmpty()) {
        if (!urlLink_) {
            urlLink_ = std::make_shared<TextLink>(data_->url, true);
        }
        minHeight += historyWebPageSiteFont->height + skip();
    }
    if (!data_->appName.isEmpty()) {
        minHeight += historyWebPageTitleFont->height + skip();
    }
    if (!data_->title.isEmpty()) {
        minHeight += historyWebPageHeadlineFont->height + skip();
    }
    if (!data_->description.isEmpty()) {
        minHeight += footerHeight() + skip();
    }
    if (!picture_) {
        picture_ = fetch(data_->icon);
    }
    height = minHeight;
}

int HistoryWebPage::resize(int w, const HistoryItem* parent) {
    width = w;
    const int W = qMin(w, maxWidth);
    int h = int(historyWebPageTop) + skip() + MediaCommon::nameHeight(parent);
    if (!data_->url.isEmpty()) {
        h += capped(urlPlain_, W - 2 * margin(), 2) + skip();
    }
    if (!data_->appName.isEmpty()) {
        h += historyWebPageTitleFont->height + skip();
    }
    if (!data_->title.isEmpty()) {
        h += capped(title_, W - textRight(), 3) + skip();
    }
    if (!data_->description.isEmpty()) {
        h += qMin(descriptionMeasure_.heightForWidth(qMax(W - textRight(), 1)), 2 * description_.font()->height) +
             skip();
    }
    if (const Image* picture = loadedPicture(); picture && picture->width() > 1) {
        h += int(historyWebPagePictureHeight);
        pictureShown_ = true;
    }
    h += footerHeight();
    height = h;
    return height;
}

void HistoryWebPage::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    const int W = drawnWidth(w);
    if (W < 1) {
        return;
    }
    const Image* picture = loadedPicture();
    const bool pictureReady = picture && picture->width() > 1;
    if (pictureReady && !pictureShown_ && parent && parent->chatPeer() && parent->history()) {
        // Laid out again, now with the picture's room.
        App::MainWidgetSeam* widget = App::mainWidget();
        if (HistoryItem* item = historyItem(parent->history()->peerName(), parent->id()); item && widget) {
            widget->itemResized(item);
        }
    }
    const int H = height;
    const bool outgoing = MediaCommon::isOutgoing(parent);
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), outgoing, selected);
    int top = int(historyWebPageTop);
    if (MediaCommon::showsName(parent)) {
        MediaCommon::paintName(p, parent, margin(), W);
        top += MediaCommon::nameHeight(parent);
    }
    if (!data_->url.isEmpty()) {
        p.setPen(historyMsgTextFg.pen());
        const bool hovered = urlLink_ && hoveredTextLink() == urlLink_;
        const RichText underlined =
            hovered ? RichText(historyWebPageSiteFont.underline(), data_->url, kUrlOptions) : RichText();
        (hovered ? underlined : url_).paintElided(p, margin(), top, W - 2 * margin(), 2);
        top += urlHeight(W - 2 * margin()) + skip();
    }
    const StyleColor& bar = outgoing ? (selected ? historyWebPageOutBarColorSelected : historyWebPageOutBarColor)
                                     : (selected ? historyWebPageInBarColorSelected : historyWebPageInBarColor);
    const int barBottom = H - historyWebPageStatusFont->height - skip();
    p.fillRect(margin(), top, int(historyWebPageBarWidth), qMax(0, barBottom - top), bar.brush());
    const int column = W - textRight();
    if (!data_->appName.isEmpty()) {
        const StyleFont& font = historyWebPageTitleFont;
        const StyleColor& site = outgoing ? (selected ? historyWebPageOutTitleColorSelected
                                                      : historyWebPageOutTitleColor)
                                          : historyWebPageInTitleColor;
        p.setFont(font->font);
        p.setPen(site.pen());
        p.drawText(textLeft(), top + font->ascent,
                   font->metrics.elidedText(data_->appName, Qt::ElideRight, qMax(column, 0)));
        top += font->height + skip();
    }
    if (!data_->title.isEmpty()) {
        p.setPen(historyMsgTextFg.pen());
        title_.paintElided(p, textLeft(), top, column, 3);
        top += capped(title_, column, 3) + skip();
    }
    if (!data_->description.isEmpty()) {
        p.setPen(historyShareDescFg.pen());
        description_.paintElided(p, textLeft(), top, column, 2);
        top += capped(description_, column, 2) + skip();
    }
    if (pictureReady) {
        top += paintFitted(p, picture, textLeft(), top, int(historyWebPagePictureWidth),
                           int(historyWebPagePictureHeight)) +
               footerHeight() + skip();
    } else {
        top += footerHeight();
    }
    if (parent) {
        parent->drawInfo(p, maxWidth, top, selected, 0, false);
    }
}

void HistoryWebPage::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                              int w) const {
    const int W = drawnWidth(w);
    if (W < 1) {
        return;
    }
    cursor = HistoryItem::CursorText;
    if (!urlLink_) {
        return;
    }
    const int top = int(historyWebPageTop) + skip() + MediaCommon::nameHeight(parent);
    const int u = data_->url.isEmpty() ? 0 : urlHeight(W - 4 * margin()) + skip();
    const int below = top + u + historyWebPageTitleFont->height;
    if (x >= margin() && x < W - textRight() &&
        ((y >= top && y < top + u) || (y >= below && y < height + footerHeight()))) {
        link = urlLink_;
    }
}

HistoryShare::HistoryShare(const QString& content, WebPageRecord* record)
    : WebPageMedia(record),
      openLink_(std::make_shared<ShareMsgOpenLink>(record->url)),
      content_(content),
      previewString_(langText(lng_in_dlg_share_pre) + record->title) {
    maxWidth = int(historyShareWidth);
    title_.setText(historyWebPageTitleFont, data_->title, plainRichTextOptions);
    description_.setText(historyShareDescFont, data_->description, plainRichTextOptions);
    // The sender names the application; the reader sees where it leads.
    const QString host = sharedPageAddress(data_->url).host();
    footer_ = host.isEmpty() ? data_->appName
                             : data_->appName.isEmpty() ? host : data_->appName + QStringLiteral(" \u00b7 ") + host;
}

HistoryShare::~HistoryShare() = default;

QString HistoryShare::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, previewString_, previewString_, out, withName);
}

bool HistoryShare::mediaIsBusy() const {
    const PhotoRecord* photo = data_->photo;
    return !(photo && photo->full && photo->full->isLoaded());
}

void HistoryShare::measure(const HistoryItem* parent) {
    minHeight = 2 * sharePad() + MediaCommon::nameHeight(parent);
    if (!data_->appName.isEmpty()) {
        minHeight += historyWebPageTitleFont->height + int(historyShareSkip);
    }
    // The large picture is the page's, the small one the application's.
    if (!picture_) {
        picture_ = fetch(data_->icon);
    }
    if (!icon_) {
        icon_ = fetch(data_->thumbnail);
    }
    height = minHeight;
}

int HistoryShare::resize(int w, const HistoryItem* parent) {
    width = w;
    const int W = qMin(w, maxWidth);
    int h = sharePicture() + 2 * sharePad() + MediaCommon::nameHeight(parent);
    if (!data_->title.isEmpty()) {
        h += capped(title_, W - 2 * sharePad(), 2);
    }
    h += int(historyShareSkip);
    pictureShown_ = loadedPicture() != nullptr;
    h += footerHeight();
    height = h;
    return height;
}

void HistoryShare::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    const int W = drawnWidth(w);
    if (W < 1) {
        return;
    }
    const int H = height;
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), MediaCommon::isOutgoing(parent), selected);
    int top = sharePad();
    if (MediaCommon::showsName(parent)) {
        MediaCommon::paintName(p, parent, sharePad(), W);
        top += MediaCommon::nameHeight(parent);
    }
    const int column = W - 2 * sharePad();
    if (!data_->title.isEmpty()) {
        p.setPen(historyMsgTextFg.pen());
        title_.paintElided(p, sharePad(), top, column, 2);
        top += capped(title_, column, 2);
    }
    const int side = sharePicture();
    if (const Image* picture = loadedPicture()) {
        paintFitted(p, picture, W - sharePad() - side, top, side, side);
    }
    if (!data_->description.isEmpty()) {
        p.setPen(historyShareDescFg.pen());
        description_.paintElided(p, sharePad(), top, column - side, 3);
    }
    top += int(historyShareSkip);
    paintSeparator(p, top + side, W);
    const int footerTop = top + side;
    const int row = footerHeight() + 2 * sharePad();
    int x = sharePad();
    const int iconSide = int(historyShareIconSize);
    if (isLoaded(icon_.get())) {
        paintFitted(p, icon_.get(), x, footerTop + (row - iconSide) / 2, iconSide, iconSide);
    }
    x += iconSide + int(historyShareIconSkip);
    if (!footer_.isEmpty()) {
        // Ends before the time, which sits on the same row.
        const StyleFont& font = historyShareDescFont;
        const int timeLeft = maxWidth - sharePad() - historyMsgInfoSkip.x() - (parent ? parent->infoWidth() : 0);
        const int room = qMin(timeLeft - sharePad(), W - sharePad()) - x;
        p.setFont(font->font);
        p.setPen(historyShareDescFg.pen());
        p.drawText(x, footerTop + (row - font->height) / 2 + font->ascent,
                   font->metrics.elidedText(footer_, Qt::ElideMiddle, qMax(room, 0)));
    }
    if (parent) {
        p.save();
        p.translate(-sharePad(), sharePad());
        parent->drawInfo(p, maxWidth, H - App::scaled(8), selected, 0, false);
        p.restore();
    }
}

void HistoryShare::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    const int W = drawnWidth(w);
    if (W < 1) {
        return;
    }
    cursor = HistoryItem::CursorText;
    if (x >= sharePad() && x < W - int(historyWebPageTextRight) && y >= sharePad() &&
        y < height - footerHeight() - sharePad()) {
        link = openLink_;
    }
}

#pragma once

#include "gui/text/rich_text.h"
#include "history/history_item.h"

#include <memory>

class Image;
class ShareMsgOpenLink;
class TextLink;
class WebPageRecord;

// What the link preview and the shared page share: they own their record,
// file their item under it and are laid out wider than they are drawn.
// Their pictures come only from the object store (an outside address shows
// none).
class WebPageMedia : public HistoryMedia {
public:
    ~WebPageMedia() override;

    bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const override;
    bool isDisplayed() const override;
    void linkItem(HistoryItem* item) override;
    void unlinkItem(HistoryItem* item) override;

    const WebPageRecord* record() const { return data_.get(); }
    // The picture once it arrived with a size, else null.
    Image* loadedPicture() const;
    bool pictureShown() const { return pictureShown_; }

protected:
    explicit WebPageMedia(WebPageRecord* record);
    // The record's picture of that key, loading, or null for no key.
    std::unique_ptr<Image> fetch(const QString& key) const;
    static bool isLoaded(const Image* image);
    int drawnWidth(int w) const;

    std::unique_ptr<WebPageRecord> data_;
    std::unique_ptr<Image> picture_;
    bool pictureShown_ = false;
};

// The preview of the article behind a text message's link: the address,
// the site's name, the title, the description and the page's picture
// beside a coloured bar.
class HistoryWebPage : public WebPageMedia {
public:
    explicit HistoryWebPage(WebPageRecord* record);

    int type() const override { return WebPage; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    void measure(const HistoryItem* parent) override;
    int resize(int width, const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool mediaIsBusy() const override { return true; }
    Image* thumb() const override;

    const std::shared_ptr<TextLink>& urlLink() const { return urlLink_; }

private:
    // The url's height as laid out with its links in the url font.
    int urlHeight(int width) const;

    std::shared_ptr<TextLink> urlLink_;
    RichText url_;
    RichText urlPlain_;
    RichText title_;
    RichText description_;
    // The description measured in the title font, as the layout counts it.
    RichText descriptionMeasure_;
};

// A web page shared from another application: the title, the description,
// the page's picture and, below a separator, the application's icon and
// name with the page's host. Opens only as a plain web address.
class HistoryShare : public WebPageMedia {
public:
    HistoryShare(const QString& content, WebPageRecord* record);
    ~HistoryShare() override;

    int type() const override { return Share; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    void measure(const HistoryItem* parent) override;
    int resize(int width, const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool mediaIsBusy() const override;

    const std::shared_ptr<ShareMsgOpenLink>& openLink() const { return openLink_; }
    QString previewString() const { return previewString_; }
    // The footer's text: the application's name and the host the share
    // opens, or the name alone for an address that does not open.
    QString footerText() const { return footer_; }

private:
    std::unique_ptr<Image> icon_;
    std::shared_ptr<ShareMsgOpenLink> openLink_;
    QString content_;
    QString previewString_;
    QString footer_;
    RichText title_;
    RichText description_;
};

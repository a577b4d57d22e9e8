#pragma once

#include <QLatin1String>
#include <QString>
#include <QtCore/qnamespace.h>

#include <memory>

// A clickable range of a rich text: what it shows and what a click does.
// Links are shared between the rich texts that hold them and the hovered and
// pressed link of the widgets.
class ITextLink {
public:
    virtual ~ITextLink() = default;
    // Acts on a click with that mouse button (1 left, 2 right, 4 middle).
    virtual void onClick(Qt::MouseButton button) const = 0;
    // The target as written: the address, "@name", "#tag" or "/command".
    virtual const QString &text() const;
    // The target as shown in tooltips and exported text.
    virtual const QString &readable() const;
    // Whether the visible text shows the whole target.
    virtual bool fullDisplayed() const { return true; }
    // The address to open.
    virtual QString encoded() const { return QString(); }
    virtual const QLatin1String &type() const = 0;
};

using TextLinkPtr = std::shared_ptr<ITextLink>;

// How an address is shown: decoded where that is safe, without a password;
// the address itself when it does not parse.
QString readableLinkForm(const QString &url);

// A web address, opened on a left or middle click.
class TextLink : public ITextLink {
public:
    TextLink(const QString &url, bool fullDisplayed = true);
    void onClick(Qt::MouseButton button) const override;
    const QString &text() const override { return url_; }
    const QString &readable() const override { return readable_; }
    bool fullDisplayed() const override { return fullDisplayed_; }
    QString encoded() const override;
    const QLatin1String &type() const override;

private:
    QString url_;
    QString readable_;
    bool fullDisplayed_;
};

// A web address whose shown text differs from it: any click asks first.
class CustomTextLink : public TextLink {
public:
    using TextLink::TextLink;
    void onClick(Qt::MouseButton button) const override;
};

// The links whose target is the text as written.
class WrittenTextLink : public ITextLink {
public:
    explicit WrittenTextLink(const QString &text) : text_(text) {}
    const QString &text() const override { return text_; }
    const QString &readable() const override { return text_; }
    QString encoded() const override { return text_; }

private:
    QString text_;
};

class EmailLink : public WrittenTextLink {
public:
    using WrittenTextLink::WrittenTextLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String &type() const override;
};

class HashtagLink : public WrittenTextLink {
public:
    using WrittenTextLink::WrittenTextLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String &type() const override;
};

class MentionLink : public WrittenTextLink {
public:
    using WrittenTextLink::WrittenTextLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String &type() const override;
};

// Bot commands do nothing when clicked in this system.
class BotCommandLink : public WrittenTextLink {
public:
    using WrittenTextLink::WrittenTextLink;
    void onClick(Qt::MouseButton) const override {}
    const QLatin1String &type() const override;
};

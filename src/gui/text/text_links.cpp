/*
 * Turns addresses into their shown and opened forms and sends clicks on links to the program's
 * actions. A web address is parsed, fully encoded and parsed again; the second parse gives either
 * the decoded form for display or the encoded form to open. Mentions and hashtags act only while
 * the main widget exists and their hook is set.
 */
#include "gui/text/text_links.h"

#include "gui/gui_hooks.h"
#include "gui/text/link_actions.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The fully encoded form of a valid address, else an empty string; bytes
// after a zero byte are not part of the text.
QString encodedForm(const QString &url) {
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isValid() ? QString::fromUtf8(parsed.toEncoded().constData()) : QString();
}

bool opensOn(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::MiddleButton;
}

} // namespace

// The result is a reference, so the empty string has to outlive the call.
const QString &ITextLink::text() const {
    static const QString empty;
    return empty;
}

const QString &ITextLink::readable() const {
    return ITextLink::text();
}

QString readableLinkForm(const QString &url) {
    // A failed first parse yields an empty string, which is not a valid QUrl either, so one check
    // covers both parses and the address comes back unchanged.
    const QUrl again(encodedForm(url), QUrl::TolerantMode);
    // The display form decodes what can be shown and leaves out any password.
    return again.isValid() ? again.toDisplayString() : url;
}

TextLink::TextLink(const QString &url, bool fullDisplayed)
    : url_(url), readable_(readableLinkForm(url)), fullDisplayed_(fullDisplayed) {}

QString TextLink::encoded() const {
    const QUrl again(encodedForm(url_), QUrl::TolerantMode);
    const QString result = again.isValid() ? QString::fromUtf8(again.toEncoded()) : url_;
    static const QRegularExpression hasScheme(QStringLiteral("^[a-zA-Z]+://"));
    return hasScheme.match(result).hasMatch() ? result : QStringLiteral("http://") + result;
}

void TextLink::onClick(Qt::MouseButton button) const {
    if (opensOn(button)) {
        openLinkAddress(encoded());
    }
}

const QLatin1String &TextLink::type() const {
    static const QLatin1String name("TextLink");
    return name;
}

// The button is ignored, so a right click asks as well.
void CustomTextLink::onClick(Qt::MouseButton) const {
    confirmLinkAddress(encoded());
}

void EmailLink::onClick(Qt::MouseButton button) const {
    if (opensOn(button)) {
        openMailTo(text());
    }
}

const QLatin1String &EmailLink::type() const {
    static const QLatin1String name("EmailLink");
    return name;
}

void HashtagLink::onClick(Qt::MouseButton button) const {
    // Unlike the other links, a middle click does nothing here.
    if (button == Qt::LeftButton && mainWidgetExists() && linkActions().showHashtag) {
        linkActions().showHashtag(text());
    }
}

const QLatin1String &HashtagLink::type() const {
    static const QLatin1String name("HashtagLink");
    return name;
}

void MentionLink::onClick(Qt::MouseButton button) const {
    if (opensOn(button) && mainWidgetExists() && linkActions().openMention) {
        // The hook gets the name without its "@": "@anna" is passed as "anna".
        linkActions().openMention(text().mid(1));
    }
}

const QLatin1String &MentionLink::type() const {
    static const QLatin1String name("MentionLink");
    return name;
}

const QLatin1String &BotCommandLink::type() const {
    static const QLatin1String name("BotCommandLink");
    return name;
}

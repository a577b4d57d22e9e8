/*
 * Turns clicks on the parts of a message bubble into calls on the main widget or, for shared
 * pages, on the media shell. Each onClick checks the button and its stored ids first and silently
 * drops a click that fails. The names returned by type() tell the link kinds apart for the code
 * that handles them.
 */
#include "history/message_links.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "history/media_shell.h"

void PeerTextLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (button == Qt::LeftButton && widget) {
        widget->showPeerProfile(peerName_);
    }
}

const QLatin1String& PeerTextLink::type() const {
    // A function-local static, since type() returns a reference that must outlive the call.
    static const QLatin1String name("PeerLink");
    return name;
}

// Shared guard of the message links: once it returns true, the caller may use App::mainWidget()
// without a null check of its own.
bool MessageActionLink::ready(Qt::MouseButton button) const {
    return button == Qt::LeftButton && !chatId_.isEmpty() && !messageId_.isEmpty() && App::mainWidget();
}

void FailedMsgResendLink::onClick(Qt::MouseButton button) const {
    if (ready(button)) {
        App::mainWidget()->confirmResend(chatId_, messageId_);
    }
}

const QLatin1String& FailedMsgResendLink::type() const {
    static const QLatin1String name("FailedMsgResendLink");
    return name;
}

void GroupReadStateLink::onClick(Qt::MouseButton button) const {
    if (ready(button)) {
        App::mainWidget()->fetchGroupMsgStatus(chatId_, messageId_);
    }
}

void GroupVoteOpenLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    // An id of -1 stands for no vote; 0 and other negative ids still pass.
    if (button == Qt::LeftButton && !group_.isEmpty() && id_ != -1 && widget) {
        widget->showGroupVote(group_, id_);
    }
}

const QLatin1String& GroupVoteOpenLink::type() const {
    static const QLatin1String name("GroupVoteOpenLink");
    return name;
}

void GroupReviewOpenLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (button == Qt::LeftButton && !group_.isEmpty() && id_ != -1 && widget) {
        widget->showGroupReview(group_, id_);
    }
}

const QLatin1String& GroupReviewOpenLink::type() const {
    static const QLatin1String name("GroupReviewOpenLink");
    return name;
}

QUrl sharedPageAddress(const QString& text) {
    // Strict mode makes malformed text an invalid address instead of having Qt repair it.
    // Surrounding blanks are trimmed first, as they would otherwise count as malformed.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test rejects text that parses but names no server, such as a bare word, and the
    // scheme test keeps out local file addresses.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return QUrl();
    }
    return url;
}

void ShareMsgOpenLink::onClick(Qt::MouseButton button) const {
    // Blank text ends here without a log entry; the warning below is for text that was present but
    // refused.
    if (button != Qt::LeftButton || url_.trimmed().isEmpty()) {
        return;
    }
    const QUrl address = sharedPageAddress(url_);
    if (!address.isValid()) {
        LOG_WARNING(QStringLiteral("a shared page that is no web address is not opened"));
        return;
    }
    mediaShell().openSharedLink(address);
}

const QLatin1String& ShareMsgOpenLink::type() const {
    // The chat view handles a share as a vote.
    static const QLatin1String name("GroupVoteOpenLink");
    return name;
}

void ChannelArticleOpenLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (button == Qt::LeftButton && !channel_.isEmpty() && !article_.isEmpty() && widget) {
        // The JSON is not part of the guard, so an article without it still opens by its two ids.
        widget->openChannelArticle(channel_, article_, json_);
    }
}

const QLatin1String& ChannelArticleOpenLink::type() const {
    static const QLatin1String name("ChannelArticleOpenLink");
    return name;
}

const QLatin1String& GroupReadStateLink::type() const {
    static const QLatin1String name("GroupReadStateLink");
    return name;
}

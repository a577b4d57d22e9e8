#pragma once

#include "core/logs.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/iq/noticeroutes.h"

#include <QStringList>

#include <utility>

namespace Xmpp {

class XmppManager;
class XmppPresenceManager;

// A route handler that reads the notice's text as the base64 form of a
// schema message and hands it on. A notice cut short is read as far as it
// goes (the handlers' has-field tests decide), with a log line naming the
// route only.
template <typename Notice, typename Apply>
NoticeRoutes::Handler decodedNotice(const QString &what, Apply apply)
{
    return [what, apply = std::move(apply)](const PushedNotice &pushed) {
        const ReadMessage<Notice> read = readMessage<Notice>(pushed.text);
        if (!read.isWhole())
            LOG_WARNING(QStringLiteral("%1 does not read whole; taken as far as it goes").arg(what));
        apply(read.message, pushed);
    };
}

// A presence notice in the child element of that namespace path, taken only
// from the server's domain.
template <typename Notice, typename Apply>
void addPresenceNotice(NoticeRoutes &routes, const QString &path, Apply apply)
{
    routes.addElement(QStringLiteral("presence"), path, fromServerDomain,
                      decodedNotice<Notice>(path, std::move(apply)));
}

// Fills the presence manager's routes with the session's notices: session
// deletion, unread clearing, message deletion, clear-all, attention and
// pinned-message confirmation.
void addSessionPresenceNotices(XmppManager &manager, NoticeRoutes &routes);

}  // namespace Xmpp

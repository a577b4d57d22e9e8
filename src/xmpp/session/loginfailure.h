#pragma once

#include <QDomElement>
#include <QString>

namespace Xmpp {

// What the server's refusal of an authentication says: the failure code of
// loginFailed, the text to show and whether the client must stop
// reconnecting with the same credentials.
struct SaslRefusal
{
    int code = 0;
    QString description;
    bool stopReconnecting = false;
    // The row's own log line; empty when no row matched.
    QString logLine;
};

// Reads a SASL failure text (the second challenge or the failure element's
// text). tokenLogin tells a pass code from a password. A text that matches
// nothing has an empty description: an earlier failure's text would
// mislead.
SaslRefusal readSaslRefusal(const QString &text, bool tokenLogin);

// The description of the EndSessionInfo a "conflict" stream error carries
// (base64, the text of its third child element); empty when it is missing or broken.
QString endSessionDescription(const QDomElement &streamError);

}  // namespace Xmpp

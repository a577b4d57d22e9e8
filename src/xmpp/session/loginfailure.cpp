/*
 * Turns what the server says when it refuses or ends a session into codes and text for the user.
 * readSaslRefusal() looks for known phrases in the failure text, then for a JSON object inside it
 * whose description takes precedence. endSessionDescription() decodes a protobuf message from a
 * stream error. Both keep no state and give an empty description when they recognise nothing.
 */
#include "xmpp/session/loginfailure.h"

#include "lang/langtext.h"
#include "protobuf/serialization.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Xmpp {

namespace {

// The JSON object after "errorinfo=", from the first "{" to the last "}";
// false when there is none or it does not parse.
bool errorInfoOf(const QString &text, QJsonObject *info)
{
    if (!text.contains(QLatin1String("errorinfo=")))
        return false;
    const int first = text.indexOf(QLatin1Char('{'));
    const int last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last <= first)
        return false;
    QJsonParseError error;
    // The length includes both braces: in errorinfo={"errorcode":7} they stand at 10 and 24, so 15
    // characters are parsed.
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *info = document.object();
    return true;
}

struct Row
{
    const char *part;
    const char *logLine;
    int code;
};

}  // namespace

SaslRefusal readSaslRefusal(const QString &text, bool tokenLogin)
{
    static const Row rows[] = {
        {"failed-notauth", "XmppManager::onSaslError:error.contains(failed - notauth)", 401},
        {"failed-sessionsexceeded", "XmppManager::onSaslError:error.contains(failed - sessions exceeded)", 998},
        {"failed-accountlocked", "XmppManager::onSaslError:error.contains(failed - account locked)", 403},
        {"failed-conflict:", "XmppManager::onSaslError:error.contains(failed - failed conflict:)", 409},
    };
    SaslRefusal refusal;
    const Row *matched = nullptr;
    for (const Row &row : rows) {
        // The first matching row wins, so the order of the table decides for a text that holds
        // several phrases.
        if (text.contains(QLatin1String(row.part))) {
            matched = &row;
            break;
        }
    }
    QJsonObject info;
    const bool hasInfo = errorInfoOf(text, &info);
    if (matched) {
        refusal.code = matched->code;
        refusal.logLine = QString::fromLatin1(matched->logLine);
        switch (matched->code) {
        // Of the table's rows only this one stops reconnecting, since the same credentials would
        // be refused again.
        case 401:
            refusal.description = langText(tokenLogin ? lng_bad_passcode : lng_bad_password);
            refusal.stopReconnecting = true;
            break;
        case 998:
            refusal.description = langText(lng_max_login_sessions);
            break;
        case 403:
            refusal.description = langText(lng_user_locked);
            break;
        default:
            refusal.description = langText(lng_user_conflict);
            break;
        }
    } else if (hasInfo) {
        // Without a matching row the JSON code decides: 12 gives 1001, 7 gives 998, and anything
        // else gives 401. A missing or non-numeric errorcode reads as -1 and so ends as 401.
        const int errorCode = info.value(QLatin1String("errorcode")).toInt(-1);
        refusal.code = errorCode == 12 ? 1001 : errorCode == 7 ? 998 : 401;
        refusal.stopReconnecting = true;
    }
    // The server's own words win over the language text of the row.
    if (hasInfo)
        refusal.description = info.value(QLatin1String("description")).toString();
    return refusal;
}

QString endSessionDescription(const QDomElement &streamError)
{
    // Condition, text, then the application's own element.
    const QDomElement reason = streamError.firstChildElement().nextSiblingElement().nextSiblingElement();
    // Steps past a missing sibling yield null elements, so an error with fewer than three child
    // elements ends here.
    if (reason.isNull())
        return QString();
    EndSessionInfo info;
    if (!Protobuf::isWholeMessage(Protobuf::parseFromBase64(reason.text().trimmed().toLatin1(), &info)))
        return QString();
    return QString::fromStdString(info.description());
}

}  // namespace Xmpp

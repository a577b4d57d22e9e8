/*
 * Builds the request that asks the application server about a sharing program, and merges the
 * answer into the share record that was waiting for it. readReply sorts a reply into one of four
 * outcomes, checking in turn for an answer, for a return code and for its value, and builds the
 * record only when all three pass. failureLine then words the outcomes that failed.
 */
#include "window/share_app_lookup.h"

#include "xmpp/model/xmppserverinfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ShareAppLookup {

namespace {

constexpr int kIpv4Transport = 2;
constexpr int kHostNameTransport = 4;

// The record's keys that the sharing program filled.
const char* const kFromRecord[] = {"vk_share_content_type", "vk_share_web_title", "vk_share_web_url",
                                   "vk_share_web_des", "vk_share_app_id"};
// The record's keys the answer fills, with the answer's key for each.
const char* const kFromAnswer[][2] = {{"vk_share_web_thumb", "small_icon_url"},
                                      {"vk_share_app_name", "app_name"},
                                      {"vk_share_app_icon", "icon_url"}};

// A value that is no text counts as an empty one.
QString textOf(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

}  // namespace

// Whatever isIpv4Address refuses gets 4; the text is not checked for being a valid host name.
int transportFlag(const QString& host) {
    return XmppServerInfo::isIpv4Address(host) ? kIpv4Transport : kHostNameTransport;
}

QString requestUrl(const QString& host, quint16 port) {
    return QStringLiteral("https://%1:%2/app/query_appinfo").arg(host).arg(port);
}

Result readReply(bool answered, const QByteArray& body, const QString& pendingRecord) {
    Result result;
    // The result's defaults already say NoResponse, so the body is not looked at.
    if (!answered) {
        return result;
    }
    // A body that is not JSON, or whose top level is an array, becomes an empty object and so ends
    // as ErrorResponse too.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (!answer.contains(QLatin1String("return_code"))) {
        result.outcome = Outcome::ErrorResponse;
        return result;
    }
    result.returnCode = answer.value(QLatin1String("return_code")).toInt();
    if (result.returnCode != 0) {
        result.outcome = Outcome::WrongId;
        return result;
    }
    const QJsonObject pending = QJsonDocument::fromJson(pendingRecord.toUtf8()).object();
    QJsonObject record;
    // A key is inserted even when its value is missing, then with an empty text, so the five keys
    // here and the three below are present in every completed record.
    for (const char* key : kFromRecord) {
        record.insert(QLatin1String(key), textOf(pending, key));
    }
    for (const auto& pair : kFromAnswer) {
        record.insert(QLatin1String(pair[0]), textOf(answer, pair[1]));
    }
    result.outcome = Outcome::Completed;
    result.record = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    return result;
}

QString failureLine(const Result& result, const QString& pendingRecord) {
    switch (result.outcome) {
    case Outcome::NoResponse:
        return QStringLiteral("I got no response from server !");
    case Outcome::ErrorResponse:
        return QStringLiteral("I got an error response from server !");
    case Outcome::WrongId:
        return QStringLiteral("I got an error response from server maybe because id was not right: %1 return code is %2")
            .arg(pendingRecord)
            .arg(result.returnCode);
    // Completed is no failure and falls through to the empty line.
    case Outcome::Completed:
        break;
    }
    return QString();
}

}  // namespace ShareAppLookup

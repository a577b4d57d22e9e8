#include "intro/phone_lookup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>

#include "core/logs.h"
#include "intro/server_ready.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/sessionaddresses.h"

namespace {

const int kMaxAccountLength = 64;

bool isAccountName(const QString& name) {
    if (name.isEmpty() || name.size() > kMaxAccountLength) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c.isSpace() || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

}  // namespace

PhoneLookupAnswer readPhoneLookupAnswer(const QByteArray& reply) {
    PhoneLookupAnswer answer;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return answer;
    }
    const QJsonObject root = document.object();
    const QJsonValue code = root.value(QLatin1String("return_code"));
    if (!code.isDouble()) {
        return answer;
    }
    answer.returnCode = code.toInt(-1);
    answer.description = root.value(QLatin1String("description")).toString().left(200);
    if (answer.returnCode != 0) {
        return answer;
    }
    const QString account = root.value(QLatin1String("username")).toString();
    if (!isAccountName(account)) {
        answer.returnCode = -1;
        return answer;
    }
    answer.account = account;
    return answer;
}

void PhoneLookup::start(const QString& phoneDigits) {
    const qint64 id = ++counter_;
    pending_ = id;
    whenServerKnown(this, [this, id, phoneDigits](bool known) {
        if (pending_ != id) {
            return;
        }
        if (!known) {
            pending_ = 0;
            PhoneLookupAnswer answer;
            answer.returnCode = kNoServer;
            emit finished(answer);
            return;
        }
        ask(id, phoneDigits);
    });
}

void PhoneLookup::ask(qint64 id, const QString& phoneDigits) {
    QPointer<PhoneLookup> self(this);
    VelkNetWork::httpsGet(Xmpp::appServerUrl(QStringLiteral("/app/get_user")),
                          {{QStringLiteral("phone"), phoneDigits}}, [self, id](QNetworkReply* reply) {
                              if (!self || self->pending_ != id) {
                                  return;
                              }
                              self->pending_ = 0;
                              PhoneLookupAnswer answer;
                              if (reply->error() == QNetworkReply::NoError) {
                                  answer = readPhoneLookupAnswer(reply->read(64 * 1024));
                              } else {
                                  LOG_WARNING(QStringLiteral("phone lookup failed: network error %1")
                                                  .arg(int(reply->error())));
                              }
                              emit self->finished(answer);
                          });
}

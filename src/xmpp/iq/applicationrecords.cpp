#include "xmpp/iq/applicationrecords.h"

#include "core/logs.h"
#include "core/text_checks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace Xmpp {

namespace {

QString textOf(const QJsonObject &record, const char *name)
{
    return record.value(QLatin1String(name)).toString();
}

// The description comes as an object or as the JSON text of one.
QJsonObject descriptionOf(const QJsonObject &record)
{
    const QJsonValue value = record.value(QLatin1String("description"));
    if (value.isObject())
        return value.toObject();
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

}  // namespace

ApplicationRecords readApplicationRecords(const QByteArray &json,
                                          const std::function<bool(const QString &)> &isKnownGroup)
{
    ApplicationRecords records;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        LOG_WARNING(QStringLiteral("application records are no JSON list: %1").arg(error.errorString()));
        return records;
    }
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject record = entry.toObject();
        const QString group = textOf(record, "mucroomname");
        const QString requester = textOf(record, "requester");
        if (!App::isUserIdPairString(group) || !App::isUserIdString(requester)) {
            LOG_WARNING(QStringLiteral("application record skipped: group or requester not in id form"));
            continue;
        }
        const QString reason = textOf(record, "reason");
        if (textOf(record, "direction") != QLatin1String("from")) {
            records.sent[group].insert(requester, reason);
            records.sentGroups.insert(group, descriptionOf(record));
            continue;
        }
        if (!isKnownGroup(group))
            continue;
        records.received[group].insert(requester, reason);
        records.receivedCounts[group] += 1;
        records.receivedLists[group].append({{requester, reason}});
    }
    return records;
}

}  // namespace Xmpp

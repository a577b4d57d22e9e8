#include "xmpp/store/tipscontent.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace Xmpp {

namespace {

// An integral number within 32 bits; 0 otherwise.
int integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

}  // namespace

bool TipsContent::fromJson(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    type = integerOf(object.value(QLatin1String("type")));
    source = object.value(QLatin1String("source")).toString();
    sourceNick = object.value(QLatin1String("sourceNick")).toString();
    target = object.value(QLatin1String("target")).toString();
    targetNick = object.value(QLatin1String("targetNick")).toString();
    sw = object.value(QLatin1String("sw")).toBool();
    info = object.value(QLatin1String("info")).toString();
    return true;
}

QString TipsContent::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("source"), source);
    object.insert(QStringLiteral("sourceNick"), sourceNick);
    object.insert(QStringLiteral("target"), target);
    object.insert(QStringLiteral("targetNick"), targetNick);
    object.insert(QStringLiteral("sw"), sw);
    object.insert(QStringLiteral("info"), info);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace Xmpp

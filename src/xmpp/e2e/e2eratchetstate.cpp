/*
 * Turns a message's key state into compact JSON and back. Reading checks each field before it
 * assigns the first, so a refused text leaves the state as it was. The optional fields are written
 * only when set and come back empty when absent.
 */
#include "xmpp/e2e/e2eratchetstate.h"

#include <QJsonDocument>
#include <QJsonObject>

QString E2ERatchetState::toJson() const
{
    QJsonObject object{
        {QStringLiteral("isSent"), isSent},
        {QStringLiteral("self"), self},
        {QStringLiteral("other"), other},
        {QStringLiteral("otkIndex"), otkIndex},
        {QStringLiteral("ratchetCount"), ratchetCount},
        {QStringLiteral("messageMF"), QString::fromLatin1(messageMF.toBase64())},
    };
    if (!member.isEmpty())
        object.insert(QStringLiteral("member"), member);
    if (!fileDigest.isEmpty())
        object.insert(QStringLiteral("fileDigest"), QString::fromLatin1(fileDigest.toBase64()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool E2ERatchetState::fromJson(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    // JSON numbers are doubles, so the value must survive the trip through int: 2.5 makes toInt
    // give the fallback -1, which differs from 2.5. A genuine -1 passes that comparison and is
    // stopped by the last test.
    const auto isInteger = [](const QJsonValue &value) {
        return value.isDouble() && value.toDouble() == double(value.toInt(-1)) && value.toInt(-1) >= 0;
    };
    if (!document.isObject() || !object.value(QLatin1String("isSent")).isBool()
        || !object.value(QLatin1String("self")).isString()
        || !object.value(QLatin1String("other")).isString()
        || !isInteger(object.value(QLatin1String("otkIndex")))
        || !isInteger(object.value(QLatin1String("ratchetCount")))
        || !object.value(QLatin1String("messageMF")).isString())
        return false;
    // An absent key reads as an empty string, which decodes to an empty array without error. That
    // lets older texts without a digest through, while text that is present but malformed gives a
    // false result.
    const auto base64 = [&object](const char *key) {
        return QByteArray::fromBase64Encoding(object.value(QLatin1String(key)).toString().toLatin1(),
                                              QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto material = base64("messageMF");
    const auto digest = base64("fileDigest");
    const QJsonValue memberValue = object.value(QLatin1String("member"));
    if (!material || !digest || !(memberValue.isUndefined() || memberValue.isString()))
        return false;
    isSent = object.value(QLatin1String("isSent")).toBool();
    self = object.value(QLatin1String("self")).toString();
    other = object.value(QLatin1String("other")).toString();
    otkIndex = object.value(QLatin1String("otkIndex")).toInt();
    ratchetCount = object.value(QLatin1String("ratchetCount")).toInt();
    messageMF = *material;
    member = memberValue.toString();
    fileDigest = *digest;
    return true;
}

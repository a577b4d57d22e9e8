/*
 * Reads the details of error answers, either as plain text or as a JSON object with a description
 * and a return code. The JSON variant starts from errorText, which is empty for other types of
 * answer, so those end with an empty description and the code -1.
 */
#include "xmpp/iq/xmppiqanswers.h"

#include "core/logs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace Xmpp {

namespace {

// A whole number that fits an int, given as a JSON number or a decimal text.
bool readReturnCode(const QJsonValue &value, int *code)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Checked before the cast, since converting a double outside int's range is undefined: 3.0
        // gives 3, while 3.5 and 1e10 are refused.
        if (std::floor(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return false;
        *code = int(number);
        return true;
    }
    bool ok = false;
    // A value that is neither number nor string becomes the empty text here, which toInt refuses.
    const int parsed = value.toString().trimmed().toInt(&ok, 10);
    if (ok)
        *code = parsed;
    return ok;
}

}  // namespace

QString ProtoBufErrorTextIQ::errorText() const
{
    return type() == Error ? error().text() : QString();
}

void ProtoBufErrorJsonIQ::parseElementFromChild(const QDomElement &element)
{
    ProtoBufErrorTextIQ::parseElementFromChild(element);
    m_description.clear();
    m_returnCode = -1;
    const QString text = errorText().trimmed();
    if (text.isEmpty())
        return;
    QJsonParseError failure;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &failure);
    if (!document.isObject()) {
        LOG_WARNING(QStringLiteral("error answer %1 of %2 holds no JSON object").arg(id(), elementName()));
        return;
    }
    const QJsonObject object = document.object();
    const QJsonValue description = object.value(QStringLiteral("description"));
    if (description.isString())
        m_description = description.toString();
    else if (!description.isUndefined())
        LOG_WARNING(QStringLiteral("error answer %1 of %2 has a description that is no text").arg(id(), elementName()));
    const QJsonValue code = object.value(QStringLiteral("return_code"));
    // On failure readReturnCode leaves its target untouched, so the -1 set above remains.
    if (!code.isUndefined() && !readReturnCode(code, &m_returnCode))
        LOG_WARNING(QStringLiteral("error answer %1 of %2 has an unreadable return_code").arg(id(), elementName()));
}

}  // namespace Xmpp

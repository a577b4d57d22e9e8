#include "xmpp/iq/jsonpayloadiqs.h"

#include "xmpp/model/addressing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Xmpp {

namespace {

template <typename Iq>
void name(Iq *iq)
{
    iq->setElementName(Iq::element());
    iq->setElementNamespace(customNamespace(Iq::path()));
}

// The away state and the push registration are sent for their effect: their
// replies are not read.
template <typename Iq>
void nameUnanswered(Iq *iq)
{
    name(iq);
    iq->setResultRead(false);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

const QString &pushElement()
{
    static const QString text = QStringLiteral("sekropush");
    return text;
}

const QString &pushPath()
{
    static const QString text = QStringLiteral("/protocol/xmpp/iq/sekropush");
    return text;
}

}  // namespace

UserSettingsIq::UserSettingsIq(const QMap<QString, QString> &settings)
    : ProtoBufBaseIQ(Set)
    , m_settings(settings)
{
    name(this);
    QJsonObject object;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        object.insert(it.key(), it.value());
    setRequestText(compact(object));
}

const QString &UserSettingsIq::element()
{
    static const QString text = QStringLiteral("userpropertise");
    return text;
}

const QString &UserSettingsIq::path()
{
    static const QString text = QStringLiteral("/protocol/xmpp/iq/userpropertiesset");
    return text;
}

UserIdSearchableIq::UserIdSearchableIq(Switch meant, bool on)
    : ProtoBufBaseIQ(Set)
    , m_meant(meant)
    , m_on(on)
{
    name(this);
    setRequestText(compact({{"phonesearch", meant == PhoneSearch ? onOff(on) : QString()},
                            {"velkidsearch", meant == VelkIdSearch ? onOff(on) : QString()}}));
}

const QString &UserIdSearchableIq::element()
{
    static const QString text = QStringLiteral("user");
    return text;
}

const QString &UserIdSearchableIq::path()
{
    static const QString text = QStringLiteral("/protocol/xmpp/iq/user#setsearchswitch");
    return text;
}

SetAwayIQ::SetAwayIQ(const QString &username, bool away)
    : ProtoBufBaseIQ(Set)
    , m_username(username)
    , m_away(away)
{
    nameUnanswered(this);
    setRequestText(compact({{"username", username},
                            {"operation", away ? QStringLiteral("away") : QStringLiteral("chat")},
                            {"phonetype", "desktop"}}));
}

const QString &SetAwayIQ::element() { return pushElement(); }
const QString &SetAwayIQ::path() { return pushPath(); }

RegisterPushIQ::RegisterPushIQ(const QString &username, bool add, const QString &serviceType,
                               const QString &deviceToken)
    : ProtoBufBaseIQ(Set)
    , m_username(username)
    , m_add(add)
{
    nameUnanswered(this);
    if (add)
        setRequestText(compact({{"username", username},
                                {"operation", "add"},
                                {"phonetype", "desktop"},
                                {"pushServiceType", serviceType},
                                {"deviceToken", deviceToken}}));
    else
        setRequestText(compact({{"username", username}, {"operation", "remove"}}));
}

const QString &RegisterPushIQ::element() { return pushElement(); }
const QString &RegisterPushIQ::path() { return pushPath(); }

}  // namespace Xmpp

#pragma once

#include "xmpp/iq/xmppiq.h"

#include <QMap>
#include <QString>

// The requests whose "req" child carries a compact JSON object instead of a
// protobuf message. Each builds its object once, at construction, with
// QJsonDocument, so no value can break out of its string.
namespace Xmpp {

// The user's own settings, each name to "on" or "off". Set mode only: no
// request reads settings through this class.
class UserSettingsIq : public ProtoBufBaseIQ
{
public:
    explicit UserSettingsIq(const QMap<QString, QString> &settings);

    static const QString &element();
    static const QString &path();
    QMap<QString, QString> settings() const { return m_settings; }

private:
    QMap<QString, QString> m_settings;
};

// Whether others find the user by his public id or his phone number; the
// object names both switches, the one not meant with the empty text.
class UserIdSearchableIq : public ProtoBufBaseIQ
{
public:
    enum Switch { PhoneSearch, VelkIdSearch };

    UserIdSearchableIq(Switch meant, bool on);

    static const QString &element();
    static const QString &path();
    Switch meant() const { return m_meant; }
    bool isOn() const { return m_on; }

private:
    Switch m_meant;
    bool m_on;
};

// The desktop's away state of the user.
class SetAwayIQ : public ProtoBufBaseIQ
{
public:
    SetAwayIQ(const QString &username, bool away);

    static const QString &element();
    static const QString &path();
    QString username() const { return m_username; }
    bool isAway() const { return m_away; }

private:
    QString m_username;
    bool m_away;
};

// The desktop's registration with a partner platform's push service, or its
// removal (without service type and token).
class RegisterPushIQ : public ProtoBufBaseIQ
{
public:
    RegisterPushIQ(const QString &username, bool add, const QString &serviceType, const QString &deviceToken);

    static const QString &element();
    static const QString &path();
    QString username() const { return m_username; }
    bool isAdd() const { return m_add; }

private:
    QString m_username;
    bool m_add;
};

}  // namespace Xmpp

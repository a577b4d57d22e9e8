/*
 * Gives the persistence base class a small concrete object to work on. Each setter except the
 * name's stores its value in the member and then passes it to persistProperty under the property's
 * own name, while the three protected overrides send keyed access to the information database. The
 * public counters let a test see how often the base class went there.
 */
#pragma once

#include "storage/localdatabase.h"
#include "xmpp/model/persistentobject.h"

#include <QStringList>
#include <QVariantMap>

// A peer-shaped persistent object in the information database: enough of a
// user to show the key rule and the restore rules, counting its writes.
class TestPeer : public Xmpp::PersistentObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(Gender gender READ gender WRITE setGender)
    Q_PROPERTY(bool pushState READ pushState WRITE setPushState)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels)
    Q_PROPERTY(QVariantMap memberNicks READ memberNicks WRITE setMemberNicks)

public:
    // Setters store the number and not the word, so Female is kept as 1; reordering the values
    // would change what stored entries mean.
    enum Gender { Male = 0, Female, Unknown };
    Q_ENUM(Gender)

    explicit TestPeer(const QString &id, const QString &prefix = QStringLiteral("user:%1:%2"))
        : PersistentObject(prefix), m_name(id) {}

    QString name() const { return m_name; }
    // The name is the object's id and is not persisted.
    void setName(const QString &v) { m_name = v; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &v) { m_nickname = v; persistProperty("nickname", v); }
    Gender gender() const { return m_gender; }
    void setGender(Gender v) { m_gender = v; persistProperty("gender", int(v)); }
    bool pushState() const { return m_pushState; }
    void setPushState(bool v) { m_pushState = v; persistProperty("pushState", v); }
    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &v) { m_labels = v; persistProperty("labels", v); }
    QVariantMap memberNicks() const { return m_memberNicks; }
    void setMemberNicks(const QVariantMap &v) { m_memberNicks = v; persistProperty("memberNicks", v); }

    int writes = 0;
    int reads = 0;

protected:
    QVariant read(const QString &key) override { ++reads; return Local::infoDbGet(key, false); }
    // The count rises before the put, so a write the database refuses is counted too.
    bool write(const QString &key, const QVariant &value) override { ++writes; return Local::infoDbPut(key, value); }
    bool remove(const QString &key) override { return Local::infoDbRemove(key); }

private:
    QString m_name;
    QString m_nickname;
    // Starting values that differ from zero and false show whether a restore left a property
    // without an entry alone.
    Gender m_gender = Unknown;
    bool m_pushState = true;
    QStringList m_labels;
    QVariantMap m_memberNicks;
};

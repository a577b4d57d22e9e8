#pragma once

#include "xmpp/model/persistentobject.h"

#include <QString>

// One topic of the signed-in account: the word after "#" at the start of a
// message, with the latest message that named it. Kept in the message
// database under "topic:<id>:<property>"; the id is the MD5 of the subject.
class Topic : public Xmpp::PersistentObject
{
    Q_OBJECT
    Q_PROPERTY(QString topicID READ topicID)
    Q_PROPERTY(QString subject READ subject WRITE setSubject)
    Q_PROPERTY(QString lastMsgUid READ lastMsgUid WRITE setLastMsgUid)
    Q_PROPERTY(QString lastWith READ lastWith WRITE setLastWith)

public:
    explicit Topic(const QString &id);

    // The topic id of a subject: lowercase MD5 hex of its UTF-8 text.
    static QString idOf(const QString &subject);

    QString topicID() const { return m_topicID; }
    QString subject() const { return m_subject; }
    QString lastMsgUid() const { return m_lastMsgUid; }
    QString lastWith() const { return m_lastWith; }
    // Each writes its entry only when the value changes.
    void setSubject(const QString &value);
    void setLastMsgUid(const QString &value);
    void setLastWith(const QString &value);

    QString toString() const;

protected:
    QVariant read(const QString &key) override;
    bool write(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    Xmpp::StoreDatabase storeDatabase() const override { return Xmpp::StoreDatabase::Message; }

private:
    void storeWhenChanged(QString &field, const QString &value, const char *name);

    QString m_topicID;
    QString m_subject;
    QString m_lastMsgUid;
    QString m_lastWith;
};

// The topic word of a message text: "#", 1 to 100 characters that are not
// white space, then white space, at the very start. Empty when none.
QString topicSubject(const QString &text);
// True when the whole text has the topic form.
bool isTopicText(const QString &text);

#pragma once

#include <QString>

// One service-discovery identity (XEP-0030): what kind of entity answers.
// Shared by the discovery IQ and the client extensions.
class KXmppDiscoveryIdentity
{
public:
    QString category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    // The "xml:lang" attribute.
    QString language() const { return m_language; }
    void setLanguage(const QString &language) { m_language = language; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }

private:
    QString m_category;
    QString m_language;
    QString m_name;
    QString m_type;
};

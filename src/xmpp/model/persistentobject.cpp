#include "xmpp/model/persistentobject.h"

#include <QMetaProperty>

#include <atomic>

namespace Xmpp {

namespace {
std::atomic<bool> applicationExiting{false};

}  // namespace

PersistentObject::PersistentObject(const QString &keyPrefix) : m_keyPrefix(keyPrefix) {}

void PersistentObject::setApplicationExiting(bool exiting) { applicationExiting.store(exiting); }

bool PersistentObject::isApplicationExiting() { return applicationExiting.load(); }

int PersistentObject::idIndex() const { return metaObject()->propertyOffset(); }

QString PersistentObject::objectId() const
{
    const QMetaObject *meta = metaObject();
    if (idIndex() >= meta->propertyCount())
        return QString();
    return meta->property(idIndex()).read(this).toString();
}

QString PersistentObject::propertyKey(const QString &propertyName) const
{
    return m_keyPrefix.arg(objectId()).arg(propertyName);
}

QVariant PersistentObject::restoredValue(const char *, const QVariant &stored) const { return stored; }

QVariant PersistentObject::storedForm(const QMetaProperty &property) const
{
    const QVariant value = property.read(this);
    return property.isEnumType() ? QVariant(value.toInt()) : value;
}

void PersistentObject::persistProperty(const char *propertyName, const QVariant &value)
{
    if (!persist)
        return;
    write(propertyKey(QString::fromUtf8(propertyName)), value);
}

bool PersistentObject::loadAllProperties()
{
    if (m_keyPrefix.isEmpty())
        return false;
    const bool savedFlag = persist;
    persist = false;
    if (objectId().isEmpty()) {
        persist = savedFlag;
        return false;
    }
    const QMetaObject *meta = metaObject();
    for (int i = idIndex() + 1; i < meta->propertyCount(); ++i) {
        if (isApplicationExiting())
            return false;
        const QMetaProperty property = meta->property(i);
        const QVariant stored = read(propertyKey(QString::fromUtf8(property.name())));
        // Only an absent entry marks the object as not stored: a first
        // property written as null text (a picture message without text)
        // is still a stored object.
        if (i == idIndex() + 1 && !stored.isValid()) {
            persist = savedFlag;
            return false;
        }
        if (!stored.isValid())
            continue;
        setProperty(property.name(), restoredValue(property.name(), stored));
    }
    persist = savedFlag;
    return true;
}

bool PersistentObject::saveAllProperties()
{
    if (m_keyPrefix.isEmpty() || objectId().isEmpty())
        return false;
    const QMetaObject *meta = metaObject();
    for (int i = idIndex() + 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        write(propertyKey(QString::fromUtf8(property.name())), storedForm(property));
    }
    return true;
}

bool PersistentObject::removeAllProperties()
{
    if (m_keyPrefix.isEmpty() || objectId().isEmpty())
        return false;
    const QMetaObject *meta = metaObject();
    for (int i = idIndex() + 1; i < meta->propertyCount(); ++i)
        remove(propertyKey(QString::fromUtf8(meta->property(i).name())));
    return true;
}

}  // namespace Xmpp

#include "xmpp/model/persistentobject.h"

#include <QMetaProperty>

#include <atomic>

namespace Xmpp {

namespace {
std::atomic<bool> applicationExiting{false};

// Enumerations are stored as their number. One the type does not have (an
// entry written by a later version, or damaged) would put a value into the
// field that no code expects and that the type cannot even hold; such an
// entry counts as never written. Other stored forms are left to the
// property write, which refuses a name the type does not have.
bool isValueOfEnumeration(const QMetaProperty &property, const QVariant &stored)
{
    if (!property.isEnumType() || stored.userType() == QMetaType::QString)
        return true;
    bool isNumber = false;
    const int value = stored.toInt(&isNumber);
    return isNumber && property.enumerator().valueToKey(value) != nullptr;
}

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

QString escapedKeyPart(const QString &text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char(':')))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (c == QLatin1Char(':'))
            escaped += QLatin1String("%3A");
        else
            escaped += c;
    }
    return escaped;
}

namespace {

// Where the id's and the name's places are; false for a pattern without
// both in order.
bool entryKeyPlaces(const QString &pattern, int *idAt, int *nameAt)
{
    *idAt = pattern.indexOf(QLatin1String("%1"));
    *nameAt = pattern.indexOf(QLatin1String("%2"));
    return *idAt >= 0 && *nameAt > *idAt;
}

// The pattern up to the name's place, with the id in its own.
void appendHead(QString &key, const QString &pattern, const QString &escapedId, int idAt, int nameAt)
{
    key.append(pattern.constData(), idAt).append(escapedId).append(pattern.constData() + idAt + 2, nameAt - idAt - 2);
}

// The pattern around the name for one id: head + name + tail is the key.
bool splitEntryKey(const QString &pattern, const QString &id, QString *head, QString *tail)
{
    int idAt = 0;
    int nameAt = 0;
    if (!entryKeyPlaces(pattern, &idAt, &nameAt))
        return false;
    const QString escapedId = escapedKeyPart(id);
    head->reserve(nameAt - 2 + escapedId.size());
    appendHead(*head, pattern, escapedId, idAt, nameAt);
    *tail = pattern.mid(nameAt + 2);
    return true;
}

template <typename Name>
QString joinedKey(const QString &head, Name name, const QString &tail)
{
    // One allocation: keys are built for every entry written.
    QString key;
    key.reserve(head.size() + name.size() + tail.size());
    key.append(head).append(name).append(tail);
    return key;
}

}  // namespace

QString entryKey(const QString &pattern, const QString &id, const QString &name)
{
    int idAt = 0;
    int nameAt = 0;
    if (!entryKeyPlaces(pattern, &idAt, &nameAt))
        return QString();
    // Built in place: every look-up of a stored value makes one.
    const QString escapedId = escapedKeyPart(id);
    QString key;
    key.reserve(pattern.size() - 4 + escapedId.size() + name.size());
    appendHead(key, pattern, escapedId, idAt, nameAt);
    return key.append(name).append(pattern.constData() + nameAt + 2, pattern.size() - nameAt - 2);
}

QString PersistentObject::propertyKey(const QString &propertyName) const
{
    return entryKey(m_keyPrefix, objectId(), propertyName);
}

QString PersistentObject::keyOf(QLatin1String propertyName) const
{
    const QString id = objectId();
    if (!m_keySplit || id != m_keyId) {
        m_keyId = id;
        m_keyHead.clear();
        m_keyTail.clear();
        m_keyValid = splitEntryKey(m_keyPrefix, id, &m_keyHead, &m_keyTail);
        m_keySplit = true;
    }
    return m_keyValid ? joinedKey(m_keyHead, propertyName, m_keyTail) : QString();
}

bool PersistentObject::commit(const Local::DbBatch &batch)
{
    if (storeDatabase() != StoreDatabase::None)
        return writeStoreBatch(storeDatabase(), batch);
    for (const Local::DbBatch::Entry &entry : batch.entries()) {
        if (!(entry.removed ? remove(entry.key) : write(entry.key, entry.value)))
            return false;
    }
    return true;
}

QVariant PersistentObject::restoredValue(const char *, const QVariant &stored) const { return stored; }

QVariant PersistentObject::storedForm(const QMetaProperty &property) const
{
    const QVariant value = property.read(this);
    return property.isEnumType() ? QVariant(value.toInt()) : value;
}

void PersistentObject::persistEntry(const char *propertyName, const QVariant &value)
{
    writeEntry(keyOf(QLatin1String(propertyName)), value);
}

bool PersistentObject::scopeGathers() const
{
    return PersistentBatchScope::gathering() && storeDatabase() != StoreDatabase::None;
}

bool PersistentObject::submit(const Local::DbBatch &batch)
{
    if (!scopeGathers())
        return commit(batch);
    PersistentBatchScope::gather(storeDatabase(), batch);
    return true;
}

bool PersistentObject::writeEntry(const QString &key, const QVariant &value)
{
    // A scope committed while a batch was open in it: the rest still goes
    // out together.
    if (m_batchInScope && !scopeGathers()) {
        m_batchInScope = false;
        m_batch = std::make_unique<Local::DbBatch>();
    }
    if (m_batch) {
        m_batch->put(key, value);
        return true;
    }
    if (!scopeGathers())
        return write(key, value);
    PersistentBatchScope::gather(storeDatabase(), key, value);
    return true;
}

void PersistentObject::openBatch(BatchEnd end)
{
    // The scope already makes the entries one write: a copy through an own
    // batch would only cost.
    m_batchInScope = end == BatchEnd::Commit && scopeGathers();
    if (m_batchInScope)
        m_batch.reset();
    else
        m_batch = std::make_unique<Local::DbBatch>();
}

bool PersistentObject::commitBatch()
{
    m_batchInScope = false;
    const std::unique_ptr<Local::DbBatch> batch = std::move(m_batch);
    return !batch || batch->isEmpty() || submit(*batch);
}

void PersistentObject::dropBatch()
{
    m_batchInScope = false;
    m_batch.reset();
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
        if (i == storedMarkIndex(*meta) && !stored.isValid()) {
            persist = savedFlag;
            return false;
        }
        if (!stored.isValid() || !isValueOfEnumeration(property, stored))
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
    Local::DbBatch batch;
    for (int i = idIndex() + 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        batch.put(propertyKey(QString::fromUtf8(property.name())), storedForm(property));
    }
    addSavedEntries(batch);
    return submit(batch);
}

void PersistentObject::markStored()
{
    const QMetaObject *meta = metaObject();
    const int first = storedMarkIndex(*meta);
    if (!persist || first >= meta->propertyCount())
        return;
    const QMetaProperty property = meta->property(first);
    const QVariant value = storedForm(property);
    if (value.userType() == QMetaType::QString && !value.toString().isEmpty())
        return;
    writeEntry(propertyKey(QString::fromUtf8(property.name())), value);
}

bool PersistentObject::removeAllProperties()
{
    if (m_keyPrefix.isEmpty() || objectId().isEmpty())
        return false;
    const QMetaObject *meta = metaObject();
    Local::DbBatch batch;
    for (int i = idIndex() + 1; i < meta->propertyCount(); ++i)
        batch.remove(propertyKey(QString::fromUtf8(meta->property(i).name())));
    return submit(batch);
}

}  // namespace Xmpp

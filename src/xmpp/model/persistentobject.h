#pragma once

#include "storage/databasebatch.h"
#include "xmpp/model/persistentbatch.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace Xmpp {

// Base of the data objects that keep themselves in the account's databases.
// Each stored property is its own entry under the key prefix with %1 = the
// object's id and %2 = the property's name ("user:u1001:nickname"), so a
// setter writes just its own entry. The id goes into the key with "%" and ":"
// escaped, so that no id (a peer picks message ids) reaches another object's
// entries; ordinary ids keep their plain keys.
//
// Deliberately without a meta-object of its own: a subclass's first own Qt
// property is its id, and the properties after it are the stored ones. No
// lock guards an object; it is used by one thread at a time.
class PersistentObject : public QObject
{
public:
    explicit PersistentObject(const QString &keyPrefix);

    // Set once the application starts quitting; a load then stops before its
    // next read and leaves the persist flag cleared. The program never clears
    // it; tests do.
    static void setApplicationExiting(bool exiting = true);
    static bool isApplicationExiting();

    // Restores the stored properties through their setters with the persist
    // flag cleared, so nothing is written back. False for an empty prefix or
    // id, when the first stored property has no entry at all (the object
    // counts as not stored; an entry holding null text still counts), or when the application is exiting. A property whose
    // entry was never written, or holds a number its enumeration does not
    // have, keeps its constructor value.
    bool loadAllProperties();
    // Writes every stored property, whatever the persist flag, in one
    // commit. False for an empty prefix or id, or when the commit failed.
    bool saveAllProperties();
    // Removes every stored property's entry in one commit; the object is
    // unchanged. False as saveAllProperties.
    bool removeAllProperties();
    // After a first fill of a new object, whose setters wrote only what they
    // set: writes the first stored property's entry unless it holds text,
    // which only its setter can have put there. Without that entry a load
    // would not count the object as stored.
    void markStored();

    // The entry key of one property of this object.
    QString propertyKey(const QString &propertyName) const;
    // The property of a class whose entry marks an object as stored: the
    // first after the id, which a load reads first.
    static int storedMarkIndex(const QMetaObject &meta) { return meta.propertyOffset() + 1; }
    // The first own property's value; a subclass that holds it in a field
    // returns that directly, as every entry key is built from it.
    virtual QString objectId() const;
    QString keyPrefix() const { return m_keyPrefix; }

    // While set, setters write their entry at once.
    bool persist = true;

protected:
    virtual QVariant read(const QString &key) = 0;
    virtual bool write(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
    // The account database the entries go to; batch scopes gather the
    // entries of each database's objects together.
    virtual StoreDatabase storeDatabase() const { return StoreDatabase::None; }
    // A whole save or removal: one write to the object's database, or for
    // an object of none, write and remove entry by entry up to the first
    // failure.
    virtual bool commit(const Local::DbBatch &batch);
    // Entries that go with every save beside the properties (an index).
    virtual void addSavedEntries(Local::DbBatch &) const {}

    // How a stored value reaches the property on a load; a subclass turns
    // older stored forms into the current type here.
    virtual QVariant restoredValue(const char *propertyName, const QVariant &stored) const;
    // The value saveAllProperties writes for a property: enumerations as
    // their integer, everything else as read.
    virtual QVariant storedForm(const QMetaProperty &property) const;

    // A setter's write of its own entry; while the flag is clear nothing,
    // not even the stored form, is made.
    template <typename Value>
    void persistProperty(const char *propertyName, const Value &value)
    {
        if (persist)
            persistEntry(propertyName, QVariant(value));
    }
    // Writes an entry of the same database under any key.
    bool writeEntry(const QString &key, const QVariant &value);

    // From here the setters' entries gather in one batch instead of being
    // written one by one; commitBatch writes them in one commit (true for
    // none), dropBatch forgets them. Inside a batch scope both the entries
    // and the commit join the scope's batch. A batch that is never dropped
    // puts its entries straight into a gathering scope's batch.
    enum class BatchEnd { Commit, CommitOrDrop };
    void openBatch(BatchEnd end = BatchEnd::Commit);
    bool commitBatch();
    void dropBatch();

private:
    // Meta-object positions of the id and of the last stored property.
    int idIndex() const;
    // A commit, or its entries handed to this thread's batch scope.
    bool submit(const Local::DbBatch &batch);
    bool scopeGathers() const;

    void persistEntry(const char *propertyName, const QVariant &value);
    // The key of a property by its Latin-1 name, from the pattern split
    // once for the id it was last built for.
    QString keyOf(QLatin1String propertyName) const;

    QString m_keyPrefix;
    std::unique_ptr<Local::DbBatch> m_batch;
    bool m_batchInScope = false;
    mutable bool m_keySplit = false;
    mutable bool m_keyValid = false;
    mutable QString m_keyId;
    mutable QString m_keyHead;
    mutable QString m_keyTail;
};

// The key prefix pattern with %1 = the escaped id and %2 = the name, put
// together without re-reading either as a pattern.
QString entryKey(const QString &pattern, const QString &id, const QString &name);
// The text with "%" and ":" written as "%25" and "%3A".
QString escapedKeyPart(const QString &text);

}  // namespace Xmpp

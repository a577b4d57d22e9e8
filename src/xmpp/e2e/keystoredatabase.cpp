#include "xmpp/e2e/keystoredatabase.h"

#include "storage/localdatabase.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

#include <memory>

namespace {

const QString kStateKey = QStringLiteral("velk:e2e:keystore");

QString windowKey(const QString &chainId)
{
    return kStateKey + QStringLiteral(":window:") + chainId;
}

// A stored state that did not read, under a key of its own so that the
// fresh state written after it does not take its place: it holds the
// friends' identity keys pinned so far, and a later version may read it.
struct UnreadableState {
    QString key;
    QByteArray value;
};

QString unreadableStateKey()
{
    const QString base = kStateKey + QStringLiteral(":unreadable");
    QString key = base;
    for (int taken = 1; Local::infoDbGet(key).isValid(); ++taken)
        key = base + QLatin1Char(':') + QString::number(taken);
    return key;
}

bool write(const SMKeysStore::StateChange &change, const UnreadableState &unreadable = {})
{
    Local::DbBatch batch;
    if (!unreadable.key.isEmpty())
        batch.put(unreadable.key, unreadable.value);
    if (!change.core.isEmpty())
        batch.put(kStateKey, change.core);
    for (auto it = change.windows.cbegin(); it != change.windows.cend(); ++it) {
        if (it.value().isEmpty())
            batch.remove(windowKey(it.key()));
        else
            batch.put(windowKey(it.key()), it.value());
    }
    return Local::infoDbWrite(batch);
}

// The later change's parts over the earlier one's: its core when it has one,
// each window it names (removals too).
void mergeInto(SMKeysStore::StateChange &earlier, const SMKeysStore::StateChange &later)
{
    if (!later.core.isEmpty())
        earlier.core = later.core;
    for (auto it = later.windows.cbegin(); it != later.windows.cend(); ++it)
        earlier.windows.insert(it.key(), it.value());
}

}  // namespace

bool attachKeyStoreToAccountDatabase(SMKeysStore &store)
{
    // A change carries only the parts it touched: one that was not written
    // goes along with the next, or the stored core and windows stay apart
    // (a window no stored core names is dropped at the next start, and with
    // it the record of the messages read on its chain).
    auto unwritten = std::make_shared<SMKeysStore::StateChange>();
    auto unreadable = std::make_shared<UnreadableState>();
    const QVariant stored = Local::infoDbGet(kStateKey);
    bool restored = true;
    if (stored.isValid()) {
        const QByteArray state = stored.toByteArray();
        restored = store.restoreState(state, [](const QString &chainId) {
            const QVariant window = Local::infoDbGet(windowKey(chainId));
            return window.isValid() ? window.toByteArray() : QByteArray();
        });
        if (!restored) {
            *unreadable = {unreadableStateKey(), state};
            if (write({}, *unreadable)) {
                E2E_ERROR(QStringLiteral("key store state unreadable, kept as %1; starting afresh. length:%2")
                              .arg(unreadable->key)
                              .arg(state.size()));
                *unreadable = {};
            } else {
                E2E_ERROR(QStringLiteral("key store state unreadable and not yet kept apart; starting afresh. "
                                         "length:%1")
                              .arg(state.size()));
            }
        } else if (SMKeysStore::isWholeState(state)) {
            // A state stored whole before goes into parts at once, as every
            // later change writes only its part; until that is written, the
            // first change written carries every part.
            const SMKeysStore::StateChange parts = store.stateParts();
            if (!write(parts)) {
                E2E_ERROR(QStringLiteral("key store state not stored in parts. length:%1").arg(state.size()));
                *unwritten = parts;
            }
        }
    }
    // Until the unreadable state is kept apart, it goes with every write:
    // the fresh core must not be written over it alone.
    store.setStateSink([unwritten, unreadable](const SMKeysStore::StateChange &change) {
        SMKeysStore::StateChange owed = *unwritten;
        mergeInto(owed, change);
        if (write(owed, *unreadable)) {
            *unwritten = {};
            *unreadable = {};
            return;
        }
        E2E_ERROR(QStringLiteral("key store state not saved; kept for the next change. core length:%1, windows:%2")
                      .arg(owed.core.size())
                      .arg(owed.windows.size()));
        *unwritten = std::move(owed);
    });
    return restored;
}

void detachKeyStoreFromAccountDatabase(SMKeysStore &store)
{
    store.setStateSink(nullptr);
}

#include "xmpp/e2e/keystoredatabase.h"

#include "storage/localdatabase.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

namespace {

const QString kStateKey = QStringLiteral("velk:e2e:keystore");

QString windowKey(const QString &chainId)
{
    return kStateKey + QStringLiteral(":window:") + chainId;
}

bool write(const SMKeysStore::StateChange &change)
{
    Local::DbBatch batch;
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

}  // namespace

bool attachKeyStoreToAccountDatabase(SMKeysStore &store)
{
    const QVariant stored = Local::infoDbGet(kStateKey);
    bool restored = true;
    if (stored.isValid()) {
        const QByteArray state = stored.toByteArray();
        restored = store.restoreState(state, [](const QString &chainId) {
            const QVariant window = Local::infoDbGet(windowKey(chainId));
            return window.isValid() ? window.toByteArray() : QByteArray();
        });
        if (!restored) {
            E2E_ERROR(QStringLiteral("key store state unreadable, starting afresh. length:%1").arg(state.size()));
        } else if (SMKeysStore::isWholeState(state) && !write(store.stateParts())) {
            // A state stored whole before goes into parts at once, as every
            // later change writes only its part.
            E2E_ERROR(QStringLiteral("key store state not stored in parts. length:%1").arg(state.size()));
        }
    }
    store.setStateSink([](const SMKeysStore::StateChange &change) {
        if (!write(change))
            E2E_ERROR(QStringLiteral("key store state not saved. core length:%1, windows:%2")
                          .arg(change.core.size())
                          .arg(change.windows.size()));
    });
    return restored;
}

void detachKeyStoreFromAccountDatabase(SMKeysStore &store)
{
    store.setStateSink(nullptr);
}

#include "xmpp/e2e/keystoredatabase.h"

#include "storage/localdatabase.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

namespace {

const QString kStateKey = QStringLiteral("velk:e2e:keystore");

}  // namespace

bool attachKeyStoreToAccountDatabase(SMKeysStore &store)
{
    const QVariant stored = Local::infoDbGet(kStateKey);
    bool restored = true;
    if (stored.isValid()) {
        restored = store.restoreState(stored.toByteArray());
        if (!restored)
            E2E_ERROR(QStringLiteral("key store state unreadable, starting afresh. length:%1")
                          .arg(stored.toByteArray().size()));
    }
    store.setStateSink([](const QByteArray &state) {
        if (!Local::infoDbPut(kStateKey, state))
            E2E_ERROR(QStringLiteral("key store state not saved. length:%1").arg(state.size()));
    });
    return restored;
}

void detachKeyStoreFromAccountDatabase(SMKeysStore &store)
{
    store.setStateSink(nullptr);
}

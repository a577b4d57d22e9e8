/*
 * Parses a peer's serialised bundle and passes its keys to the store in one call. A broken record
 * only causes a warning here; whether its keys are accepted is left to setPublicKeyBundle.
 */
#include "xmpp/e2e/publishedbundle.h"

#include "core/log_text.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/e2e/e2elog.h"
#include "xmpp/e2e/smkeysstore.h"

namespace {

QByteArray bytesOf(const std::string &field) { return QByteArray(field.data(), int(field.size())); }

}  // namespace

bool storePublishedBundle(SMKeysStore &store, const QString &name, const QByteArray &serialised)
{
    E2EKeysPublicBundle record;
    if (!Protobuf::isWholeMessage(Protobuf::parseFromBytes(serialised, &record)))
        E2E_WARNING(QStringLiteral("key bundle of %1 does not read; only its complete keys are offered")
                        .arg(Logs::peerText(name)));
    // Keys go by their position in the record, and an empty one leaves a gap: if the second of
    // three is empty, the map holds 0 and 2, so later keys keep their index.
    QMap<int, QByteArray> oneTimeKeys;
    for (int i = 0; i < record.onetimeprekeys_size(); ++i) {
        const QByteArray key = bytesOf(record.onetimeprekeys(i).publickey());
        if (!key.isEmpty())
            oneTimeKeys.insert(i, key);
    }
    return store.setPublicKeyBundle(name, bytesOf(record.identitykey().publickey()),
                                    bytesOf(record.signedkey().publickey()), oneTimeKeys);
}

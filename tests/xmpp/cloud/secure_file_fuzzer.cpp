// Feeds outside bytes to a secure download's last step: the key state read
// from the message's encryption head, and the downloaded bytes deciphered
// under it (edits of a genuine file, so the digest and MAC checks are
// reached). Nothing but the genuine file may come out, and nothing is
// written without a target.
#include "xmpp/cloud/downloadrun.h"
#include "xmpp/cloud/filepreparation.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Parties
{
    SMKeysStore alice;
    SMKeysStore bob;
    SecureFileState atBob;
    QByteArray plain = QByteArray(5000, 'p');
    QByteArray file;

    Parties()
    {
        const PrivateKeyBundle a = generatePrivateKeyBundle(2);
        const PrivateKeyBundle b = generatePrivateKeyBundle(2);
        install(alice, "alice", a, bob);
        install(bob, "bob", b, alice);
        SecureFileState sent;
        sent.store = &alice;
        e2eNewMessageState(alice, "alice", "bob", &sent.state);
        const cloudFile::PreparedBytes prepared = cloudFile::prepareUpload(QString(), plain, sent);
        if (prepared.result != 0 || !prepared.secure)
            __builtin_trap();
        file = prepared.data;
        atBob = *prepared.secure;
        atBob.store = &bob;
        atBob.state.isSent = false;
        atBob.state.self = "bob";
        atBob.state.other = "alice";
    }

    static void install(SMKeysStore &own, const QString &name, const PrivateKeyBundle &keys, SMKeysStore &peer)
    {
        own.setPrivateKeyBundle(name, keys);
        peer.setPublicKeyBundle(name, keys.identity.publicKey,
                                signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey),
                                keys.publicBundle().oneTimeKeys);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Parties parties;
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        bool ok = false;
        secureStateOfHead(true, QString::fromUtf8(input), 0, &ok);
        break;
    }
    case 1: {
        // The genuine file with the input laid over part of it.
        QByteArray edited = parties.file;
        const int at = input.isEmpty() ? 0 : int(quint8(input.at(0))) * edited.size() / 256;
        edited.replace(at, qMin(input.size(), edited.size() - at), input);
        const cloudFile::WrittenFile written = cloudFile::writeDownload(QString(), edited, parties.atBob);
        if (written.result == 0 && written.data != parties.plain)
            __builtin_trap();
        break;
    }
    default: {
        const cloudFile::WrittenFile written = cloudFile::writeDownload(QString(), input, parties.atBob);
        if (written.result == 0)
            __builtin_trap();
        break;
    }
    }
    return 0;
}

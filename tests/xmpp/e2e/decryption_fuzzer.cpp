// Feeds outside bytes to every decryption path: edits of a genuine message
// (so the MAC and signature checks are reached), raw heads, quoted fields,
// key-state texts, block-enciphered bodies, and files: edits of a genuine
// one, and any compressed bytes sealed under the sender's keys (so the
// bounded inflation reads them).
#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/boundedinflate.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

// Two stores that know each other, with one genuine message, head and file from Alice to Bob. The
// inputs below alter copies of these.
struct Parties {
    SMKeysStore alice;
    SMKeysStore bob;
    E2EMessageHeadRecord head;
    QByteArray content;
    QByteArray sealedHead;
    E2ERatchetState fileState;
    E2ERatchetState fileAtBob;
    QByteArray file;

    Parties()
    {
        const PrivateKeyBundle a = generatePrivateKeyBundle(2);
        const PrivateKeyBundle b = generatePrivateKeyBundle(2);
        install(alice, "alice", a, bob);
        install(bob, "bob", b, alice);
        content = e2eMessageEncryption(alice, "alice", "bob", "a genuine message", head);
        sealedHead = e2eMessageHeadEncryption(alice, "alice", "bob", "a genuine head");
        setDataBlockKey(QByteArray(32, 'k'), QByteArray(16, 'i'));
        // A cap of 1 MiB keeps the memory and time of one input small, whatever its compressed
        // bytes claim.
        setE2EFileInflationCap(1 << 20);
        e2eNewMessageState(alice, "alice", "bob", &fileState);
        file = e2eFileEncrypt(alice, fileState, QByteArray(3000, 'f'));
        // Copied after the encryption, which writes the digest into fileState, so Bob's view
        // includes it. Only direction and names are turned round.
        fileAtBob = fileState;
        fileAtBob.isSent = false;
        fileAtBob.self = "bob";
        fileAtBob.other = "alice";
        // Empty samples would let the fuzzer run on without reaching the checks, so a failed setup
        // stops it at once.
        if (content.isEmpty() || sealedHead.isEmpty() || file.isEmpty())
            __builtin_trap();
    }

    // What a sender holding the keys can make of any compressed bytes.
    QByteArray sealFile(const QByteArray &compressed)
    {
        SMKeysStore::Chain chain;
        alice.sendingChain("alice", "bob", fileState.otkIndex, &chain);
        // The 64 bytes are split into a 16-byte cipher key, a 16-byte IV and a 32-byte MAC key.
        const SecretBytes keys =
            hkdfSm3(alice.chainMessageKey(chain, fileState.ratchetCount), fileState.messageMF, "tvx file keys", 64);
        QByteArray cipher;
        sm4CbcEncrypt(keys.left(16), keys.mid(16, 16), compressed, cipher);
        // The MAC covers the ciphertext and follows it, so the compressed bytes get past the MAC
        // check and reach the inflation.
        return cipher + hmacSm3(keys.mid(32), cipher);
    }

    // The owner's store gets the private bundle and the peer's store the public halves, with the
    // pre-key in its signed form.
    static void install(SMKeysStore &own, const QString &name, const PrivateKeyBundle &keys, SMKeysStore &peer)
    {
        own.setPrivateKeyBundle(name, keys);
        peer.setPublicKeyBundle(name, keys.identity.publicKey,
                                signedPreKeyWireForm(keys.identity, keys.signedPreKey.publicKey),
                                keys.publicBundle().oneTimeKeys);
    }
};

// The low two bits choose the field, which leaves the higher bits of the same byte for the kind of
// edit. The pointer leads into the caller's copies.
QByteArray *fieldOf(E2EMessageHeadRecord &head, QByteArray &content, uint8_t which)
{
    switch (which % 4) {
    case 0: return &head.messageMF;
    case 1: return &head.messageSignature;
    case 2: return &head.messageHMac;
    default: return &content;
    }
}

// Each 4-byte edit: field, position, new byte, and a length change.
void editGenuine(Parties &parties, const QByteArray &edits)
{
    E2EMessageHeadRecord head = parties.head;
    QByteArray content = parties.content;
    for (int i = 0; i + 4 <= edits.size(); i += 4) {
        const auto op = uint8_t(edits.at(i));
        // The first byte drives the edit. For example, 0x83 cuts the content to the given length,
        // 0x41 appends two bytes to the signature, and 0x20 replaces a byte of messageMF and also
        // sets the ratchet count.
        QByteArray *field = fieldOf(head, content, op);
        const int at = uint8_t(edits.at(i + 1));
        if (op & 0x80)
            field->truncate(at);
        else if (op & 0x40)
            field->append(edits.mid(i + 2, 2));
        else if (at < field->size())
            (*field)[at] = edits.at(i + 2);
        // Read as signed, so 0xff gives -1 and negative counts and indexes are tried too.
        if (op & 0x20)
            head.ratchetCount = qint8(edits.at(i + 3));
        if (op & 0x10)
            head.otkIndex = qint8(edits.at(i + 3));
    }
    // The same edited message goes through both paths: Bob's as receiver and Alice's as the reader
    // of her own sent history.
    e2eMessageReceivedDecryption(parties.bob, head, "bob", "alice", content);
    e2eMessageSentDecryption(parties.alice, head, "alice", "bob", content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first call and kept, since making keys for each input would be slow. The stores
    // therefore carry over from one input to the next.
    static Parties parties;
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 8) {
    case 0:
        editGenuine(parties, input);
        break;
    case 1: {
        QByteArray head = parties.sealedHead;
        // Pairs of position and new value; the remainder keeps the position inside the head.
        for (int i = 0; i + 1 < input.size(); i += 2)
            head[uint8_t(input.at(i)) % head.size()] = input.at(i + 1);
        e2eMessageHeadDecryption(parties.bob, "bob", "alice", head);
        e2eMessageHeadDecryption(parties.bob, "bob", "alice", input);
        break;
    }
    case 2:
        e2eMessageReplyDecryption(parties.bob, "bob", "alice", QString::fromUtf8(input));
        break;
    case 3: {
        E2ERatchetState state;
        // The same bytes serve as the state text and as the file, so the file path is reached only
        // by input that parses as a state.
        if (state.fromJson(QString::fromUtf8(input)))
            e2eFileDecrypt(parties.bob, state, input);
        break;
    }
    case 4: {
        messageBlockDecrypt(QString::fromUtf8(input));
        QByteArray plain;
        // The length is signed, so FF FF asks for -1 bytes. Its two bytes are also the start of
        // the cipher text.
        const int length = input.size() >= 2 ? qFromBigEndian<qint16>(input.constData()) : 0;
        dataBlockDecrypt(input, plain, length);
        break;
    }
    case 6: {
        // A file swapped or edited: the digest, then the MAC, refuse it.
        QByteArray edited = parties.file;
        // One byte reaches only 256 positions; multiplying by 13 spreads them up to 3315 before
        // the remainder brings them back inside the file.
        for (int i = 0; i + 1 < input.size(); i += 2)
            edited[uint8_t(input.at(i)) * 13 % edited.size()] = input.at(i + 1);
        e2eFileDecrypt(parties.bob, parties.fileAtBob, edited, 3000);
        // With the digest cleared, an edited file is no longer stopped there and goes on to the
        // MAC. The cut tries lengths from zero up to the whole file.
        E2ERatchetState noDigest = parties.fileAtBob;
        noDigest.fileDigest.clear();
        e2eFileDecrypt(parties.bob, noDigest, edited.left(input.size() % (edited.size() + 1)));
        break;
    }
    case 7: {
        E2ERatchetState noDigest = parties.fileAtBob;
        noDigest.fileDigest.clear();
        // The first byte gives a signed size of 0 to 255 KiB, below the 1 MiB cap, so either limit
        // can be the one that applies.
        const qint64 signedSize = input.isEmpty() ? 0 : qint64(uint8_t(input.at(0))) << 10;
        e2eFileDecrypt(parties.bob, noDigest, parties.sealFile(input), signedSize);
        QByteArray out;
        boundedInflate(input, 1 << 16, &out);
        break;
    }
    // Remainder 5 lands here. The input is cut into a raw head at fixed offsets, with the content
    // from byte 122 on; short input simply leaves the later fields empty.
    default: {
        E2EMessageHeadRecord head;
        head.otkIndex = input.size() > 0 ? qint8(input.at(0)) : 0;
        head.ratchetCount = input.size() > 1 ? qint8(input.at(1)) : 0;
        head.messageMF = input.mid(2, 16);
        head.messageHMac = input.mid(18, 32);
        head.messageSignature = input.mid(50, 72);
        e2eMessageReceivedDecryption(parties.bob, head, "bob", "alice", input.mid(122));
        break;
    }
    }
    return 0;
}

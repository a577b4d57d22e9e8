// Each attack an insider or the server can try against the message layer:
// it fails with one log line, and the genuine message still reads. The
// receiving store keeps its state in a real account database.
#include "crypto/sm2.h"
#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/e2e_fixture.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/file_bomb.h"
#include "xmpp/e2e/keystoredatabase.h"
#include "xmpp/e2e/legacy_message.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Group calls pass this name as both ends of the conversation, so only the member name given
// beside the metadata tells one sender's chain from another's.
const QString kGroup = QStringLiteral("g100_200");

// Alice, Bob and Carol each know the other two's public keys and share one group bundle. Carol is
// the receiver throughout, and hers is the store tied to the database.
class Attack : public ::testing::Test {
protected:
    // The order matters: the working folder is set before the database opens in it, and the
    // database is open before Carol's store is attached. Keys are handed round last, so Carol's
    // store takes them while attached.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Local::setWorkingDir(folder.path() + QLatin1Char('/'));
        ASSERT_TRUE(Local::openDb("carol@example.org", carol.store->headKey(carol.name)));
        ASSERT_TRUE(attachKeyStoreToAccountDatabase(*carol.store));
        for (TestAccount *a : {&alice, &bob, &carol}) {
            for (TestAccount *b : {&alice, &bob, &carol}) {
                if (a != b)
                    a->publishTo(*b->store);
            }
            ASSERT_TRUE(a->store->setPrivateKeyBundle(kGroup, groupKeys));
        }
    }
    // Undoes SetUp backwards: the store lets go of the database before it closes, and the database
    // closes before the temporary folder is deleted along with the fixture's members.
    void TearDown() override
    {
        detachKeyStoreFromAccountDatabase(*carol.store);
        Local::closeDb();
        Local::setWorkingDir(QString());
    }

    // The two halves of one message as they travel. A test can copy the pair and alter a single
    // field while the original stays readable.
    struct Sent {
        E2EMessageHeadRecord head;
        QByteArray content;
    };
    // Binds the sender's own name and the metadata into the message; the reader must give the same
    // two values to get the text back.
    Sent toGroup(TestAccount &from, const QString &text, const QByteArray &metadata = "m")
    {
        Sent sent;
        sent.content = e2eMessageEncryption(*from.store, kGroup, kGroup, text, sent.head, {from.name, metadata});
        EXPECT_FALSE(sent.content.isEmpty());
        return sent;
    }
    // The member argument is the name the message is claimed to come from, which need not be the
    // one who wrote it. An empty result means the message was refused.
    QString carolReadsGroup(const Sent &sent, const QString &member, const QByteArray &metadata = "m")
    {
        return e2eMessageReceivedDecryption(*carol.store, sent.head, kGroup, kGroup, sent.content,
                                            {member, metadata});
    }
    // One-to-one messages leave the member name empty, since the two ends already name both
    // people.
    Sent toCarol(TestAccount &from, const QString &text, const QByteArray &metadata = "m")
    {
        Sent sent;
        sent.content = e2eMessageEncryption(*from.store, from.name, carol.name, text, sent.head, {QString(), metadata});
        EXPECT_FALSE(sent.content.isEmpty());
        return sent;
    }
    // The ends are given from the reader's side, Carol first and the claimed sender second, the
    // reverse of toCarol. Another store can stand in for Carol's, to read with different keys or
    // after a restart.
    QString carolReads(const Sent &sent, const QString &from, const QByteArray &metadata = "m",
                       SMKeysStore *store = nullptr)
    {
        return e2eMessageReceivedDecryption(store ? *store : *carol.store, sent.head, carol.name, from,
                                            sent.content, {QString(), metadata});
    }

    QTemporaryDir folder;
    PrivateKeyBundle groupKeys = generatePrivateKeyBundle(2);
    TestAccount alice{QStringLiteral("alice")};
    TestAccount bob{QStringLiteral("bob")};
    TestAccount carol{QStringLiteral("carol")};
};

TEST_F(Attack, AMemberCannotWriteAsAnother)
{
    // Sealed before the forgeries but read after them, so the test also shows that refused
    // messages do not use up or block the genuine one.
    const Sent genuine = toGroup(alice, "from alice");
    // Bob holds the group's keys and signs with his own identity under
    // Alice's name; or passes his own message off as hers.
    SMKeysStore forger;
    ASSERT_TRUE(forger.setPrivateKeyBundle(kGroup, groupKeys));
    // Encryption looks up the signing key by sender name, so filing Bob's key pair under Alice's
    // name yields a well-formed group message that claims to be hers but carries his signature.
    ASSERT_TRUE(forger.setUserIdentityKeyPair(alice.name, bob.bundle.identity.privateKey,
                                              bob.bundle.identity.publicKey));
    Sent asAlice;
    asAlice.content = e2eMessageEncryption(forger, kGroup, kGroup, "forged", asAlice.head, {alice.name, "m"});
    ASSERT_FALSE(asAlice.content.isEmpty());
    const Sent bobs = toGroup(bob, "bob's own");
    // Everything but the signature stays Alice's. The new one is a real signature by Bob, but over
    // unrelated text.
    Sent resigned = genuine;
    resigned.head.messageSignature = sm2Sign(bob.bundle.identity, "anything");

    struct Case {
        const char *name;
        Sent sent;
    } cases[] = {{"signed by another member", asAlice}, {"another member's message", bobs},
                 {"signature replaced", resigned}};
    for (const Case &c : cases) {
        E2eLogCapture logs;
        EXPECT_TRUE(carolReadsGroup(c.sent, alice.name).isEmpty()) << c.name;
        EXPECT_EQ(logs.lines().size(), 1) << c.name;
    }
    // Nor can anyone add to Alice's own history, where a message from her
    // name would move her send steps.
    E2eLogCapture logs;
    // This goes through the path for a user's own sent messages, on Alice's store, with Bob's
    // message presented under her name.
    EXPECT_TRUE(e2eMessageSentDecryption(*alice.store, bobs.head, kGroup, kGroup, bobs.content,
                                         {alice.name, "m"}).isEmpty());
    EXPECT_EQ(logs.lines().size(), 1);
    EXPECT_EQ(carolReadsGroup(genuine, alice.name), "from alice");
    EXPECT_EQ(carolReadsGroup(bobs, bob.name), "bob's own");
    // A member whose identity key is not known here is not taken on trust.
    TestAccount dave(QStringLiteral("dave"));
    // Dave can encrypt for the group because he has its keys, but he never publishes to Carol, so
    // she has no identity key to check his signature with.
    ASSERT_TRUE(dave.store->setPrivateKeyBundle(kGroup, groupKeys));
    EXPECT_TRUE(carolReadsGroup(toGroup(dave, "who?"), dave.name).isEmpty());
}

TEST_F(Attack, ABusyMemberMovesNoOtherMembersWindow)
{
    // Alice's chain seen at its top steps, more than a whole window holds
    // (written to the database once, not after each of them).
    detachKeyStoreFromAccountDatabase(*carol.store);
    SMKeysStore::Chain aliceChain;
    ASSERT_TRUE(carol.store->receivingChain(kGroup, kGroup, 0, &aliceChain, alice.name));
    // The steps cycle through the top 2000 values: i = 0 marks kMaxRatchetCount - 1, i = 1999
    // marks kMaxRatchetCount - 2000, and i = 2000 starts at the top again. The material differs on
    // each pass, so no mark repeats an earlier one.
    for (int i = 0; i < 8001; ++i)
        ASSERT_TRUE(carol.store->markReceived(aliceChain.id, kMaxRatchetCount - 1 - i % 2000,
                                              QByteArray::number(i)));
    // The marks are put in the database before the store is attached again, so attaching finds
    // this state there and not the one from before the loop.
    ASSERT_TRUE(Local::infoDbPut(QStringLiteral("velk:e2e:keystore"), carol.store->saveState()));
    ASSERT_TRUE(attachKeyStoreToAccountDatabase(*carol.store));
    SMKeysStore::Chain aliceSends;
    ASSERT_TRUE(alice.store->sendingChain(kGroup, kGroup, 0, &aliceSends, alice.name));
    // Reserving uses up a send step without sealing anything. The loop ends once a reserved count
    // reaches kMaxRatchetCount - 2, so Alice's next message goes out above that, among the steps
    // marked for her at Carol.
    while (alice.store->reserveSendCount(aliceSends.id) < kMaxRatchetCount - 2) {
    }
    EXPECT_EQ(carolReadsGroup(toGroup(alice, "alice at the top"), alice.name), "alice at the top");

    // The quiet member's first message reads, also after a restart.
    const Sent quiet = toGroup(bob, "bob, step 0");
    // Step 0 is as far as possible from Alice's marks. If members shared one window, hers would
    // have pushed this step out of it.
    ASSERT_EQ(quiet.head.ratchetCount, 0);
    // Sealed now but first read after the restart, so the restored window must still accept a step
    // it has not seen.
    const Sent quietLater = toGroup(bob, "bob, step 1");
    EXPECT_EQ(carolReadsGroup(quiet, bob.name), "bob, step 0");
    detachKeyStoreFromAccountDatabase(*carol.store);
    SMKeysStore restarted;
    // A fresh store on the same database stands for the restarted program. The group's keys and
    // Bob's public keys are then handed to it again.
    ASSERT_TRUE(attachKeyStoreToAccountDatabase(restarted));
    ASSERT_TRUE(restarted.setPrivateKeyBundle(kGroup, groupKeys));
    bob.publishTo(restarted);
    EXPECT_EQ(e2eMessageReceivedDecryption(restarted, quietLater.head, kGroup, kGroup, quietLater.content,
                                           {bob.name, "m"}),
              "bob, step 1");
    // The step 0 message was read before the restart, so its mark must have come back from the
    // database for this second reading to be refused.
    EXPECT_TRUE(e2eMessageReceivedDecryption(restarted, quiet.head, kGroup, kGroup, quiet.content,
                                             {bob.name, "m"}).isEmpty());
    // TearDown detaches Carol's store, not this local one, so it has to be detached here before it
    // goes out of scope.
    detachKeyStoreFromAccountDatabase(restarted);
}

TEST_F(Attack, ANameNeverBorrowsAnotherNamesKeys)
{
    TestAccount mallory(QStringLiteral("mallory"));
    // Mallory publishes Alice's bundle as her own.
    E2eLogCapture logs;
    // The bundle is sound in itself, with Alice's own signature on the pre-key. It is refused
    // because SetUp already filed this identity key under Alice's name; the store further down,
    // which has never met Alice, takes the same bundle.
    EXPECT_FALSE(carol.store->setPublicKeyBundle(mallory.name, alice.bundle.identity.publicKey,
                                                 alice.publishedSignedKey(),
                                                 alice.bundle.publicBundle().oneTimeKeys));
    EXPECT_FALSE(carol.store->setIdentityPublicKey(mallory.name, alice.bundle.identity.publicKey));
    EXPECT_EQ(logs.lines().size(), 2);
    // Neither refused call may leave a partial entry behind under Mallory's name.
    EXPECT_FALSE(carol.store->contains(mallory.name, SMKeysStore::Table::Friend));

    // Where the keys got in under both names (a store that saw Mallory's
    // copy first), Alice's message re-sent as Mallory's still fails: the
    // names are in the chain and in the MAC.
    SMKeysStore fooled;
    ASSERT_TRUE(fooled.setPrivateKeyBundle(carol.name, carol.bundle));
    ASSERT_TRUE(fooled.setPublicKeyBundle(mallory.name, alice.bundle.identity.publicKey,
                                          alice.publishedSignedKey(),
                                          alice.bundle.publicBundle().oneTimeKeys));
    const Sent genuine = toCarol(alice, "from alice");
    E2eLogCapture resent;
    // Both the keys and the ciphertext are genuine here; the one thing that differs from a good
    // reading is the sender's name.
    EXPECT_TRUE(carolReads(genuine, mallory.name, "m", &fooled).isEmpty());
    EXPECT_EQ(resent.lines().size(), 1);
    EXPECT_EQ(carolReads(genuine, alice.name), "from alice");
}

TEST_F(Attack, EveryBoundFieldChangedFails)
{
    const Sent genuine = toCarol(alice, "text", "the metadata");
    const Sent inGroup = toGroup(alice, "group text", "the metadata");
    // A change of one letter's case, a trailing space and missing metadata are all refused. The
    // two reads in each round must log one line each, hence two.
    for (const QByteArray &changed : {QByteArray("the metadatA"), QByteArray("the metadata "), QByteArray()}) {
        E2eLogCapture logs;
        EXPECT_TRUE(carolReads(genuine, alice.name, changed).isEmpty());
        EXPECT_TRUE(carolReadsGroup(inGroup, alice.name, changed).isEmpty());
        EXPECT_EQ(logs.lines().size(), 2);
    }
    // The six refusals above have not used up the steps, so both messages still read with the
    // exact metadata.
    EXPECT_EQ(carolReads(genuine, alice.name, "the metadata"), "text");
    EXPECT_EQ(carolReadsGroup(inGroup, alice.name, "the metadata"), "group text");
}

TEST_F(Attack, AFileInflatesNoFurtherThanItsSignedSizeAndTheCap)
{
    E2ERatchetState state;
    ASSERT_TRUE(e2eNewMessageState(*alice.store, alice.name, carol.name, &state));
    // The bomb inflates to 2 GiB of zeros yet stays below 3 MiB sealed. It carries a correct MAC
    // under the sender's keys, so only the size limits can stop it.
    const QByteArray bomb = sealedFile(*alice.store, state, compressionBomb(qint64(2) << 30));
    ASSERT_LT(bomb.size(), 3 << 20);
    // Carol's view of the same message: the two names swap and the direction turns to receiving,
    // while step, index and material stay. No digest of the bomb is recorded, as sealedFile does
    // not write to the state.
    E2ERatchetState atCarol = state;
    atCarol.isSent = false;
    atCarol.self = carol.name;
    atCarol.other = alice.name;
    // The cap is shared by the whole process, so the earlier value is kept and put back at the end
    // for the tests that follow.
    const qint64 cap = e2eFileInflationCap();
    ASSERT_TRUE(setE2EFileInflationCap(32 << 20));
    // With 1 MiB the signed size is below the 32 MiB cap. With 4 GiB it is above both the cap and
    // the bomb's 2 GiB, so only the cap can stop the inflation.
    for (qint64 signedSize : {qint64(1) << 20, qint64(0), qint64(4) << 30}) {
        E2eLogCapture logs;
        EXPECT_TRUE(e2eFileDecrypt(*carol.store, atCarol, bomb, signedSize).isEmpty()) << signedSize;
        EXPECT_EQ(logs.lines().size(), 1);
    }
    // Streamed to disk the bomb stops at the cap as well.
    QBuffer target;
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    EXPECT_FALSE(e2eFileDecryptTo(*carol.store, atCarol, bomb, 0, &target));
    // A refused streamed read may already have written output, so the return value decides whether
    // the target is usable; the cap bounds how much can land there.
    EXPECT_LE(target.size(), 32 << 20);
    EXPECT_FALSE(setE2EFileInflationCap(0));
    const QByteArray file(5000, 'f');
    E2ERatchetState small = state;
    const QByteArray fine = e2eFileEncrypt(*alice.store, small, file);
    // Encrypting writes the file's digest into the sender's state. Carol's copy was made earlier
    // and needs it before she can read this file.
    atCarol.fileDigest = small.fileDigest;
    EXPECT_EQ(e2eFileDecrypt(*carol.store, atCarol, fine, file.size()), file);
    // The signed size is a strict bound: 4999 refuses a file of 5000 bytes, even though the cap is
    // far higher.
    EXPECT_TRUE(e2eFileDecrypt(*carol.store, atCarol, fine, file.size() - 1).isEmpty());
    setE2EFileInflationCap(cap);
}

// What the receiver keeps with an attachment.
E2ERatchetState receivedState(const QString &self, const QString &other, const E2EMessageHeadRecord &head,
                              const E2EDecrypted &details)
{
    E2ERatchetState state;
    state.self = self;
    state.other = other;
    // Index and step come from the head, but the material is the file's own from the decrypted
    // details, not the head's messageMF. The digest comes from there too, so the message vouches
    // for it.
    state.otkIndex = head.otkIndex;
    state.ratchetCount = head.ratchetCount;
    state.messageMF = details.fileMaterial;
    state.fileDigest = details.fileDigest;
    return state;
}

TEST_F(Attack, AFileSwappedAfterSendingFailsOnItsDigest)
{
    E2ERatchetState state;
    ASSERT_TRUE(e2eNewMessageState(*alice.store, alice.name, carol.name, &state));
    const QByteArray sent = e2eFileEncrypt(*alice.store, state, "the file sent");
    // Copied before the second encryption, which writes its digest into the copy. The original
    // state keeps the digest of the first file, and that is the one the message carries.
    E2ERatchetState other = state;
    // Another file under the very same keys (the sender's, or a copy of an
    // earlier one): its own MAC is sound, only the digest tells.
    const QByteArray swapped = e2eFileEncrypt(*alice.store, other, "another file");
    E2EMessageHeadRecord head;
    const QByteArray body = e2eAttachmentEncryption(*alice.store, state, "{}", head);
    E2EDecrypted details;
    // The details hold the file's material and digest, so the message has to be read before the
    // file can be.
    ASSERT_EQ(e2eMessageReceivedDecryption(*carol.store, head, carol.name, alice.name, body, {}, &details), "{}");
    E2ERatchetState atCarol = receivedState(carol.name, alice.name, head, details);
    E2eLogCapture logs;
    EXPECT_TRUE(e2eFileDecrypt(*carol.store, atCarol, swapped).isEmpty());
    ASSERT_EQ(logs.lines().size(), 1);
    // The wording of the line shows that the digest check refused the file, and not the MAC or the
    // inflation.
    EXPECT_TRUE(logs.lines().first().contains("digest"));
    EXPECT_EQ(e2eFileDecrypt(*carol.store, atCarol, sent), "the file sent");
}

TEST_F(Attack, AReinstalledPeersFirstMessageReads)
{
    SMKeysStore::Chain chain;
    ASSERT_TRUE(alice.store->sendingChain(alice.name, carol.name, -1, &chain));
    // Takes Alice's old chain more than a whole window past zero, so after the next read a step 0
    // on that chain would be too old for Carol.
    while (alice.store->reserveSendCount(chain.id) < E2EReceiveWindow::kRatchetWindow + 500) {
    }
    ASSERT_EQ(carolReads(toCarol(alice, "before"), alice.name), "before");

    // Alice reinstalls: new keys, her steps from zero. Carol accepts them.
    TestAccount newAlice(alice.name);
    carol.publishTo(*newAlice.store);
    // The store takes note of a changed identity key but holds it back: hasChangedIdentityKey
    // turns true, and messages under the new key are refused until the change is accepted.
    ASSERT_TRUE(carol.store->setIdentityPublicKey(alice.name, newAlice.bundle.identity.publicKey));
    ASSERT_TRUE(carol.store->hasChangedIdentityKey(alice.name));
    const Sent first = toCarol(newAlice, "after");
    ASSERT_EQ(first.head.ratchetCount, 0);
    E2eLogCapture logs;
    EXPECT_TRUE(carolReads(first, alice.name).isEmpty());
    EXPECT_EQ(logs.lines().size(), 1);
    // Acceptance comes first; publishing then brings the signed pre-key and one-time keys that
    // belong to the new identity. The message refused above must read without being sent again.
    carol.store->acceptChangedIdentityKey(alice.name);
    newAlice.publishTo(*carol.store);
    EXPECT_EQ(carolReads(first, alice.name), "after");
    // After a restart too: the old chain's window was dropped with it.
    detachKeyStoreFromAccountDatabase(*carol.store);
    SMKeysStore restarted;
    ASSERT_TRUE(attachKeyStoreToAccountDatabase(restarted));
    ASSERT_TRUE(restarted.setPrivateKeyBundle(carol.name, carol.bundle));
    newAlice.publishTo(restarted);
    EXPECT_EQ(carolReads(toCarol(newAlice, "again"), alice.name, "m", &restarted), "again");
    detachKeyStoreFromAccountDatabase(restarted);
}

E2EMessageHeadRecord storedLegacyMessage(TestAccount &from, const QString &to, const QByteArray &text,
                                         int step, QByteArray *content)
{
    const E2EMessageHeadRecord head =
        legacyOneToOneMessage(*from.store, from.bundle.identity, from.name, to, text, step, content);
    // The older one-to-one form proves its sender by a signature, so a message without one would
    // make the tests below meaningless.
    EXPECT_FALSE(head.messageSignature.isEmpty());
    return head;
}

TEST_F(Attack, StoredSignedMessagesStillReadAndProveTheirSender)
{
    QByteArray content;
    const E2EMessageHeadRecord head = storedLegacyMessage(alice, carol.name, "stored", 7, &content);
    EXPECT_EQ(e2eMessageSentDecryption(*alice.store, head, alice.name, carol.name, content), "stored");
    E2EDecrypted details;
    EXPECT_EQ(e2eMessageReceivedDecryption(*carol.store, head, carol.name, alice.name, content, {}, &details),
              "stored");
    // The flag tells a caller that the text came from the older form, which the result alone does
    // not show.
    EXPECT_TRUE(details.legacy);
    E2EMessageHeadRecord unsigned_ = head;
    // First another person's signature, then none at all: taking the signature away must not turn
    // a stored message into an acceptable unsigned one.
    unsigned_.messageSignature = sm2Sign(bob.bundle.identity, "x");
    E2eLogCapture logs;
    EXPECT_TRUE(e2eMessageSentDecryption(*alice.store, unsigned_, alice.name, carol.name, content).isEmpty());
    unsigned_.messageSignature.clear();
    EXPECT_TRUE(e2eMessageSentDecryption(*alice.store, unsigned_, alice.name, carol.name, content).isEmpty());
    EXPECT_EQ(logs.lines().size(), 2);
}

// The current one-to-one form signs nothing; a head that carries a
// signature anyway is not one it made, whichever key signed it.
TEST_F(Attack, AOneToOneHeadCarryingASignatureIsRefused)
{
    Sent sent = toCarol(alice, "text");
    ASSERT_TRUE(sent.head.messageSignature.isEmpty());
    // A real signature by Alice and a single stray byte give the same log line, so it is the
    // presence of the field that is refused, not its validity.
    for (const QByteArray &signature : {sm2Sign(alice.bundle.identity, "x"), QByteArray("s")}) {
        Sent signedCopy = sent;
        signedCopy.head.messageSignature = signature;
        E2eLogCapture logs;
        EXPECT_TRUE(carolReads(signedCopy, alice.name).isEmpty());
        ASSERT_EQ(logs.lines().size(), 1);
        EXPECT_TRUE(logs.lines().first().contains("signature field set")) << qPrintable(logs.lines().first());
    }
    EXPECT_EQ(carolReads(sent, alice.name), "text");
}

TEST_F(Attack, AStepTakesABoundedNumberOfKeyMaterials)
{
    SMKeysStore::Chain chain;
    ASSERT_TRUE(carol.store->receivingChain(carol.name, alice.name, 0, &chain));
    // Different materials may share a step, up to kMaterialsPerStep. The same extra material is
    // then refused at step 5 but taken at step 6, so the limit counts per step and not per chain.
    for (int i = 0; i < E2EReceiveWindow::kMaterialsPerStep; ++i)
        EXPECT_TRUE(carol.store->markReceived(chain.id, 5, QByteArray::number(i)));
    EXPECT_FALSE(carol.store->markReceived(chain.id, 5, "one more"));
    EXPECT_TRUE(carol.store->markReceived(chain.id, 6, "one more"));
}

}  // namespace

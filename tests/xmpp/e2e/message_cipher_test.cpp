/*
 * Drives message, attachment and file encryption between test accounts by handing the head and
 * content from one straight to another. Encrypting takes the next step of a chain in the sender's
 * store and fills the head. Receiving spends that step in the receiver's store, while reading
 * one's own sent history can be repeated and may move the sending steps forward, so the order of
 * calls within a test matters. A refusal shows as an empty result, and several tests also count
 * the captured log lines. The last test needs no accounts and checks the JSON form of the ratchet
 * state.
 */
#include "xmpp/e2e/e2e_fixture.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so both accounts start with new stores and steps
// spent in one test do not carry over to the next.
class MessageCipher : public ::testing::Test {
protected:
    // The members are built before this body runs, so both stores exist here. Publishing goes both
    // ways because either side needs the other's public keys, to send as well as to read.
    MessageCipher()
    {
        alice.publishTo(*bob.store);
        bob.publishTo(*alice.store);
    }

    // Passes no message context, so this is the one-to-one form. The head is an output: whatever
    // it held before is replaced when the encryption succeeds.
    QByteArray send(TestAccount &from, const TestAccount &to, const QString &text,
                    E2EMessageHeadRecord &head)
    {
        return e2eMessageEncryption(*from.store, from.name, to.name, text, head);
    }
    // The reader's name goes before the sender's in the call, the reverse of sending. A successful
    // call spends the step in the reader's store, so a second call with the same head comes back
    // empty.
    QString receive(TestAccount &at, const TestAccount &from, const E2EMessageHeadRecord &head,
                    const QByteArray &content)
    {
        return e2eMessageReceivedDecryption(*at.store, head, at.name, from.name, content);
    }

    TestAccount alice{QStringLiteral("alice")};
    TestAccount bob{QStringLiteral("bob")};
};

// The account's own chat (its cloud notebook) has its own address at both
// ends: a chain on its own keys, read back in its history, for a text and
// for an attachment's state.
TEST_F(MessageCipher, TheOwnChatGoesOnTheAccountsOwnKeys)
{
    TestAccount dana{QStringLiteral("dana@tarno.test")};
    E2EMessageHeadRecord head;
    // The same name is passed as sender and as recipient, and no keys are published to any other
    // store: the account's own bundle has to be enough for both ends of the chain.
    const QByteArray content = e2eMessageEncryption(*dana.store, dana.name, dana.name, QStringLiteral("note"), head);
    ASSERT_FALSE(content.isEmpty());
    EXPECT_EQ(e2eMessageSentDecryption(*dana.store, head, dana.name, dana.name, content), QStringLiteral("note"));
    E2ERatchetState file;
    // An attachment takes its state first and is encrypted with it afterwards, so this path
    // reserves a step separately from the text message above.
    ASSERT_TRUE(e2eNewMessageState(*dana.store, dana.name, dana.name, &file));
    E2EMessageHeadRecord fileHead;
    const QByteArray body = e2eAttachmentEncryption(*dana.store, file, QStringLiteral("photo"), fileHead);
    ASSERT_FALSE(body.isEmpty());
    EXPECT_EQ(e2eMessageSentDecryption(*dana.store, fileHead, dana.name, dana.name, body), QStringLiteral("photo"));
}

TEST_F(MessageCipher, BothWaysAndInTheSendersOwnHistory)
{
    const QString toBob = QStringLiteral("Hello Bob, \u4f60\u597d \U0001F600");
    E2EMessageHeadRecord head;
    const QByteArray content = send(alice, bob, toBob, head);
    ASSERT_FALSE(content.isEmpty());
    // The plain UTF-8 bytes must not show up in the content. The text mixes ASCII, Chinese and a
    // character outside the basic plane, so the comparison below also covers the conversion to
    // UTF-8 and back.
    EXPECT_FALSE(content.contains(toBob.toUtf8()));
    EXPECT_EQ(receive(bob, alice, head, content), toBob);
    EXPECT_EQ(e2eMessageSentDecryption(*alice.store, head, alice.name, bob.name, content), toBob);

    // Alice's history on another device: the same private bundle, a new store.
    SMKeysStore aliceAgain;
    // The new store knows no steps at all. Reading works because the chain is derived again from
    // the private bundle and Bob's public keys, not from anything remembered at the time of
    // sending.
    ASSERT_TRUE(aliceAgain.setPrivateKeyBundle(alice.name, alice.bundle));
    bob.publishTo(aliceAgain);
    EXPECT_EQ(e2eMessageSentDecryption(aliceAgain, head, alice.name, bob.name, content), toBob);

    E2EMessageHeadRecord reply;
    const QByteArray back = send(bob, alice, QStringLiteral("hi"), reply);
    EXPECT_EQ(receive(alice, bob, reply, back), QStringLiteral("hi"));
    EXPECT_EQ(e2eMessageSentDecryption(*bob.store, reply, bob.name, alice.name, back),
              QStringLiteral("hi"));
    // Steps advance: two messages never share their head.
    E2EMessageHeadRecord second;
    send(alice, bob, toBob, second);
    // Bob's reply in between went out on his own chain, so it does not count here: Alice's second
    // message is exactly one step after her first.
    EXPECT_EQ(second.ratchetCount, head.ratchetCount + 1);
}

TEST_F(MessageCipher, NobodyElseReads)
{
    TestAccount carol(QStringLiteral("carol"));
    // Carol gets the public keys of both sides, so her failure comes from lacking a private key of
    // either one and not from an unknown name.
    alice.publishTo(*carol.store);
    bob.publishTo(*carol.store);
    E2EMessageHeadRecord head;
    const QByteArray content = send(alice, bob, QStringLiteral("for bob only"), head);
    E2eLogCapture logs;
    EXPECT_TRUE(receive(carol, alice, head, content).isEmpty());
    EXPECT_TRUE(e2eMessageSentDecryption(*carol.store, head, carol.name, bob.name, content).isEmpty());
    // Bob reading it as if Alice had received it from him.
    EXPECT_TRUE(e2eMessageSentDecryption(*bob.store, head, bob.name, alice.name, content).isEmpty());
    // One line for each of the three refused readings above.
    EXPECT_EQ(logs.lines().size(), 3);
}

TEST_F(MessageCipher, OutOfOrderWithinTheWindowAndNoReplay)
{
    QVector<E2EMessageHeadRecord> heads(5);
    QVector<QByteArray> contents;
    // The five sends take five consecutive steps, and the text of each is its place in the order,
    // so a mix-up between steps would show as a wrong digit.
    for (int i = 0; i < 5; ++i)
        contents.append(send(alice, bob, QString::number(i), heads[i]));
    // Starting with the newest message makes the receiver jump over four steps. Those must stay
    // readable afterwards, in whatever order they arrive.
    for (int i : {4, 0, 2, 1, 3})
        EXPECT_EQ(receive(bob, alice, heads[i], contents[i]), QString::number(i));
    E2eLogCapture logs;
    // The message at index 2 was read in the loop above, so its step is spent and the same head
    // and content are now refused, with one log line.
    EXPECT_TRUE(receive(bob, alice, heads[2], contents[2]).isEmpty());
    EXPECT_EQ(logs.lines().size(), 1);
    // The sender's own history reads as often as it is shown.
    EXPECT_EQ(e2eMessageSentDecryption(*alice.store, heads[2], alice.name, bob.name, contents[2]),
              QStringLiteral("2"));
    EXPECT_EQ(e2eMessageSentDecryption(*alice.store, heads[2], alice.name, bob.name, contents[2]),
              QStringLiteral("2"));
}

TEST_F(MessageCipher, AMessageFarBehindTheWindowIsRefused)
{
    E2EMessageHeadRecord oldHead;
    const QByteArray oldContent = send(alice, bob, QStringLiteral("old"), oldHead);
    SMKeysStore::Chain chain;
    // Looked up with the one-time key index from the old head, so that the steps reserved below
    // are taken from the very chain the message went out on.
    ASSERT_TRUE(alice.store->sendingChain(alice.name, bob.name, oldHead.otkIndex, &chain));
    // Uses up steps without sending anything. The loop ends with the call that returns the window
    // size, so with a window of W the next message gets a step above W, while the old one was sent
    // before all of these.
    while (alice.store->reserveSendCount(chain.id) < E2EReceiveWindow::kRatchetWindow) {
    }
    E2EMessageHeadRecord newHead;
    const QByteArray newContent = send(alice, bob, QStringLiteral("new"), newHead);
    ASSERT_GT(newHead.ratchetCount, E2EReceiveWindow::kRatchetWindow);
    // The new message has to be read first: accepting it is what moves Bob's window past the old
    // step. In the opposite order the old message would still be within reach.
    EXPECT_EQ(receive(bob, alice, newHead, newContent), QStringLiteral("new"));
    EXPECT_TRUE(receive(bob, alice, oldHead, oldContent).isEmpty());
}

TEST_F(MessageCipher, AnotherDeviceGoesOnFromItsSentHistory)
{
    // Bob has read more than a window of Alice's messages.
    SMKeysStore::Chain chain;
    ASSERT_TRUE(alice.store->sendingChain(alice.name, bob.name, -1, &chain));
    // Ends ten steps beyond the window, so once Bob has read the next message, the first steps of
    // the chain lie behind what he still accepts.
    while (alice.store->reserveSendCount(chain.id) < E2EReceiveWindow::kRatchetWindow + 10) {
    }
    E2EMessageHeadRecord last;
    const QByteArray lastContent = send(alice, bob, QStringLiteral("last"), last);
    ASSERT_EQ(receive(bob, alice, last, lastContent), QStringLiteral("last"));

    // Alice signs in on another machine: her bundle, none of her steps.
    TestAccount aliceElsewhere(alice.name, 0);
    // The same private bundle leads to the same chain as on the first machine, but the step
    // counter in this store starts from nothing.
    ASSERT_TRUE(aliceElsewhere.store->setPrivateKeyBundle(alice.name, alice.bundle));
    bob.publishTo(*aliceElsewhere.store);
    E2EMessageHeadRecord early;
    const QByteArray earlyContent = send(aliceElsewhere, bob, QStringLiteral("early"), early);
    // Step 0 was used long ago on the first machine. Bob's window has moved past it, so he refuses
    // the message although its keys are right.
    EXPECT_EQ(early.ratchetCount, 0);
    EXPECT_TRUE(receive(bob, alice, early, earlyContent).isEmpty());

    // Once her sent history has been read there, she sends past it.
    ASSERT_EQ(e2eMessageSentDecryption(*aliceElsewhere.store, last, alice.name, bob.name, lastContent),
              QStringLiteral("last"));
    E2EMessageHeadRecord next;
    const QByteArray nextContent = send(aliceElsewhere, bob, QStringLiteral("next"), next);
    EXPECT_EQ(next.ratchetCount, last.ratchetCount + 1);
    EXPECT_EQ(receive(bob, alice, next, nextContent), QStringLiteral("next"));
    // An older message of the history does not move the steps back.
    e2eMessageSentDecryption(*aliceElsewhere.store, early, alice.name, bob.name, earlyContent);
    send(aliceElsewhere, bob, QStringLiteral("after"), next);
    // The head variable is used again, so it now describes "after": "next" took one step beyond
    // the last message, and this one took the second.
    EXPECT_EQ(next.ratchetCount, last.ratchetCount + 2);
}

TEST_F(MessageCipher, TamperedMessagesFailCleanlyAndLeaveTheGenuineOneReadable)
{
    E2EMessageHeadRecord head;
    const QByteArray content = send(alice, bob, QStringLiteral("the genuine text, long enough"), head);
    // A second genuine message on the same chain. Its head and content are valid together, so the
    // cases that borrow one half of it fail because of the mixture alone.
    E2EMessageHeadRecord otherHead;
    const QByteArray otherContent = send(alice, bob, QStringLiteral("another"), otherHead);
    // Takes the bytes by value and flips the lowest bit of one of them, so the original message
    // stays intact for the later cases.
    const auto flip = [](QByteArray bytes, int at) {
        bytes[at] = char(bytes.at(at) ^ 0x01);
        return bytes;
    };

    // One way to damage a message: a name for the failure output and a function that edits the
    // head and content it is given in place.
    struct Case {
        const char *name;
        std::function<void(E2EMessageHeadRecord &, QByteArray &)> change;
    } cases[] = {
        {"content bit", [&](auto &, auto &c) { c = flip(c, 3); }},
        {"content truncated", [&](auto &, auto &c) { c.chop(16); }},
        {"content empty", [&](auto &, auto &c) { c.clear(); }},
        {"content of another message", [&](auto &, auto &c) { c = otherContent; }},
        {"head of another message", [&](auto &h, auto &) { h = otherHead; }},
        {"step", [&](auto &h, auto &) { h.ratchetCount += 1; }},
        {"negative step", [&](auto &h, auto &) { h.ratchetCount = -1; }},
        {"huge step", [&](auto &h, auto &) { h.ratchetCount = 0x7fffffff; }},
        {"one-time key", [&](auto &h, auto &) { h.otkIndex = 1; }},
        {"missing one-time key", [&](auto &h, auto &) { h.otkIndex = 99; }},
        {"key material", [&](auto &h, auto &) { h.messageMF = flip(h.messageMF, 0); }},
        {"key material short", [&](auto &h, auto &) { h.messageMF.chop(1); }},
        {"MAC", [&](auto &h, auto &) { h.messageHMac = flip(h.messageHMac, 31); }},
        {"MAC empty", [&](auto &h, auto &) { h.messageHMac.clear(); }},
        // One-to-one the MAC proves the sender; a signature beside a bad MAC
        // sends the reading down the stored-message path, which fails too.
        {"signature added", [&](auto &h, auto &) { h.messageSignature = QByteArray(70, 's'); h.messageHMac = flip(h.messageHMac, 0); }},
    };
    QStringList lines;
    for (const Case &c : cases) {
        // Each case starts from new copies, so damage does not add up from one case to the next.
        E2EMessageHeadRecord badHead = head;
        QByteArray badContent = content;
        c.change(badHead, badContent);
        E2eLogCapture logs;
        // Both directions are tried on the same damaged message: Bob reading it as received, and
        // Alice reading it as part of her own history.
        EXPECT_TRUE(receive(bob, alice, badHead, badContent).isEmpty()) << c.name;
        EXPECT_TRUE(e2eMessageSentDecryption(*alice.store, badHead, alice.name, bob.name, badContent)
                        .isEmpty())
            << c.name;
        // The capture is created anew for each case, so the count is one line for Bob's refusal
        // and one for Alice's.
        EXPECT_EQ(logs.lines().size(), 2) << c.name;
        lines += logs.lines();
    }
    // The lines name the parties and the step, never the head's bytes.
    for (const QByteArray &secret : {head.messageMF, head.messageHMac, content}) {
        for (const QString &line : qAsConst(lines)) {
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret.left(6).toHex()), Qt::CaseInsensitive));
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret.left(6).toBase64())));
        }
    }
    // This has to come after all the damaged versions. Had one of them spent the step in Bob's
    // store, the genuine message would now be refused as a replay.
    EXPECT_EQ(receive(bob, alice, head, content), QStringLiteral("the genuine text, long enough"));
}

TEST_F(MessageCipher, NamesAPeerChoseStayOnTheirLogLine)
{
    E2EMessageHeadRecord head;
    const QByteArray content = send(alice, bob, QStringLiteral("x"), head);
    E2eLogCapture logs;
    // Bob's store has no keys under this name, so the reading fails and the name ends up in the
    // log.
    EXPECT_TRUE(e2eMessageReceivedDecryption(*bob.store, head, bob.name,
                                             QStringLiteral("alice\nforged line"), content)
                    .isEmpty());
    // Stops the test if there is no line, because first() below needs a list that is not empty.
    ASSERT_EQ(logs.lines().size(), 1);
    // The line break must appear as a backslash followed by the letter n. Written raw, it would
    // let the peer's name begin a line of its own in the log.
    EXPECT_TRUE(logs.lines().first().contains(QLatin1String("alice\\nforged line")));
}

TEST_F(MessageCipher, MissingKeysFailOnBothSides)
{
    // Bob's bundle as Alice sees it, without one-time keys.
    TestAccount carol(QStringLiteral("carol"), 0);
    carol.publishTo(*alice.store);
    E2EMessageHeadRecord head;
    E2eLogCapture logs;
    EXPECT_TRUE(send(alice, carol, QStringLiteral("x"), head).isEmpty());
    // The stranger has published nothing to Alice's store, so here no key at all is found, whereas
    // for Carol just the one-time key was missing.
    EXPECT_TRUE(send(alice, TestAccount(QStringLiteral("stranger"), 0), QStringLiteral("x"), head)
                    .isEmpty());
    EXPECT_EQ(logs.lines().size(), 2);

    // Bob's one-time key is gone from his own store (a new bundle replaced it).
    const QByteArray content = send(alice, bob, QStringLiteral("x"), head);
    SMKeysStore fresh;
    // Works on a copy, so the bundle of the fixture's Bob keeps its one-time keys.
    PrivateKeyBundle withoutOneTimeKeys = bob.bundle;
    withoutOneTimeKeys.oneTimeKeys.clear();
    fresh.setPrivateKeyBundle(bob.name, withoutOneTimeKeys);
    // Alice's public keys are supplied, which leaves the removed one-time key as the piece that is
    // missing when the message is read.
    alice.publishTo(fresh);
    EXPECT_TRUE(e2eMessageReceivedDecryption(fresh, head, bob.name, alice.name, content).isEmpty());
}

TEST_F(MessageCipher, SignedPreKeyAndIdentityChecks)
{
    TestAccount mallory(QStringLiteral("mallory"));
    // A signed pre-key signed by someone else's identity.
    SMKeysStore store;
    // The identity key has to be in the store first, because the signature on the signed pre-key
    // is checked against it.
    store.setIdentityPublicKey(mallory.name, mallory.bundle.identity.publicKey);
    E2eLogCapture logs;
    EXPECT_FALSE(store.setSignedPublicKey(
        mallory.name, signedPreKeyWireForm(alice.bundle.identity, mallory.bundle.signedPreKey.publicKey)));
    // The bare public key, without the signature that the wire form carries, is refused as well.
    EXPECT_FALSE(store.setSignedPublicKey(mallory.name, mallory.bundle.signedPreKey.publicKey));
    EXPECT_EQ(logs.lines().size(), 2);
    // With a one-time key in place, the lack of an accepted signed pre-key is what keeps the chain
    // from being made.
    store.setOneTimePublicKey(mallory.name, 0, mallory.bundle.oneTimeKeys.value(0).publicKey);
    SMKeysStore::Chain chain;
    EXPECT_FALSE(store.sendingChain(alice.name, mallory.name, -1, &chain));

    // Bob's identity key changes: kept apart, reported, not used.
    QSignalSpy changed(alice.store.get(), &SMKeysStore::peerIdentityChanged);
    // The same name with a newly generated bundle, as when a peer starts over with new keys.
    TestAccount newBob(bob.name);
    // True here does not mean that the key is in use: it is put aside until it is accepted, and
    // the kept key goes on serving the messages below.
    EXPECT_TRUE(alice.store->setIdentityPublicKey(bob.name, newBob.bundle.identity.publicKey));
    // Signed by the new identity, so it does not verify under the kept one.
    EXPECT_FALSE(alice.store->setSignedPublicKey(bob.name, newBob.publishedSignedKey()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(alice.store->hasChangedIdentityKey(bob.name));
    E2EMessageHeadRecord head;
    const QByteArray content = send(alice, bob, QStringLiteral("still to the old key"), head);
    EXPECT_TRUE(receive(newBob, alice, head, content).isEmpty());
    EXPECT_EQ(receive(bob, alice, head, content), QStringLiteral("still to the old key"));

    // Accepting has to come before publishing. The signed pre-key that was refused above is
    // checked against the kept identity, and it verifies once the new identity has taken that
    // place.
    alice.store->acceptChangedIdentityKey(bob.name);
    EXPECT_FALSE(alice.store->hasChangedIdentityKey(bob.name));
    newBob.publishTo(*alice.store);
    // The new Bob's store has not seen Alice's public keys yet, and without them he could not read
    // her message.
    alice.publishTo(*newBob.store);
    const QByteArray again = send(alice, newBob, QStringLiteral("to the new key"), head);
    EXPECT_EQ(receive(newBob, alice, head, again), QStringLiteral("to the new key"));
}

TEST_F(MessageCipher, GroupMembersWriteOnChainsOfTheirOwnUnderTheirOwnSignature)
{
    const QString group = QStringLiteral("g100_200");
    // All members hold the same private bundle under the group's name, so these keys show
    // membership but cannot tell one member from another.
    const PrivateKeyBundle groupKeys = generatePrivateKeyBundle(2);
    TestAccount carol(QStringLiteral("carol"));
    for (TestAccount *member : {&alice, &bob, &carol})
        ASSERT_TRUE(member->store->setPrivateKeyBundle(group, groupKeys));
    // Carol needs the members' own public keys in addition to the group bundle, to check who
    // signed a message.
    alice.publishTo(*carol.store);
    bob.publishTo(*carol.store);
    // The context names the member who writes. The readings below pass the same context that the
    // encryption was given.
    const E2EMessageContext byAlice{alice.name, "meta"};
    const E2EMessageContext byBob{bob.name, "meta"};
    E2EMessageHeadRecord fromAlice;
    const QByteArray a = e2eMessageEncryption(*alice.store, group, group, QStringLiteral("a"), fromAlice, byAlice);
    E2EMessageHeadRecord fromBob;
    const QByteArray b = e2eMessageEncryption(*bob.store, group, group, QStringLiteral("b"), fromBob, byBob);
    // With keys shared by the whole group, a MAC could have been made by any member, so a group
    // message carries the writer's signature too.
    EXPECT_FALSE(fromAlice.messageSignature.isEmpty());
    EXPECT_EQ(e2eMessageReceivedDecryption(*carol.store, fromAlice, group, group, a, byAlice), QStringLiteral("a"));
    // Both messages are the first group message from their own store. If Carol counted them on one
    // common chain, the second could pass for a replay of the first; she reads both because each
    // member has a separate chain.
    EXPECT_EQ(e2eMessageReceivedDecryption(*carol.store, fromBob, group, group, b, byBob), QStringLiteral("b"));
    // Replay is still refused within one member's chain.
    EXPECT_TRUE(e2eMessageReceivedDecryption(*carol.store, fromBob, group, group, b, byBob).isEmpty());
    EXPECT_EQ(e2eMessageSentDecryption(*alice.store, fromAlice, group, group, a, byAlice), QStringLiteral("a"));
    // A group message without its member is the old shared form: refused.
    E2EMessageHeadRecord shared;
    EXPECT_TRUE(e2eMessageEncryption(*alice.store, group, group, QStringLiteral("x"), shared).isEmpty());
    TestAccount outsider(QStringLiteral("dave"));
    // The outsider can look up Alice's public keys but does not have the group's private bundle.
    alice.publishTo(*outsider.store);
    EXPECT_TRUE(e2eMessageReceivedDecryption(*outsider.store, fromAlice, group, group, a, byAlice).isEmpty());
}

TEST_F(MessageCipher, AttachmentBodyAndFileShareOneKeyState)
{
    E2ERatchetState state;
    // One state is made before anything is encrypted, and the file and the message body both use
    // its step.
    ASSERT_TRUE(e2eNewMessageState(*alice.store, alice.name, bob.name, &state));
    // The byte pattern i * 7 takes all 256 values before it repeats, for example index 37 gives
    // 259, kept as 3. Blocks in the wrong order or missing would therefore change the result.
    QByteArray file(100000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 7);
    // The file goes first: this call fills in the state's digest, which the body encrypted below
    // then carries to the receiver.
    const QByteArray encryptedFile = e2eFileEncrypt(*alice.store, state, file);
    ASSERT_EQ(state.fileDigest.size(), 32);
    E2EMessageHeadRecord head;
    const QString body = QStringLiteral("{\"name\":\"report.pdf\"}");
    const QByteArray content = e2eAttachmentEncryption(*alice.store, state, body, head);
    ASSERT_FALSE(content.isEmpty());
    EXPECT_EQ(head.ratchetCount, state.ratchetCount);
    // The body takes material of its own, again on every encryption; the
    // file's travels inside it.
    EXPECT_NE(head.messageMF, state.messageMF);
    E2EMessageHeadRecord again;
    e2eAttachmentEncryption(*alice.store, state, body, again);
    EXPECT_NE(again.messageMF, head.messageMF);

    E2EDecrypted details;
    // The empty braces stand for the default context. The details receive the file's material and
    // digest, which came inside the encrypted body.
    EXPECT_EQ(e2eMessageReceivedDecryption(*bob.store, head, bob.name, alice.name, content, {}, &details), body);
    EXPECT_EQ(details.fileMaterial, state.messageMF);
    EXPECT_EQ(details.fileDigest, state.fileDigest);
    // The receiver keeps the state as JSON with the attachment.
    E2ERatchetState kept;
    kept.self = bob.name;
    kept.other = alice.name;
    kept.otkIndex = head.otkIndex;
    kept.ratchetCount = head.ratchetCount;
    // The file's key material comes from the decrypted body and not from the head: the head's
    // material belongs to the body, and with it the file could not be decrypted.
    kept.messageMF = details.fileMaterial;
    kept.fileDigest = details.fileDigest;
    E2ERatchetState rebuilt;
    ASSERT_TRUE(rebuilt.fromJson(kept.toJson()));
    EXPECT_EQ(e2eFileDecrypt(*bob.store, rebuilt, encryptedFile), file);
    // The sender can open the file again with the original state, so decrypting it does not use up
    // the step.
    EXPECT_EQ(e2eFileDecrypt(*alice.store, state, encryptedFile), file);

    QByteArray tampered = encryptedFile;
    tampered[100] = char(tampered.at(100) ^ 1);
    EXPECT_TRUE(e2eFileDecrypt(*bob.store, rebuilt, tampered).isEmpty());
    EXPECT_TRUE(e2eFileDecrypt(*bob.store, rebuilt, encryptedFile.left(40)).isEmpty());
    // Nobody encrypts on the peer's chain.
    EXPECT_TRUE(e2eAttachmentEncryption(*bob.store, rebuilt, body, head).isEmpty());
    EXPECT_TRUE(e2eFileEncrypt(*bob.store, rebuilt, file).isEmpty());
}

TEST_F(MessageCipher, WorkerThreadsShareTheStores)
{
    // The session's workers decrypt while the GUI thread sends.
    std::atomic<int> read{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the workers
        // run. The counter is captured by reference and outlives them, as they are joined below.
        workers.emplace_back([this, t, &read] {
            for (int i = 0; i < 20; ++i) {
                E2EMessageHeadRecord head;
                const QString text = QStringLiteral("%1/%2").arg(t).arg(i);
                // All threads send on the one chain from Alice to Bob. One thread's message may
                // reach Bob after later steps from the others, so this also relies on reading out
                // of order.
                const QByteArray content = send(alice, bob, text, head);
                // The comparison is evaluated first, so this adds 1 for a text that came back
                // intact and 0 otherwise.
                read += receive(bob, alice, head, content) == text;
                read += e2eMessageSentDecryption(*alice.store, head, alice.name, bob.name, content) == text;
            }
        });
    }
    // Joining has to come before the count is read, and also before the vector goes away, because
    // destroying a thread that is still joinable ends the program.
    for (std::thread &worker : workers)
        worker.join();
    // Each of the 4 threads makes 20 rounds with 2 readings apiece, which gives 40 per thread and
    // 160 together.
    EXPECT_EQ(read.load(), 4 * 40);
}

TEST(RatchetState, JsonFormAndRefusals)
{
    E2ERatchetState state;
    state.isSent = true;
    state.self = QStringLiteral("alice");
    state.other = QStringLiteral("bob");
    state.otkIndex = 2;
    state.ratchetCount = 17;
    state.messageMF = QByteArray::fromHex("00ff10");
    // The whole string is compared, so the order of the keys counts: they are sorted by name. The
    // material is base64, the bytes 00 ff 10 giving AP8Q, and the member and digest are left out
    // while they are empty.
    EXPECT_EQ(state.toJson(),
              QStringLiteral("{\"isSent\":true,\"messageMF\":\"AP8Q\",\"other\":\"bob\","
                             "\"otkIndex\":2,\"ratchetCount\":17,\"self\":\"alice\"}"));
    E2ERatchetState read;
    ASSERT_TRUE(read.fromJson(state.toJson()));
    EXPECT_EQ(read.toJson(), state.toJson());
    // Covers input that is empty, no object or no JSON, a missing field, and then one bad value at
    // a time: a number for the flag, a negative index, a fractional count and material that is not
    // base64.
    for (const char *bad : {"", "[]", "{\"isSent\":true}", "not json",
                            "{\"isSent\":1,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":0,"
                            "\"ratchetCount\":0,\"messageMF\":\"\"}",
                            "{\"isSent\":true,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":-1,"
                            "\"ratchetCount\":0,\"messageMF\":\"\"}",
                            "{\"isSent\":true,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":0,"
                            "\"ratchetCount\":0.5,\"messageMF\":\"\"}",
                            "{\"isSent\":true,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":0,"
                            "\"ratchetCount\":0,\"messageMF\":\"**\"}"}) {
        // Reads into a filled copy, since a refusal has to leave all the fields as they were and
        // not half overwritten.
        E2ERatchetState untouched = state;
        EXPECT_FALSE(untouched.fromJson(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(untouched.toJson(), state.toJson()) << bad;
    }
    // A group member's state with its file digest, and the two fields' refusals.
    state.member = QStringLiteral("carol");
    state.fileDigest = QByteArray(32, 'd');
    // Both fields are optional: the states read earlier in this test had neither of them.
    ASSERT_TRUE(read.fromJson(state.toJson()));
    EXPECT_EQ(read.member, state.member);
    EXPECT_EQ(read.fileDigest, state.fileDigest);
    // An optional field may be absent, but once present with a wrong type or a broken encoding it
    // makes the whole state unreadable.
    for (const char *bad : {"{\"isSent\":true,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":0,"
                            "\"ratchetCount\":0,\"messageMF\":\"\",\"member\":3}",
                            "{\"isSent\":true,\"self\":\"a\",\"other\":\"b\",\"otkIndex\":0,"
                            "\"ratchetCount\":0,\"messageMF\":\"\",\"fileDigest\":\"**\"}"}) {
        E2ERatchetState untouched = state;
        EXPECT_FALSE(untouched.fromJson(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(untouched.toJson(), state.toJson()) << bad;
    }
}

}  // namespace

/*
 * Runs the saved-accounts store on real files in a test folder, with a clock the tests set by
 * hand. Changes go to the file at once, so opening a second store on the same path shows what a
 * restart would find. To check the file apart from the store's own reader, the fixture deciphers
 * it with the openssl command line, and writes files by hand for formats the store no longer
 * produces. Cipher and store share one data key for the whole process, so it has to be set before
 * a file is read or written and put back by tests that change it.
 */
#include "crypto/openssl_cli.h"
#include "storage/storage_fixture.h"
#include "support/file_sync_recorder.h"
#include "support/log_capture.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/store/savedaccounts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using Xmpp::LegacyLogin;
using Xmpp::SavedAccounts;
using Xmpp::passwordLoginType;
using Xmpp::tokenLoginType;

namespace {

// The decipher command uses aes-256-cbc, which needs a key of 32 bytes and an initial vector of
// 16.
const QByteArray kKey = QByteArray::fromHex("8a1f5c0e2b7d4f6a9c3e1b5d7f0a2c4e6b8d0f1a3c5e7b9d2f4a6c8e0b1d3f5a");
const QByteArray kIv = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
constexpr qint64 kNow = 1700000000000;
// In milliseconds: 7 * 24 * 3600 * 1000.
constexpr qint64 kSevenDays = 604800000;

class SavedAccountsTest : public StorageFolderTest {
protected:
    void SetUp() override {
        // The base goes first, because the default path depends on the working folder.
        StorageFolderTest::SetUp();
        ASSERT_TRUE(setDataBlockKey(kKey, kIv));
        path_ = SavedAccounts::defaultPath();
    }
    void TearDown() override {
        // The key is shared by the whole process, so it is cleared lest the next test inherit it.
        setDataBlockKey(QByteArray(), QByteArray());
        StorageFolderTest::TearDown();
    }

    std::unique_ptr<SavedAccounts> open(const LegacyLogin& legacy = {}) {
        // The clock reads now_ at each call, so a test can move time under an open store. The
        // lambda holds the fixture, which the store must not outlive.
        return std::make_unique<SavedAccounts>(path_, [this] { return now_; }, legacy);
    }

    QJsonObject fileObject() const { return QJsonDocument::fromJson(readAll(path_)).object(); }

    // The account list as the openssl command line deciphers it, chunk by
    // chunk, cut to the file's "size".
    QJsonArray decipheredList() const {
        const QJsonObject file = fileObject();
        const QByteArray cipher = QByteArray::fromBase64(file.value("data").toString().toLatin1());
        QByteArray plain;
        // Each chunk is deciphered on its own, starting again from the same initial vector. 512
        // plain bytes make 528 of cipher, as the padding adds a whole block.
        for (int at = 0; at < cipher.size(); at += kDataBlockCipherChunk) {
            QByteArray chunk;
            EXPECT_TRUE(runOpenssl({"enc", "-d", "-aes-256-cbc", "-K", kKey.toHex(), "-iv", kIv.toHex()},
                                   cipher.mid(at, kDataBlockCipherChunk), chunk));
            EXPECT_EQ(chunk.size(), kDataBlockPlainChunk);
            plain += chunk;
        }
        // Even the last chunk deciphers to a full 512 bytes, so the filler behind the list has to
        // be cut off before the JSON is parsed.
        plain.truncate(file.value("size").toInt());
        return QJsonDocument::fromJson(plain).array();
    }

    // A file written by hand in any format, the list under the cipher.
    void writeFile(const QJsonArray& list, const QJsonObject& members) {
        const QByteArray plain = QJsonDocument(list).toJson(QJsonDocument::Compact);
        QByteArray cipher;
        ASSERT_TRUE(dataBlockEncrypt(plain, cipher));
        QJsonObject file = members;
        file.insert("data", QString::fromLatin1(cipher.toBase64()));
        file.insert("size", plain.size());
        // No store may have written yet, so the folder has to be made here.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).path()));
        writeAll(path_, QJsonDocument(file).toJson(QJsonDocument::Compact));
    }

    QString path_;
    qint64 now_ = kNow;
};

TEST_F(SavedAccountsTest, TheFileIsNamedForTheWorkingFolderAndPrivate) {
    // The name is the MD5 of the folder's path in hex, so separate working folders get separate
    // files.
    EXPECT_EQ(path_, dir_.path() + "/kdata/" +
                         QCryptographicHash::hash(dir_.path().toUtf8(), QCryptographicHash::Md5).toHex());
    open()->add("alice");
    // Readable and writable by the owner alone.
    EXPECT_EQ(modeOf(path_), 0600);
    const QJsonObject file = fileObject();
    EXPECT_EQ(file.value("ver").toInt(), 1);
    EXPECT_EQ(file.value("tmpl").toString(), "");
    // The keys come back sorted, so this compares the full set: an extra member fails as well as a
    // missing one.
    EXPECT_EQ(QStringList(file.keys()), QStringList({"data", "size", "tmpl", "ver"}));
}

TEST_F(SavedAccountsTest, ElevenAccountsKeepTheTenNewestAndFiveAreRecent) {
    auto store = open();
    for (int i = 0; i < 10; ++i) {
        // Distinct stamps, from kNow for user0 to kNow + 9000 for user9, make the oldest account
        // unambiguous.
        now_ = kNow + i * 1000;
        store->add(QString("user%1").arg(i));
    }
    // The eleventh sign-in counts as the newest activity, so the oldest goes.
    now_ = kNow + 20000;
    store->add("user10");
    EXPECT_EQ(store->recentAccounts(), QStringList({"user10", "user9", "user8", "user7", "user6"}));
    // Activity reorders them.
    now_ = kNow + 30000;
    store->touchActive("user1");
    // user1 was the oldest of the ten left; the touch puts it first and pushes user6 out of the
    // five shown.
    EXPECT_EQ(store->recentAccounts(), QStringList({"user1", "user10", "user9", "user8", "user7"}));

    QStringList inFile;
    for (const QJsonValue& account : decipheredList()) {
        inFile << account.toObject().value("username").toString();
        // The spelling passwrodSavedDuration is the name used in the file. It has to match letter
        // for letter, so correcting it in the code would fail here.
        EXPECT_EQ(account.toObject().keys(), QStringList({"activeTime", "lastManualLoginTime", "loginType", "password",
                                                          "passwrodSavedDuration", "username"}));
    }
    // Sorted because the order of accounts inside the file is not what is being checked.
    inFile.sort();
    EXPECT_EQ(inFile.size(), 10);
    EXPECT_FALSE(inFile.contains("user0"));
    // A restart reads the same ten back.
    EXPECT_EQ(open()->sortedNames().size(), 10);
    // The activity stamps are read back too, as user1 still leads.
    EXPECT_EQ(open()->sortedNames().first(), "user1");
}

// The machine's clock set back (a flat clock battery, a manual change) puts
// "now" behind every saved account's last activity.
TEST_F(SavedAccountsTest, ASignInAfterTheClockWentBackCountsAsTheNewest) {
    auto store = open();
    for (int i = 0; i < 10; ++i) {
        now_ = kNow + i * 1000;
        store->add(QString("user%1").arg(i));
    }
    // 400 days before the saved stamps. Stamped with this time as it is, the newcomer would rank
    // as the oldest of eleven and be the one dropped.
    now_ = kNow - 400LL * 24 * 3600 * 1000;
    // A first sign-in of an eleventh account, as the login page records it.
    store->add("newcomer");
    store->setLastAccount("newcomer");
    // Setters do nothing for an account that is not on the list, so these values reach the file
    // only if the newcomer was kept.
    store->setLoginType("newcomer", passwordLoginType());
    store->setPasswordSavedDuration("newcomer", kSevenDays);
    store->setPassword("newcomer", "secret");
    EXPECT_EQ(store->recentAccounts().value(0), "newcomer");
    auto reread = open();
    EXPECT_EQ(reread->loginType("newcomer"), passwordLoginType());
    EXPECT_EQ(reread->passwordSavedDuration("newcomer"), kSevenDays);
    // The place was made by user0, the oldest of the accounts already there.
    EXPECT_FALSE(reread->sortedNames().contains("user0"));

    // Later activity of a known account still moves it to the front.
    now_ += 1000;
    // The clock is still far behind the saved stamps, yet the touch has to rank above the
    // newcomer's sign-in.
    store->touchActive("user3");
    EXPECT_EQ(store->recentAccounts().mid(0, 2), QStringList({"user3", "newcomer"}));
}

TEST_F(SavedAccountsTest, WhenASavedPasswordMaySignIn) {
    struct Case {
        QString loginType;
        QString password;
        qint64 duration;
        qint64 elapsed;
        bool valid;
    };
    // A password counts while the time since sign-in is above zero and at most the duration: 1 ms
    // and exactly seven days pass, 0, -5 and seven days plus 1 ms do not. A duration of 0
    // therefore never passes. A token sign-in passes whatever the time or password, and an unknown
    // login type is refused.
    const Case cases[] = {
        {passwordLoginType(), "secret", kSevenDays, 0, false},
        {passwordLoginType(), "secret", kSevenDays, 1, true},
        {passwordLoginType(), "secret", kSevenDays, kSevenDays, true},
        {passwordLoginType(), "secret", kSevenDays, kSevenDays + 1, false},
        {passwordLoginType(), "secret", kSevenDays, -5, false},
        {passwordLoginType(), "secret", 0, 0, false},
        {passwordLoginType(), "secret", 0, 1, false},
        {passwordLoginType(), "secret", 0, 100000, false},
        {passwordLoginType(), "", kSevenDays, 1, false},
        {tokenLoginType(), "", 0, 0, true},
        {tokenLoginType(), "any", 0, -99999999, true},
        {"", "secret", kSevenDays, 1, false},
        {"PLAIN", "secret", kSevenDays, 1, false},
    };
    for (const Case& c : cases) {
        // Set back for each case, so that the sign-in is stamped at kNow and the elapsed time
        // counts from there.
        now_ = kNow;
        auto store = open();
        store->add("alice");
        store->setLoginType("alice", c.loginType);
        store->setPassword("alice", c.password);
        store->setPasswordSavedDuration("alice", c.duration);
        now_ = kNow + c.elapsed;
        EXPECT_EQ(store->isPasswordValid("alice"), c.valid) << qPrintable(c.loginType) << " " << c.elapsed;
        // The same after a restart.
        EXPECT_EQ(open()->isPasswordValid("alice"), c.valid) << qPrintable(c.loginType) << " " << c.elapsed;
        // A name that is not on the list is refused, whatever the case at hand.
        EXPECT_FALSE(store->isPasswordValid("bob"));
        // Otherwise the next case would load alice with the values of this one.
        QFile::remove(path_);
    }
}

TEST_F(SavedAccountsTest, SettersTouchOnlyExistingEntries) {
    auto store = open();
    store->setPassword("ghost", "secret");
    store->setLoginType("ghost", tokenLoginType());
    store->setPasswordSavedDuration("ghost", kSevenDays);
    store->touchActive("ghost");
    // None of the four calls may so much as create the file.
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_TRUE(store->sortedNames().isEmpty());
    // Reading an absent account gives empty values rather than a failure.
    EXPECT_EQ(store->password("ghost"), "");
    EXPECT_EQ(store->passwordSavedDuration("ghost"), 0);

    store->add("alice");
    store->setLoginType("alice", tokenLoginType());
    const QByteArray written = readAll(path_);
    // Unchanged values write nothing.
    store->setLoginType("alice", tokenLoginType());
    // The last account is already empty, so this is no change either.
    store->setLastAccount("");
    EXPECT_EQ(readAll(path_), written);
    EXPECT_EQ(open()->loginType("alice"), tokenLoginType());
}

TEST_F(SavedAccountsTest, PlainListsOfOneAndTwoChunksKeepTheirExactSize) {
    // 512 bytes fill one chunk exactly and 513 need a second, the two sides of the boundary.
    for (const int size : {512, 513}) {
        // Pad the password until the plain list has the size wanted.
        auto store = open();
        store->add("alice");
        store->setPassword("alice", "p");
        const int shortSize = fileObject().value("size").toInt();
        // Each added letter makes the plain list one byte longer. If the list took 150 bytes with
        // "p", 362 more letters would bring it to 512.
        const QString password = "p" + QString(size - shortSize, 'x');
        store->setPassword("alice", password);

        const QJsonObject file = fileObject();
        EXPECT_EQ(file.value("size").toInt(), size);
        // One chunk is 512 + 16 = 528 bytes of cipher, two are 1056.
        EXPECT_EQ(QByteArray::fromBase64(file.value("data").toString().toLatin1()).size(),
                  size == 512 ? 528 : 1056);
        EXPECT_EQ(decipheredList().at(0).toObject().value("password").toString(), password);
        EXPECT_EQ(open()->password("alice"), password);
        QFile::remove(path_);
    }
}

TEST_F(SavedAccountsTest, AFirstFormatFileTakesTheMapsLegacyLogin) {
    // The older format keeps one "timestamp" for each account, with no password or login type;
    // those can only come from the legacy record.
    const QJsonArray list{QJsonObject{{"username", "alice"}, {"timestamp", 1600000000000.0}},
                          QJsonObject{{"username", "bob"}, {"timestamp", 0}}};
    struct Case {
        LegacyLogin legacy;
        QString alicePassword;
        QString aliceLoginType;
    };
    // The legacy login type goes to alice only when the record names her, and the password only
    // when that type is the password one. A record for carol, who is not on the list, gives alice
    // nothing.
    const Case cases[] = {
        {{"alice", "old-secret", passwordLoginType()}, "old-secret", passwordLoginType()},
        {{"alice", "old-secret", tokenLoginType()}, "", tokenLoginType()},
        {{"alice", "", passwordLoginType()}, "", passwordLoginType()},
        {{"alice", "old-secret", ""}, "", ""},
        {{"carol", "old-secret", passwordLoginType()}, "", ""},
        {{"", "", ""}, "", ""},
    };
    for (const Case& c : cases) {
        writeFile(list, {{"tmpl", "bob"}});
        const QByteArray before = readAll(path_);
        auto store = open(c.legacy);
        // For this format the last account comes from the legacy record, even when that is empty
        // or not on the list; the file's "bob" is not used.
        EXPECT_EQ(store->lastAccount(), c.legacy.account);
        EXPECT_EQ(store->password("alice"), c.alicePassword);
        EXPECT_EQ(store->loginType("alice"), c.aliceLoginType);
        const bool migrated = !c.alicePassword.isEmpty();
        // 3153600000000 ms are 100 years of 365 days, so a password taken over does not run out in
        // practice. Without a password the duration stays 0.
        EXPECT_EQ(store->passwordSavedDuration("alice"), migrated ? 3153600000000 : 0);
        // Its manual sign-in became its last activity (never recorded).
        EXPECT_EQ(store->isPasswordValid("alice"), migrated || c.aliceLoginType == tokenLoginType());
        // Reading writes nothing.
        EXPECT_EQ(readAll(path_), before);
    }

    // The stamps: bob's missing one is now.
    writeFile(list, {{"ver", 0}, {"tmpl", "bob"}});
    auto store = open({"alice", "old-secret", passwordLoginType()});
    // A duration of 1 ms makes the stamps visible: at kNow + 1 bob, stamped on reading at kNow, is
    // just within it, while alice's stamp from the file is long past.
    store->setPasswordSavedDuration("bob", 1);
    store->setPasswordSavedDuration("alice", 1);
    store->setPassword("bob", "b");
    store->setLoginType("bob", passwordLoginType());
    now_ = kNow + 1;
    EXPECT_TRUE(store->isPasswordValid("bob"));
    EXPECT_FALSE(store->isPasswordValid("alice"));

    // A current file ignores the legacy record.
    writeFile(list, {{"ver", 1}, {"tmpl", "bob"}});
    // Here the file's own "tmpl" decides.
    EXPECT_EQ(open({"alice", "old-secret", passwordLoginType()})->lastAccount(), "bob");
    EXPECT_EQ(open({"alice", "old-secret", passwordLoginType()})->password("alice"), "");
}

TEST_F(SavedAccountsTest, LogoutForgetsTheCredentialAndTheLastAccount) {
    auto store = open();
    store->add("alice");
    store->setLoginType("alice", passwordLoginType());
    store->setPassword("alice", "secret");
    store->setPasswordSavedDuration("alice", kSevenDays);
    store->setLastAccount("alice");
    ASSERT_EQ(open()->lastAccount(), "alice");

    // The password has to go first: its account is looked up through lastAccount(), which the next
    // line empties.
    store->setPassword(store->lastAccount(), QString());
    store->setLastAccount(QString());
    const auto restarted = open();
    // The open store and a freshly read one have to agree.
    for (SavedAccounts* view : {store.get(), restarted.get()}) {
        EXPECT_EQ(view->lastAccount(), "");
        EXPECT_EQ(view->password("alice"), "");
        // The name stays on offer for the next sign-in.
        EXPECT_EQ(view->recentAccounts(), QStringList({"alice"}));
    }
    // Checked in the deciphered file too, so the password is gone from the disk and not merely
    // hidden by the reader.
    EXPECT_EQ(decipheredList().at(0).toObject().value("password").toString(), "");
}

TEST_F(SavedAccountsTest, UnreadableFilesLeaveTheStoreEmpty) {
    QByteArray listCipher;
    ASSERT_TRUE(dataBlockEncrypt("[{\"username\":\"alice\"}]", listCipher));
    const QString data = QString::fromLatin1(listCipher.toBase64());
    QByteArray objectCipher;
    ASSERT_TRUE(dataBlockEncrypt("{\"username\":\"alice\"}", objectCipher));
    // The list is 22 bytes long and fills one chunk. The cases leave "size" out, make it zero,
    // negative, larger than the 512 bytes there, too large for an integer or a string; then they
    // cut the cipher short, use text that is not base64, and encipher an object where a list
    // belongs.
    const QByteArray cases[] = {
        "",
        "not json",
        "[1,2]",
        "{\"data\":\"" + data.toLatin1() + "\",\"ver\":1}",
        "{\"data\":\"" + data.toLatin1() + "\",\"size\":0,\"ver\":1}",
        "{\"data\":\"" + data.toLatin1() + "\",\"size\":-3,\"ver\":1}",
        "{\"data\":\"" + data.toLatin1() + "\",\"size\":513,\"ver\":1}",
        "{\"data\":\"" + data.toLatin1() + "\",\"size\":1e300,\"ver\":1}",
        "{\"data\":\"" + data.toLatin1() + "\",\"size\":\"22\",\"ver\":1}",
        "{\"data\":\"" + data.left(100).toLatin1() + "\",\"size\":22,\"ver\":1}",
        "{\"data\":\"@@@@\",\"size\":22,\"ver\":1}",
        "{\"data\":\"" + objectCipher.toBase64() + "\",\"size\":20,\"ver\":1}",
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).path()));
    for (const QByteArray& bytes : cases) {
        writeAll(path_, bytes);
        EXPECT_TRUE(open()->sortedNames().isEmpty()) << bytes.constData();
    }
    // The well-formed version of the same list does read.
    writeAll(path_, "{\"data\":\"" + data.toLatin1() + "\",\"size\":22,\"ver\":1,\"tmpl\":\"alice\"}");
    // The same cipher with the right size does read, so the failures above come from the one
    // member each case changed.
    EXPECT_EQ(open()->sortedNames(), QStringList({"alice"}));
    EXPECT_EQ(open()->lastAccount(), "alice");
}

// A data key that differs from the one the file was written under (a
// changed deployment file) reads no account: the file the next change
// writes must not take the old accounts with it.
TEST_F(SavedAccountsTest, AFileThatDoesNotReadIsKeptAsideWhenReplaced) {
    const QByteArray otherKey(32, '\x5a');
    ASSERT_TRUE(setDataBlockKey(otherKey, kIv));
    // Written under the other key, so the file is well formed but means nothing under the key set
    // next.
    writeFile(QJsonArray{QJsonObject{{"username", "alice"}, {"activeTime", 5.0}}}, QJsonObject{{"ver", 1}});
    const QByteArray old = readAll(path_);
    ASSERT_TRUE(setDataBlockKey(kKey, kIv));

    // Starts before the store is opened, so that a warning given while opening is caught.
    LogCapture capture;
    auto store = open();
    EXPECT_TRUE(store->sortedNames().isEmpty());
    EXPECT_TRUE(capture.contains("saved accounts file '" + path_ + "' does not read"));
    // Reading alone changes nothing on the disk.
    EXPECT_EQ(readAll(path_), old);
    EXPECT_FALSE(QFile::exists(path_ + ".unreadable"));

    store->add("bob");
    // A second change on purpose: the copy set aside has to remain the old file and not be
    // replaced by the one just written for bob.
    store->setLastAccount("bob");
    EXPECT_EQ(open()->sortedNames(), QStringList({"bob"}));
    EXPECT_EQ(readAll(path_ + ".unreadable"), old);
    ASSERT_TRUE(setDataBlockKey(otherKey, kIv));
    // Under its own key the copy still gives alice, so nothing was lost by the replacement.
    EXPECT_EQ(SavedAccounts(path_ + ".unreadable", [this] { return now_; }).sortedNames(), QStringList({"alice"}));
}

TEST_F(SavedAccountsTest, TheNewFileReachesTheDiskBeforeItReplacesTheOld) {
    auto store = open();
    store->add("alice");
    // Created after the first write, so it records only the one that replaces an existing file.
    FileSyncRecorder layer;
    store->setLastAccount("alice");
    const QString name = QFileInfo(path_).fileName();
    // The content is synced before the rename and the folder after it. With a rename first, a
    // power cut could leave the name pointing at a file whose content never reached the disk.
    EXPECT_EQ(layer.calls, QStringList({"syncFile " + name, "commit " + name, "syncFolder kdata"}));
}

TEST_F(SavedAccountsTest, AFailedWriteLeavesTheOldFileByteForByte) {
    const QString data = dir_.path() + "/kdata";
    const QString aside = dir_.path() + "/kdata.aside";
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // These stand outside the table because the failure lasts as long as the object does: one
    // function creates it, the other ends it by letting it go.
    std::unique_ptr<FileSizeLimit> full;
    std::unique_ptr<FileSyncRecorder> failingSync;
    const Case cases[] = {
        {"no data key", [] { setDataBlockKey(QByteArray(), QByteArray()); },
         [] { setDataBlockKey(kKey, kIv); }},
        {"the data folder replaced by a plain file",
         [&] {
             ASSERT_TRUE(QDir().rename(data, aside));
             writeAll(data, "in the way");
         },
         [&] {
             ASSERT_TRUE(QFile::remove(data));
             ASSERT_TRUE(QDir().rename(aside, data));
         }},
        {"a full disk", [&] { full = std::make_unique<FileSizeLimit>(200); }, [&] { full.reset(); }},
        {"a failed sync",
         [&] {
             failingSync = std::make_unique<FileSyncRecorder>();
             failingSync->failSyncFile = true;
         },
         [&] { failingSync.reset(); }},
    };
    for (const Case& c : cases) {
        auto store = open();
        store->add("alice");
        store->setLoginType("alice", passwordLoginType());
        store->setPassword("alice", "old-secret");
        const QByteArray before = readAll(path_);
        {
            LogCapture log;
            c.breakIt();
            // Long enough to need more than one chunk, and easy to recognise if it turned up in
            // the log.
            store->setPassword("alice", QString(600, 's'));
            store->add("bob");
            // The cause is removed before the checks, as they need the folder and the key again.
            c.mendIt();
            // The errors logged must contain neither the old password nor a piece of the new one.
            EXPECT_FALSE(log.text().contains("old-secret")) << c.what;
            EXPECT_FALSE(log.text().contains("sss")) << c.what;
        }
        EXPECT_EQ(readAll(path_), before) << c.what;
        // Hidden files are listed as well, so a temporary file left behind by the failed write is
        // noticed.
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(path_).fileName()}))
            << c.what;
        // The store in memory may have moved on; a fresh one shows what a restart would find.
        EXPECT_EQ(open()->password("alice"), "old-secret") << c.what;
        QFile::remove(path_);
    }
}

TEST_F(SavedAccountsTest, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    const QString outside = dir_.path() + "/outside";
    writeAll(outside, "untouched");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).path()));
    // A link already stands where the store is about to write.
    ASSERT_TRUE(QFile::link(outside, path_));
    open()->add("alice");
    // Opening the name for writing would follow the link and change this file; a new file renamed
    // over the name replaces the link itself.
    EXPECT_EQ(readAll(outside), "untouched");
    EXPECT_FALSE(QFileInfo(path_).isSymLink());
    EXPECT_EQ(open()->sortedNames(), QStringList({"alice"}));
}

}  // namespace

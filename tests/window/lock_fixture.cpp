/*
 * Gives a lock test its own empty storage folder and clock, and can put on disk a map that a
 * chosen passcode opens. Settings, keys, the map and the try counter live outside the fixture
 * object, so both SetUp and TearDown reset them. writePasscodeMap leaves no keys in memory, so a
 * test that wants to be signed in reads the map itself afterwards. type works on the screen that
 * lock finds, so the window has to be locked first.
 */
#include "lock_fixture.h"

#include "core/crypto_random.h"
#include "gui/flat_input.h"
#include "storage/authkey.h"
#include "storage/encrypteddescriptor.h"
#include "storage/localkeys.h"
#include "storage/localstorage.h"
#include "storage/mapfile.h"
#include "storage/randombytes.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"
#include "window/passcode_tries.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

void forgetKeys() {
    Local::userMap() = Local::UserMap();
    Local::localKey().clear();
    Local::passKey().clear();
}

}  // namespace

void LockTest::SetUp() {
    initOpenSsl();
    ASSERT_TRUE(dir_.isValid());
    Local::settings() = Local::SettingsValues();
    forgetKeys();
    Local::hooks() = Local::StorageHooks();
    Local::readSettings(dir_.path() + QLatin1Char('/'));
    PasscodeTries::reset();
    PasscodeTries::setClock([this] { return now_; });
    WindowTest::SetUp();
    usePasscodeScreen();
}

void LockTest::usePasscodeScreen() {
    App::windowPages().createPasscode = [](QWidget *window) -> App::WindowPage * {
        return new PasscodeWidget(qobject_cast<KWindow *>(window));
    };
}

void LockTest::TearDown() {
    WindowTest::TearDown();
    // The clock holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    PasscodeTries::setClock(nullptr);
    PasscodeTries::reset();
    Local::stop();
    Local::settings() = Local::SettingsValues();
    forgetKeys();
    Local::setUserBasePath(QString());
    Local::setBasePath(QString());
    Local::setWorkingDir(QString());
}

void LockTest::writePasscodeMap(const QByteArray &passcode) {
    // A fresh map under the empty passcode, its local key then put under the
    // passcode's pass key and written by the storage itself.
    if (!Local::userBasePath().isEmpty()) {
        removeUserFolder();
    }
    // Failure is the expected answer while the folder holds no map; the local key encrypted below
    // is the one in place after this call.
    ASSERT_EQ(Local::readMap(QByteArray()), Local::ReadMapFailed);
    const QByteArray salt = Local::randomBytes(32);
    ASSERT_TRUE(Local::createLocalKey(passcode, salt, &Local::passKey()));
    Local::EncryptedDescriptor record(Local::AuthKey::kSize);
    const QByteArray keyBytes = Local::localKey().bytes();
    record.stream.writeRawData(keyBytes.constData(), keyBytes.size());
    QByteArray stored;
    ASSERT_TRUE(Local::prepareEncrypted(record, Local::passKey(), &stored));
    // Salt and encrypted key belong together: the passcode opens the record only through a pass
    // key made with this same salt.
    Local::userMap().passKeySalt = salt;
    Local::userMap().passKeyEncrypted = stored;
    Local::userMap().changed = true;
    Local::writeMap(Local::WriteMapNow);
    ASSERT_FALSE(Local::userMap().changed);
    forgetKeys();
}

void LockTest::removeUserFolder() {
    const QString folder = Local::userBasePath();
    // The slash keeps siblings out: with the test folder /tmp/a, the path /tmp/ab/ fails the
    // check, and a failed check returns before anything is deleted.
    ASSERT_TRUE(!folder.isEmpty() && folder.startsWith(dir_.path() + QLatin1Char('/'))) << folder.toStdString();
    QDir(folder).removeRecursively();
}

QString LockTest::mapPath() const {
    for (const char *copy : {"map1", "map0"}) {
        const QString path = Local::userBasePath() + QLatin1String(copy);
        if (QFile::exists(path)) {
            return path;
        }
    }
    return QString();
}

PasscodeWidget *LockTest::lock() const {
    // Null both when the window is not locked and when its lock page is of another type.
    return dynamic_cast<PasscodeWidget *>(window_->passcodePage());
}

void LockTest::type(const QString &text) {
    PasscodeWidget *screen = lock();
    ASSERT_NE(screen, nullptr);
    screen->field()->clear();
    QTest::keyClicks(screen->field(), text);
    QTest::keyClick(screen->field(), Qt::Key_Return);
}

// The avatar upload: the two files it writes, what it tells the server and
// when, against a recording uploader and against the local server.

#include "../xmpp/cloud/cloud_fixture.h"

#include "app/avatar_upload.h"
#include "app/services.h"
#include "storage/storagepaths.h"
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/cloudimagefileloader.h"
#include "xmpp/cloud/fileuploader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using App::AvatarServer;
using App::AvatarUpload;

// Takes the place of the store: an upload is only noted together with its callback, so a test
// decides when it ends, in which order and with what result.
struct RecordingUploader : App::UploaderSeam {
    struct Call {
        QStringList keys;
        QStringList files;
        AvatarDone done;
    };
    void clear() override {}
    void uploadAvatar(const QStringList& keys, const QStringList& files, const AvatarDone& done) override {
        calls.append({keys, files, done});
    }
    // Answers an upload, the last by default, as the store would.
    void succeed(int index = -1, const QString& object = QStringLiteral("object")) {
        // A negative index means the newest call. Tests with several uploads under way pass 0 or 1
        // to end them out of order.
        const Call& call = index < 0 ? calls.last() : calls.at(index);
        // The objects are keyed by upload key, the full picture first and the thumbnail second:
        // with the object "last" they are full-last and thumb-last.
        call.done(true, call.keys, {{call.keys.at(0), "full-" + object}, {call.keys.at(1), "thumb-" + object}}, {});
    }
    QList<Call> calls;
};

// Both sides of the session: lines collects what the server was told, while connected and account
// are set by the tests to play a lost connection or another user.
struct Told {
    QStringList lines;
    bool connected = true;
    QString account = QStringLiteral("u1001");
    // Holds one callback; a later watchConnection replaces it. It stays empty until something asks
    // to be told of a connection.
    std::function<void()> onConnection;
};

// The uploader and told are captured by reference, so both must outlive the AvatarUpload that
// receives this server. The clock stands still at now, which makes two uploads fall into the same
// millisecond.
AvatarServer recordingServer(RecordingUploader& uploader, Told& told, qint64 now = 1700000000000) {
    AvatarServer server;
    server.uploader = [&uploader] { return &uploader; };
    server.downloadUrl = [](const QString& key) { return QStringLiteral("https://store.test/") + key; };
    server.connected = [&told] { return told.connected; };
    server.account = [&told] { return told.account; };
    server.setUserPhoto = [&told](const QString& full, const QString& thumb) {
        told.lines << QStringLiteral("user %1 %2").arg(full, thumb);
    };
    server.editGroupPhoto = [&told](const QString& group, const QString& url) {
        told.lines << QStringLiteral("group %1 %2").arg(group, url);
    };
    server.nowMs = [now] { return now; };
    // The callback is kept and not run, so a test plays a new connection by calling
    // told.onConnection itself.
    server.watchConnection = [&told](QObject*, std::function<void()> then) { told.onConnection = then; };
    return server;
}

QSize imageSize(const QString& path) {
    QImageReader reader(path);
    // The files carry no extension that would name their format, so the reader has to look at
    // their content.
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(QColor(200, 80, 40));
    return image;
}

class AvatarUploads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The slash is added because QTemporaryDir::path() ends without one.
        Local::setUserBasePath(folder.path() + '/');
    }
    // The base path is process-wide and must not go on pointing into a folder that is deleted with
    // the fixture.
    void TearDown() override { Local::setUserBasePath(QString()); }

    QTemporaryDir folder;
    // As fixture members these outlive the AvatarUpload in each test body, whose server refers to
    // them.
    RecordingUploader uploader;
    Told told;
};

TEST_F(AvatarUploads, TheThumbnailFitsItsBoxAndTheFullCopyKeepsItsSize) {
    struct Case {
        QSize picture;
        QSize thumbnail;
    };
    // The box is 320 by 320 and the proportions are kept: 1000x500 shrinks by 0.32 to 320x160,
    // while 300x200 already fits and is not enlarged.
    const Case cases[] = {{{1000, 500}, {320, 160}}, {{300, 200}, {300, 200}}, {{500, 1000}, {160, 320}}};
    AvatarUpload avatars(recordingServer(uploader, told));
    for (const Case& c : cases) {
        avatars.uploadProfilePhoto(picture(c.picture.width(), c.picture.height()), QStringLiteral("u1001"));
        const RecordingUploader::Call& call = uploader.calls.last();
        // Has to stop the test on failure, since the checks below read entries 0 and 1.
        ASSERT_EQ(call.files.size(), 2);
        // In the user's folder, not wherever the program was started.
        for (const QString& file : call.files) {
            EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder.path()).absoluteFilePath()) << qPrintable(file);
        }
        EXPECT_EQ(imageSize(call.files.at(0)), c.picture);
        EXPECT_EQ(imageSize(call.files.at(1)), c.thumbnail);
        // The thumbnail's key is derived from the full picture's, so the two can be told apart in
        // the result.
        EXPECT_EQ(call.keys.at(1), call.keys.at(0) + QStringLiteral("avatarThumb"));
        // No upload is ended here, so the entry stays, and each round's pair replaces the one
        // before under the same account.
        EXPECT_EQ(avatars.pending().value(QStringLiteral("u1001")), qMakePair(call.files.at(0), call.files.at(1)));
    }
}

TEST_F(AvatarUploads, TwoUploadsInOneMillisecondGetTheirOwnFiles) {
    // The fixed clock gives both uploads the same time, so the names cannot differ by it.
    AvatarUpload avatars(recordingServer(uploader, told));
    avatars.uploadProfilePhoto(picture(50, 50), QStringLiteral("u1001"));
    avatars.uploadProfilePhoto(picture(60, 60), QStringLiteral("u1001"));
    const QString first = uploader.calls.at(0).files.at(0);
    const QString second = uploader.calls.at(1).files.at(0);
    // The second picture meets an existing file name and gets a number after it, so a picture
    // still being uploaded is not overwritten.
    EXPECT_EQ(second, first + QStringLiteral(" (2)"));
    EXPECT_NE(uploader.calls.at(0).files.at(1), uploader.calls.at(1).files.at(1));
    EXPECT_EQ(QFileInfo(first).fileName().size(), 32);
    // Different sizes show that each file holds its own picture.
    EXPECT_EQ(imageSize(first), QSize(50, 50));
    EXPECT_EQ(imageSize(second), QSize(60, 60));
    // The newer one is the pending one.
    EXPECT_EQ(avatars.pending().value(QStringLiteral("u1001")).first, second);
}

TEST_F(AvatarUploads, UsersSendBothAddressesGroupsTheFullOne) {
    AvatarUpload avatars(recordingServer(uploader, told));
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001"));
    uploader.succeed();
    // The id with the underscore goes the group way: the same kind of upload ends in
    // editGroupPhoto, which takes one address, and the thumbnail's is not told.
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001_7"));
    uploader.succeed();
    EXPECT_EQ(told.lines, (QStringList{QStringLiteral("user https://store.test/full-object https://store.test/thumb-object"),
                                       QStringLiteral("group u1001_7 https://store.test/full-object")}));
    // An entry leaves the pending list once its result has been told, for the user and the group
    // alike.
    EXPECT_TRUE(avatars.pending().isEmpty());

    // A failed upload tells nothing and stays pending.
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001"));
    const RecordingUploader::Call& call = uploader.calls.last();
    // A failure comes with the keys but with no objects or addresses.
    call.done(false, call.keys, {}, {});
    EXPECT_EQ(told.lines.size(), 2);
    EXPECT_TRUE(avatars.pending().contains(QStringLiteral("u1001")));
}

// The user picked a second picture while the first was still on its way:
// whichever upload ends first, the server is told of the second only.
TEST_F(AvatarUploads, OnlyTheLastPickedPictureIsTold) {
    for (const bool lastEndsFirst : {false, true}) {
        SCOPED_TRACE(lastEndsFirst ? "the last upload ends first" : "the first upload ends first");
        // Each round has its own uploader and server in place of the fixture's, so indexes 0 and 1
        // are this round's two uploads and lines starts empty.
        RecordingUploader uploads;
        Told server;
        AvatarUpload avatars(recordingServer(uploads, server));
        avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001"));
        avatars.uploadProfilePhoto(picture(50, 50), QStringLiteral("u1001"));
        // Index 0 is the first picture and 1 the last one. The object name follows the picture and
        // not the order of ending, so the line told shows which picture won.
        uploads.succeed(lastEndsFirst ? 1 : 0, lastEndsFirst ? QStringLiteral("last") : QStringLiteral("first"));
        uploads.succeed(lastEndsFirst ? 0 : 1, lastEndsFirst ? QStringLiteral("first") : QStringLiteral("last"));
        EXPECT_EQ(server.lines,
                  QStringList{QStringLiteral("user https://store.test/full-last https://store.test/thumb-last")})
            << qPrintable(server.lines.join('\n'));
        // The outdated result must neither remove the newer entry too early nor leave one behind,
        // whichever order the uploads end in.
        EXPECT_TRUE(avatars.pending().isEmpty());
    }
}

TEST_F(AvatarUploads, AResultWhileDisconnectedIsToldOnTheNextConnection) {
    AvatarUpload avatars(recordingServer(uploader, told));
    // Only the telling needs the connection; the upload itself still starts and ends.
    told.connected = false;
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001"));
    uploader.succeed();
    EXPECT_TRUE(told.lines.isEmpty());
    EXPECT_TRUE(avatars.pending().contains(QStringLiteral("u1001")));
    // Calling an empty std::function throws, so the test stops here if nobody is waiting for the
    // connection.
    ASSERT_TRUE(told.onConnection);
    // A connection that is not up yet tells nothing either.
    told.onConnection();
    EXPECT_TRUE(told.lines.isEmpty());
    told.connected = true;
    told.onConnection();
    EXPECT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(avatars.pending().isEmpty());
    // The held result was used up by the connection before, so another one does not tell it twice.
    told.onConnection();
    EXPECT_EQ(told.lines.size(), 1);
}

// A result held for the next connection is A's: when the user signed out
// meanwhile and the next connection is B's, B's own picture and A's groups
// are left alone, and A's pictures are not told later either.
TEST_F(AvatarUploads, AResultWhileDisconnectedIsNotToldToTheNextAccount) {
    AvatarUpload avatars(recordingServer(uploader, told));
    told.connected = false;
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001"));
    uploader.succeed();
    // A group's result is held as well, so the test covers both ways of telling.
    avatars.uploadProfilePhoto(picture(40, 40), QStringLiteral("u1001_7"));
    uploader.succeed();
    ASSERT_TRUE(told.onConnection);
    // The account changes before the connection is announced, as it would when another user signs
    // in.
    told.account = QStringLiteral("u1002");
    told.connected = true;
    told.onConnection();
    EXPECT_TRUE(told.lines.isEmpty()) << qPrintable(told.lines.join('\n'));
    // The held results are dropped at this point and not just skipped, which is why the first
    // account's return below brings nothing.
    EXPECT_TRUE(avatars.pending().isEmpty());
    told.account = QStringLiteral("u1001");
    told.onConnection();
    EXPECT_TRUE(told.lines.isEmpty()) << qPrintable(told.lines.join('\n'));
}

// A's new avatar through the real uploader, the chunk store and the server,
// read back by a cloud picture loader as another client would.
class AvatarThroughTheServer : public CloudFiles {};

// Passes uploads on to a real FileUploader and counts those that ended, so a test can wait for the
// end of an upload that the server is not told about. The callback captures this, so the object
// has to live until its uploads are over.
struct ProcessUploader : App::UploaderSeam {
    void clear() override { uploader.clear(); }
    void uploadAvatar(const QStringList& keys, const QStringList& files, const AvatarDone& done) override {
        uploader.uploadAvatar(keys, files,
                              [this, done](bool ok, const QStringList& keys, const QMap<QString, QString>& objects,
                                           const QMap<QString, QString>& addresses) {
                                  // Counts failures too, since ok is not looked at.
                                  ++finished;
                                  done(ok, keys, objects, addresses);
                              });
    }
    FileUploader uploader;
    int finished = 0;
};

// The account's value for a field as the server has it now, or an empty string when there is no
// such row. The stored text is wrapped in brackets before parsing because a bare JSON string is
// not a document for QJsonDocument: "abc" is read as ["abc"] and its first element returned.
QString publicField(DevServer& server, const QString& account, const QString& field) {
    for (const QJsonValue& row : server.rows(QStringLiteral("public_fields"))) {
        const QJsonObject object = row.toObject();
        // The server keeps each value as JSON.
        if (object.value("account").toString() == account && object.value("field").toString() == field)
            return QJsonDocument::fromJson("[" + object.value("value").toString().toUtf8() + "]")
                .array()
                .at(0)
                .toString();
    }
    return QString();
}

TEST_F(AvatarThroughTheServer, ANewAvatarReachesAnotherClientsPictureLoader) {
    QTemporaryDir folder;
    Local::setUserBasePath(folder.path() + '/');
    ProcessUploader uploader;
    // The session's own server functions are kept except for the uploader and the download
    // address, so the photo fields go out over the real connection.
    AvatarServer server = App::sessionAvatarServer();
    server.uploader = [&uploader] { return &uploader; };
    server.downloadUrl = [](const QString& key) { return cloudFile::CloudFileTransmitterFactory::downloadUrl(key); };
    AvatarUpload avatars(server);
    avatars.uploadProfilePhoto(picture(700, 350), account());
    // Read now, because the entry with the path is gone as soon as the result has been told.
    const QString fullPath = avatars.pending().value(account()).first;
    ASSERT_FALSE(fullPath.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return avatars.pending().isEmpty(); }, 60000));
    QString address;
    // An empty pending list means that the request went out, not that the server has stored it, so
    // its table is polled. The local variable server hides the fixture's, hence this->server.
    ASSERT_TRUE(waitUntil([&] {
        address = publicField(*this->server, account(), QStringLiteral("photo_original_url"));
        return !address.isEmpty();
    }, 20000));
    EXPECT_FALSE(publicField(*this->server, account(), QStringLiteral("photo_thumb_url")).isEmpty());

    CloudImageFileLoader loader(QStringLiteral("avatar-of-u1001"), address, 0, false, QString());
    loader.start();
    ASSERT_TRUE(waitUntil([&] { return loader.done(); }, 60000));
    QFile saved(fullPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares bytes, so what another client loads is exactly the file written here, not a picture
    // encoded again.
    EXPECT_TRUE(loader.imageData() == saved.readAll());
    // The address told as the original leads to the full copy: a thumbnail of 700x350 would be
    // 320x160.
    EXPECT_EQ(loader.pixmap().size(), QSize(700, 350));
    Local::setUserBasePath(QString());
}

TEST_F(AvatarThroughTheServer, OneFinishedOfflineIsSentOnReconnection) {
    QTemporaryDir folder;
    Local::setUserBasePath(folder.path() + '/');
    ProcessUploader uploader;
    AvatarServer server = App::sessionAvatarServer();
    server.uploader = [&uploader] { return &uploader; };
    server.downloadUrl = [](const QString& key) { return cloudFile::CloudFileTransmitterFactory::downloadUrl(key); };
    bool online = true;
    // The original function is copied before it is replaced; calling server.connected from inside
    // its own replacement would never end.
    const auto reallyConnected = server.connected;
    // The upload ends while the session is down.
    server.connected = [&] { return online && reallyConnected(); };
    AvatarUpload avatars(server);
    // An earlier test may have left an address for this account, so the checks look for a change
    // and not for a value that is merely not empty.
    const QString before = publicField(*this->server, account(), QStringLiteral("photo_original_url"));
    online = false;
    avatars.uploadProfilePhoto(picture(90, 90), account());
    // The pending list cannot show the end of this upload, because the entry stays while offline;
    // the counter does.
    ASSERT_TRUE(waitUntil([&] { return uploader.finished == 1; }, 60000));
    EXPECT_EQ(avatars.pending().size(), 1);
    EXPECT_EQ(publicField(*this->server, account(), QStringLiteral("photo_original_url")), before);
    // Set before signing in again, since the held result is checked against connected when the
    // connection is announced.
    online = true;
    // A real sign-out and sign-in makes the session announce a new connection, which sends the
    // held result without another upload.
    signOut();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(waitUntil([&] { return avatars.pending().isEmpty(); }, 30000));
    // Sending and storing are waited for separately: the entry goes when the request is made, the
    // row changes when the server has handled it.
    ASSERT_TRUE(waitUntil([&] {
        return publicField(*this->server, account(), QStringLiteral("photo_original_url")) != before;
    }, 20000));
    Local::setUserBasePath(QString());
}

}  // namespace

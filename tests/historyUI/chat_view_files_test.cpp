// Pictures, videos, files and voice messages sent from the chat page of the
// messenger signed in as u1001 to the local organisation server, through
// each of its two object stores, to a second account (session-probe as
// u1002 saving what it receives): byte for byte, plain and secure; the
// refusals, a picture that does not read, and an upload the store cuts.
#include "app/app_registry.h"
#include "app/cloud_files.h"
#include "app/media_records.h"
#include "app/message_item_registry.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/records/media_records.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "history/held_loader.h"
#include "images/picture_fixtures.h"
#include "xmpp/cloud/local_stores.h"
#include "storage/localfilekeys.h"
#include "storage/settingsvalues.h"
#include "support/ended_process.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Xmpp::Message;

namespace {

constexpr int kArrivalMs = 180000;

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

using PictureFixtures::readFile;
using PictureFixtures::writeFile;

// Bytes in which a shifted or dropped piece shows.
QByteArray patternBytes(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// session-probe as u1002, staying signed in and saving every received file
// into its folder; read through the event loop, so that this process's own
// transfers go on meanwhile.
class SavingPeer {
public:
    SavingPeer(DevServer& server, cloudFile::StoreKind store, const QString& folder) {
        QStringList arguments = {"--host", "127.0.0.1", "--port", QString::number(server.port()), "--app-port",
                                 QString::number(server.appPort()), "--domain", server.domain(), "--user", "u1002",
                                 "--password", "-", "--ca", server.certificatePath(), "--to", "u1001", "--stay",
                                 "--secure", "--save-files", folder};
        if (store == cloudFile::StoreKind::Bucket) {
            const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.bucketPort());
            arguments << "--store" << "bucket" << "--bucket-url" << origin + "/upload" << "--bucket-base"
                      << origin + '/' + server.bucketName() << "--bucket-name" << server.bucketName();
        } else {
            arguments << "--store" << "chunk" << "--chunk-store" << QStringLiteral("127.0.0.1:%1").arg(server.chunkPort());
        }
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { out_ += QString::fromUtf8(process_.readAllStandardOutput()); });
        process_.start(TestEnvironment::builtProgram(QStringLiteral("session-probe")), arguments);
        process_.waitForStarted(10000);
        process_.write("demo-1002\n");
    }
    // Stopped as from outside, so that it removes its scratch folder.
    ~SavingPeer() { endProcess(process_, 5000); }
    bool online() {
        static const QRegularExpression online(QStringLiteral("^progress \\d+: online$"),
                                               QRegularExpression::MultilineOption);
        if (!waitUntil([this] { return online.match(out_).hasMatch() || !running(); }, 90000) || !running()) {
            return false;
        }
        // A line to u1001 first: the probe then holds u1001's key bundle, so
        // what comes from u1001 is read on arrival (before it, the session
        // would fetch it later by a pull, which the probe does not print).
        process_.write("ready\n");
        return waitUntil([this] { return out_.contains(QLatin1String("\nconfirmed ")) || !running(); }, 60000) &&
               running();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // The path the message's file was saved at; empty when it was not.
    QString savedFile(const QString& id, int timeoutMs = kArrivalMs) {
        const QRegularExpression saved(QStringLiteral("^saved %1 \\d+ (.+)$").arg(QRegularExpression::escape(id)),
                                       QRegularExpression::MultilineOption);
        QString path;
        waitUntil(
            [&] {
                const QRegularExpressionMatch match = saved.match(out_);
                path = match.hasMatch() ? match.captured(1) : QString();
                return !path.isEmpty() || out_.contains(QStringLiteral("not saved ") + id) || !running();
            },
            timeoutMs);
        return path;
    }
    QString output() { return out_ + QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString out_;
};

}  // namespace

class ChatViewFiles : public MainWidgetTest, public ::testing::WithParamInterface<cloudFile::StoreKind> {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
        App::fillCloudFileHooks();
    }
    static void TearDownTestSuite() {
        MainWidgetTest::TearDownTestSuite();
        // The shown pictures belong to the shared image cache.
        clearLocalImages();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(fixtures.isValid() && received.isValid());
        securityWas_ = Local::settings().securityMode;
        pointAtLocalStores(*server, GetParam());
        CloudFileManager::instance()->init();
        mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
        ASSERT_TRUE(waitUntil([] { return page() && page()->history() && page()->inputBar()->isVisible(); }));
    }
    void TearDown() override {
        server->control(QStringLiteral("clear-faults"), QJsonObject());
        Local::settings().securityMode = securityWas_;
        MainWidgetTest::TearDown();
    }

    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }
    static QString newest() {
        Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
        return peer ? peer->lastMessage() : QString();
    }
    QString fixture(const QString& name) const { return fixtures.filePath(name); }
    // The file the store was given, as the sender remembers it.
    static QByteArray sentBytes(const QString& id) { return readFile(Local::localFilePath(id, false).path); }
    static bool settled(const QString& id) {
        return waitUntil(
            [id] {
                Message* message = messages()->message(id);
                return message && message->state() != Message::Inprogress;
            },
            kArrivalMs);
    }

    QTemporaryDir fixtures;
    QTemporaryDir received;
    bool securityWas_ = false;
};

TEST_P(ChatViewFiles, EveryKindReachesThePeerByteForBytePlainAndSecure) {
    ASSERT_TRUE(PictureFixtures::convert({"-size", "900x600", "plasma:fractal", "-quality", "90", fixture("photo.jpg")}));
    ASSERT_TRUE(run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=duration=1:size=320x240:rate=10",
                               "-pix_fmt", "yuv420p", "-y", fixture("clip.mp4")}));
    ASSERT_TRUE(writeFile(fixture("big.bin"), patternBytes(12 * 1024 * 1024, 7)));
    const QByteArray whole = readFile(fixture("photo.jpg"));
    ASSERT_TRUE(writeFile(fixture("cut.jpg"), whole.left(whole.size() / 2)));
    SavingPeer peer(*server, GetParam(), received.path());
    ASSERT_TRUE(peer.online()) << qPrintable(peer.output());

    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        Local::settings().securityMode = secure;
        LogCapture log;
        struct Sent {
            QString id;
            Message::ChatMessageType type;
            QString name;
        };
        QVector<Sent> sent;
        QStringList added;
        const QMetaObject::Connection counting = QObject::connect(
            page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& id) { added << id; });
        const auto expectNext = [&](Message::ChatMessageType type, const QString& name) {
            const int index = sent.size();
            ASSERT_TRUE(waitUntil([&] { return added.size() > index; }, 60000)) << qPrintable(name);
            const QString id = added.at(index);
            EXPECT_EQ(messages()->message(id)->type(), type) << qPrintable(name);
            sent.append({id, type, name});
        };

        // Attached: a picture and a large file.
        ASSERT_EQ(page()->sendFiles({fixture("photo.jpg")}), 1);
        expectNext(Message::Image, "photo");
        ASSERT_EQ(page()->sendFiles({fixture("big.bin")}), 1);
        expectNext(Message::File, "big.bin");

        // Dropped: a video and a picture cut short, which goes as a file.
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(fixture("clip.mp4")), QUrl::fromLocalFile(fixture("cut.jpg"))});
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(page())->event(&drop);
        expectNext(Message::Video, "clip.mp4");
        expectNext(Message::File, "cut.jpg");
        EXPECT_TRUE(log.contains(QStringLiteral("is no readable picture"))) << qPrintable(log.text());

        // Pasted into the message field: a picture from the clipboard.
        QImage pasted(400, 300, QImage::Format_RGB32);
        pasted.fill(QColor(30, 120, 200));
        QApplication::clipboard()->setImage(pasted);
        QTest::keyClick(page()->inputBar()->field(), Qt::Key_V, Qt::ControlModifier);
        expectNext(Message::Image, "pasted");
        EXPECT_TRUE(page()->inputBar()->field()->toPlainText().isEmpty());

        // A voice message from the recorder's bytes.
        ASSERT_FALSE(page()->sendVoiceData(QByteArray("#!AMR\n") + patternBytes(6000, 9), 3, false, QString(),
                                           QStringLiteral("u1002"))
                         .isEmpty());
        expectNext(Message::Audio, "voice");
        QObject::disconnect(counting);

        for (const Sent& one : qAsConst(sent)) {
            SCOPED_TRACE(one.name.toStdString());
            ASSERT_TRUE(settled(one.id));
            Message* message = messages()->message(one.id);
            EXPECT_EQ(message->state(), Message::Success);
            EXPECT_EQ(message->security(), secure);
            const QString path = peer.savedFile(one.id);
            ASSERT_FALSE(path.isEmpty()) << qPrintable(peer.output());
            const QByteArray bytes = sentBytes(one.id);
            EXPECT_GT(bytes.size(), 0);
            EXPECT_TRUE(readFile(path) == bytes) << readFile(path).size() << " vs " << bytes.size();
        }
        // A JPEG that needs no change goes as it is.
        EXPECT_TRUE(sentBytes(sent.first().id) == whole);
    }
}

TEST_P(ChatViewFiles, MissingEmptyAndUnreadableFilesAreRefusedWithALine) {
    ASSERT_TRUE(writeFile(fixture("empty.txt"), QByteArray()));
    ASSERT_TRUE(writeFile(fixture("locked.txt"), "secret"));
    QFile::setPermissions(fixture("locked.txt"), QFileDevice::Permissions());
    struct Case {
        QString name;
        QString line;
        QString tip;
    };
    QVector<Case> cases = {
        {"none.txt", "File not existed: %1, cannot upload !", "Cannot upload, file not existed: none.txt"},
        {"empty.txt", "File empty: %1, cannot upload !", "Cannot upload, empty.txt is an EMPTY file"},
    };
    // The administrator reads every file.
    if (::geteuid() != 0) {
        cases.append({"locked.txt", "File occupied: %1, cannot upload !",
                      "Cannot upload, file occupied by other program: locked.txt"});
    }
    QStringList tips;
    QObject::connect(page()->mediaSending(), &MediaSending::refused, [&](const QString& text) { tips << text; });
    const QString before = newest();
    for (const Case& c : qAsConst(cases)) {
        SCOPED_TRACE(c.name.toStdString());
        LogCapture log;
        tips.clear();
        EXPECT_EQ(page()->sendFiles({fixture(c.name)}), 0);
        EXPECT_TRUE(log.contains(c.line.arg(fixture(c.name)))) << qPrintable(log.text());
        EXPECT_EQ(tips, QStringList(c.tip));
    }
    QTest::qWait(200);
    EXPECT_EQ(newest(), before);
    // Foreign drop data: neither files nor a picture.
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-unknown"), "\x01\x02");
    EXPECT_FALSE(page()->sendMediaData(&foreign));
    EXPECT_EQ(newest(), before);
}

// Paths still waiting their turn when the security mode changes belong to
// the chat data of the mode left: sent afterwards they would go out under
// the other mode, a secure chat's pictures and files in the clear. They are
// dropped; what is asked after the change goes as that mode says.
TEST_P(ChatViewFiles, PathsQueuedBeforeTheSecurityModeChangesAreNotSentUnderTheOther) {
    ASSERT_TRUE(PictureFixtures::convert({"-size", "900x600", "plasma:fractal", "-quality", "90", fixture("photo.jpg")}));
    ASSERT_TRUE(writeFile(fixture("notes.bin"), patternBytes(20000, 5)));
    ASSERT_TRUE(writeFile(fixture("later.bin"), patternBytes(20000, 6)));
    QStringList added;
    QObject::connect(page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& id) { added << id; });
    Local::settings().securityMode = true;
    // The picture is read on a worker; the file waits behind it.
    ASSERT_EQ(page()->sendFiles({fixture("photo.jpg"), fixture("notes.bin")}), 2);
    ASSERT_TRUE(added.isEmpty());
    Local::settings().securityMode = false;
    // Taken after both: once it is added the queue before it has been walked.
    ASSERT_EQ(page()->sendFiles({fixture("later.bin")}), 1);
    ASSERT_TRUE(waitUntil([&] { return !added.isEmpty(); }, 60000));
    ASSERT_EQ(added.size(), 1);
    Message* later = messages()->message(added.first());
    ASSERT_TRUE(later);
    EXPECT_EQ(later->type(), Message::File);
    EXPECT_FALSE(later->security());
    EXPECT_EQ(later->attachment().srcUri, QStringLiteral("later.bin"));
    EXPECT_TRUE(settled(later->uniqueId()));
}

TEST_P(ChatViewFiles, AnUploadTheStoreCutsTurnsTheMessageError) {
    ASSERT_TRUE(writeFile(fixture("report.pdf"), patternBytes(300000, 3)));
    ASSERT_TRUE(server
                    ->control(QStringLiteral("store-fault"),
                              QJsonObject{{"store", GetParam() == cloudFile::StoreKind::Bucket ? "bucket" : "chunk"},
                                          {"method", "POST"},
                                          {"kind", "cut"},
                                          {"bytes", 1000},
                                          {"count", -1}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    QString id;
    QObject::connect(page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& added) { id = added; });
    ASSERT_EQ(page()->sendFiles({fixture("report.pdf")}), 1);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(page()->mediaSending()->uploading(id));
    ASSERT_TRUE(settled(id));
    EXPECT_EQ(messages()->message(id)->state(), Message::Error);
    EXPECT_FALSE(page()->mediaSending()->uploading(id));
}

// A file that grows after its message was made, while its upload waits
// behind ten others, goes as it then is: the message announces the size that
// went up, and its peer opens it, secure as well as plain.
TEST_P(ChatViewFiles, AFileThatGrewWhileWaitingGoesWithTheSizeThatWentUp) {
    SavingPeer peer(*server, GetParam(), received.path());
    ASSERT_TRUE(peer.online()) << qPrintable(peer.output());
    CloudFileManager* files = CloudFileManager::instance();
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        Local::settings().securityMode = secure;
        const QString path = fixture(secure ? "secure-log.bin" : "plain-log.bin");
        const QByteArray first = patternBytes(200000, 21);
        ASSERT_TRUE(writeFile(path, first));
        for (int i = 0; i < CloudFileManager::kMostRunning; ++i) {
            CloudUploadRequest ahead;
            ahead.peer = QStringLiteral("u1002");
            ahead.bytes = patternBytes(1000, i);
            ahead.fileName = QStringLiteral("ahead.bin");
            ahead.key = {QStringLiteral("ahead%1").arg(i), QStringLiteral("file")};
            ahead.timeoutSeconds = 60;
            ASSERT_NE(files->upload(ahead, nullptr), 0u);
        }
        ASSERT_EQ(files->runningUploads(), CloudFileManager::kMostRunning);
        QString id;
        const QMetaObject::Connection added = QObject::connect(
            page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& one) { id = one; });
        ASSERT_EQ(page()->sendFiles({path}), 1);
        QObject::disconnect(added);
        ASSERT_FALSE(id.isEmpty());
        // Grown before the event loop lets the uploads ahead of it end.
        const QByteArray grown = first + patternBytes(100000, 22);
        ASSERT_TRUE(writeFile(path, grown));

        ASSERT_TRUE(settled(id));
        Message* message = messages()->message(id);
        EXPECT_EQ(message->state(), Message::Success);
        EXPECT_EQ(message->attachment().size, grown.size());
        const QString saved = peer.savedFile(id);
        ASSERT_FALSE(saved.isEmpty()) << qPrintable(peer.output());
        EXPECT_TRUE(readFile(saved) == grown) << readFile(saved).size();
    }
}

// A dropped or attached picture whose full picture, even halved, would be
// above what every reader of a photo decodes goes as a file, unchanged and
// never decoded: a small file can announce any size. A 1-bit PNG keeps the
// fixture itself small.
TEST_P(ChatViewFiles, APictureNoReaderWouldShowGoesAsAFileWithoutBeingDecoded) {
    const auto monoPng = [](const QSize& size) {
        QImage mono(size, QImage::Format_Mono);
        mono.fill(1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(mono.save(&buffer, "PNG"));
        return bytes;
    };
    // A text chunk announcing 1.9 GB, which the PNG decoder allocates before
    // it finds the data cut.
    QByteArray lying = monoPng({6, 4});
    lying.insert(lying.indexOf("IEND") - 4, QByteArray("\x71\x00\x00\x00tEXtmade", 12));
    struct Case {
        const char* name;
        QByteArray bytes;
        Message::ChatMessageType type;
        const char* problem;
    } cases[] = {
        {"over.png", monoPng({10300, 10200}), Message::File, "too large for any reader"},
        // Over what a reader decodes, but not once halved.
        {"under.png", monoPng({6000, 6000}), Message::Image, nullptr},
        // A GIF under another name: its reader reports the first frame's
        // 9,992 x 1,672 but decodes its 9,992 x 19,869 screen (790 MB).
        {"screen.png", QByteArray::fromHex("47494638396108279d4df00000ff0000002e5b2c007a8f05217df900040100012000"),
         Message::File, "too large for any reader"},
        {"chunk.png", lying, Message::File, "a chunk runs past the end of the data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(fixture(c.name), c.bytes));
        LogCapture log;
        QString id;
        const QMetaObject::Connection added = QObject::connect(
            page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& one) { id = one; });
        ASSERT_EQ(page()->sendFiles({fixture(c.name)}), 1);
        ASSERT_TRUE(waitUntil([&] { return !id.isEmpty(); }, 120000));
        QObject::disconnect(added);
        EXPECT_EQ(messages()->message(id)->type(), c.type);
        EXPECT_EQ(log.contains(QStringLiteral("is no readable picture")), c.problem != nullptr)
            << qPrintable(log.text());
        if (c.problem) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.problem))) << qPrintable(log.text());
        }
        if (c.type == Message::File) {
            EXPECT_TRUE(sentBytes(id) == readFile(fixture(c.name)));
        }
        page()->mediaSending()->cancel(id);
    }
}

// A picture handed in (pasted, forwarded, resent) is shown at once at its
// size with its loading dots; it is scaled and encoded on a worker and goes
// up only then. One cancelled meanwhile keeps no files and goes nowhere.
TEST_P(ChatViewFiles, AHandedInPictureShowsAtOnceAndIsMadeOnAWorker) {
    QImage camera(3000, 2800, QImage::Format_RGB32);
    for (int y = 0; y < camera.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(camera.scanLine(y));
        for (int x = 0; x < camera.width(); ++x) {
            line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
        }
    }
    const QString id = page()->sendPhotoImage(camera, QStringLiteral("u1002"), QString(), false);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(page()->mediaSending()->uploading(id));
    EXPECT_TRUE(Local::localFilePath(id, false).isEmpty());
    ASSERT_NE(App::histItemById(QStringLiteral("u1002"), id), nullptr);
    PhotoRecord* photo = App::photoRecordById(id);
    EXPECT_FALSE(photo->full->isLoaded());
    EXPECT_EQ(QSize(photo->full->width(), photo->full->height()), QSize(1500, 1400));

    const QString cancelled = page()->sendPhotoImage(camera, QStringLiteral("u1002"), QString(), false);
    ASSERT_FALSE(cancelled.isEmpty());
    page()->mediaSending()->cancel(cancelled);
    EXPECT_FALSE(page()->mediaSending()->uploading(cancelled));

    ASSERT_TRUE(settled(id));
    EXPECT_EQ(messages()->message(id)->state(), Message::Success);
    QImage full;
    ASSERT_TRUE(full.loadFromData(sentBytes(id), "JPG"));
    EXPECT_EQ(full.size(), QSize(1500, 1400));
    QImage thumb;
    ASSERT_TRUE(thumb.load(Local::localFilePath(id + QStringLiteral("thumb"), false).path, "JPG"));
    EXPECT_EQ(thumb.size(), QSize(640, 597));
    EXPECT_TRUE(photo->full->isLoaded());
    EXPECT_EQ(photo->full->loadedWidth(), 1500);
    const Xmpp::Attachment sent = messages()->message(id)->attachment();
    EXPECT_EQ(QSize(sent.width, sent.height), QSize(1500, 1400));
    EXPECT_FALSE(sent.key.isEmpty());

    EXPECT_TRUE(Local::localFilePath(cancelled, false).isEmpty());
    EXPECT_EQ(messages()->message(cancelled)->state(), Message::Inprogress);
}

// A received picture that arrives while its chat is open, just after it was
// painted with its loading dots, is painted again with nothing else moving
// on the screen.
TEST_P(ChatViewFiles, APictureIsPaintedAsItArrives) {
    Xmpp::Attachment picture;
    picture.key = QStringLiteral("7,00aa%1").arg(int(GetParam()));
    const CloudImageLoaderFactory real = cloudImageLoaderFactory();
    HeldLoader* full = nullptr;
    cloudImageLoaderFactory() = [&](const QString&, const QString& key, qint32, bool, const QString&) {
        auto* loader = new HeldLoader(pngOf(400, 300));
        // Other pictures of the chat may be made meanwhile.
        if (key == picture.key) {
            full = loader;
        }
        return loader;
    };
    const QString id = QStringLiteral("arriving-picture-%1").arg(int(GetParam()));
    Message* received = storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1002"), false, Message::Image);
    picture.size = 4000;
    picture.width = 400;
    picture.height = 300;
    received->setAttachment(picture);
    mainWidget()->newMessageReceived(received);
    page()->historyToEnd();
    settle(300);
    ASSERT_TRUE(full);
    cloudImageLoaderFactory() = real;

    PaintCounter counter(page()->list());
    page()->list()->repaint();
    full->arrive();
    const int painted = counter.paints;
    EXPECT_TRUE(waitUntil([&] { return counter.paints > painted; }, 20000));
    EXPECT_TRUE(App::photoRecordById(id)->full->isLoaded());
}

// On a real X screen (chat_view_files_screen_100 and _200): a sent picture
// and a received file in the open chat, pictured into the build folder.
TEST_P(ChatViewFiles, OnAScreenASentPictureAndAReceivedFileShow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || GetParam() != cloudFile::StoreKind::Chunk) {
        GTEST_SKIP() << "pictures are taken on the X screen only";
    }
    ASSERT_TRUE(PictureFixtures::convert({"-size", "900x600", "gradient:#3a7bd5-#f0c27b", "-fill", "white", "-draw",
                                          "circle 450,300 450,420", fixture("photo.jpg")}));
    window()->resize(1000, 800);
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    QString id;
    QObject::connect(page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& added) { id = added; });
    ASSERT_EQ(page()->sendFiles({fixture("photo.jpg")}), 1);
    ASSERT_TRUE(waitUntil([&] { return !id.isEmpty(); }, 60000));
    ASSERT_TRUE(settled(id));
    EXPECT_EQ(messages()->message(id)->state(), Message::Success);

    Message* received = storeMessage(QStringLiteral("received-report"), QStringLiteral("u1002"),
                                     QStringLiteral("u1002"), false, Message::File);
    Xmpp::Attachment file;
    file.srcUri = QStringLiteral("quarterly report.pdf");
    file.mimeType = QStringLiteral("application/pdf");
    file.key = QStringLiteral("7,0123456789abcdef");
    file.size = 2400000;
    received->setAttachment(file);
    received->setState(Message::Downloading);
    mainWidget()->newMessageReceived(received);
    page()->historyToEnd();
    settle(800);
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
    EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/chat-files-%2.png").arg(folder, scale)));
}

INSTANTIATE_TEST_SUITE_P(BothStores, ChatViewFiles,
                         ::testing::Values(cloudFile::StoreKind::Chunk, cloudFile::StoreKind::Bucket));

// The main widget's share of media downloads and playback on the messenger
// signed in as u1001, with the real chat page and the loopback object
// stores, the desktop and the audio player recorded: a download that cannot
// start points to the settings, a store fault offers a retry that downloads
// again, a finished file opens as asked (a program only in its folder), a
// received voice message played or file opened counts as read with one read
// receipt that reaches the server, and a voice message the player stopped
// at its start with its data only in memory is saved under the filter of its
// type and opened, or left alone when its record goes while the user is
// asked where.
#include "app/cloud_files.h"
#include "app/media_records.h"
#include "app/message_item_registry.h"
#include "app/window_pages.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/media_recorders.h"
#include "history/records/media_records.h"
#include "historyUI/history_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "storage/localfilekeys.h"
#include "storage/settingsvalues.h"
#include "support/file_size_limit.h"
#include "voip/audio_player.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/local_stores.h"
#include "xmpp/model/attachment.h"
#include "xmpp/store/messagestore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using Xmpp::Message;

namespace {

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class MediaProgress : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
        App::fillCloudFileHooks();
        App::windowPages().createSettings = [](QWidget* window) { return new BlankMainPage(window); };
    }
    static void TearDownTestSuite() {
        App::windowPages().createSettings = nullptr;
        MainWidgetTest::TearDownTestSuite();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        securityWas_ = Local::settings().securityMode;
        askWas_ = Local::settings().askDownloadPath;
        Local::settings().securityMode = false;
        pointAtLocalStores(*server, cloudFile::StoreKind::Chunk);
        CloudFileManager::instance()->init();
        setMediaShell(&shell);
        setMediaPlayer(&player);
        mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
        ASSERT_TRUE(waitUntil([] { return page() && page()->history(); }));
    }
    void TearDown() override {
        setMediaShell(nullptr);
        setMediaPlayer(nullptr);
        server->control(QStringLiteral("clear-faults"), QJsonObject());
        Local::settings().securityMode = securityWas_;
        Local::settings().askDownloadPath = askWas_;
        window()->hideLayer(true);
        MainWidgetTest::TearDown();
    }
    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }
    // The read receipts naming the message that the server was sent, to the
    // peer or to the group's message-status service.
    static int readReceiptsNaming(const QString& messageId) {
        int found = 0;
        for (const QJsonValue& row : server->rows(QStringLiteral("received"))) {
            const QString stanza = row.toObject().value(QStringLiteral("stanza")).toString();
            found += stanza.contains(QStringLiteral("read_receipts")) && stanza.contains(messageId) ? 1 : 0;
        }
        return found;
    }
    // A file sent into u1002's chat through the store, once the server took
    // its message; its id. The sender's own copy goes, so that the file can
    // only come from the store.
    QString sentFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("sent-") + name);
        EXPECT_TRUE(writeAll(path, bytes));
        QString id;
        const QMetaObject::Connection added = QObject::connect(
            page()->mediaSending(), &MediaSending::messageAdded, [&](const QString& added) { id = added; });
        EXPECT_EQ(page()->sendFiles({path}, 4), 1);
        QObject::disconnect(added);
        EXPECT_TRUE(waitUntil(
            [&] {
                const Message* message = messages()->message(id);
                return message && message->state() == Message::Success;
            },
            60000));
        EXPECT_TRUE(QFile::remove(path));
        return id;
    }
    // A fresh record of such a file, with no local copy, as the receiving
    // side has it.
    DocumentRecord* storedDocument(const QString& name, const QByteArray& bytes) {
        const Message* sent = messages()->message(sentFile(name, bytes));
        App::FileValues values;
        values.key = sent ? sent->attachment().key : QString();
        values.size = bytes.size();
        values.date = 1700000000000;
        return App::documentSet(QStringLiteral("got-") + name, values, name);
    }
    static bool loaded(DocumentRecord* document) {
        return waitUntil([&] { return !document->loader; }, 60000);
    }

    QTemporaryDir dir;
    RecordingShell shell;
    RecordingPlayer player;
    bool securityWas_ = false;
    bool askWas_ = false;
};

TEST_F(MediaProgress, FailedDownloadsAskAndTheRetryDownloadsAgain) {
    const QByteArray bytes = QByteArray("report ").repeated(30000);
    DocumentRecord* document = storedDocument(QStringLiteral("report.pdf"), bytes);
    ASSERT_FALSE(document->file.cloudKey.first.isEmpty() && document->file.cloudKey.second.isEmpty());

    // A folder nobody may write: the download cannot start.
    document->save(QStringLiteral("/proc/tarnovelix/report.pdf"));
    ASSERT_TRUE(loaded(document));
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 5000));
    EXPECT_TRUE(shownBoxText().startsWith(QStringLiteral("File download could not be started.")));
    confirmShownBox();
    EXPECT_TRUE(waitUntil([] { return window()->settingsPage() != nullptr; }, 5000)) << "Settings opens";
    window()->hideSettings(true);

    // The store fails the transfer (every try of it): the box offers
    // another, which downloads again into the same file once the store is
    // well.
    for (const char* store : {"chunk", "bucket"}) {
        ASSERT_TRUE(server->control(QStringLiteral("store-fault"),
                                    {{"store", store}, {"method", "GET"}, {"kind", "status"}, {"status", 500},
                                     {"count", -1}})
                        .value(QStringLiteral("ok"))
                        .toBool());
    }
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    document->save(target);
    ASSERT_TRUE(loaded(document));
    EXPECT_EQ(document->file.status, -1);
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 5000));
    EXPECT_EQ(shownBoxText(), QStringLiteral("File download could not be finished.\n\nWould you like to try again?"));
    server->control(QStringLiteral("clear-faults"), QJsonObject());
    confirmShownBox();
    EXPECT_TRUE(waitUntil([&] { return !document->loader && readAll(target) == bytes; }, 60000));
    EXPECT_EQ(document->file.status, 1);
    EXPECT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
}

TEST_F(MediaProgress, AFileJustSentSavesUnderAnotherNameFromTheStore) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        Local::settings().securityMode = secure;
        const QByteArray bytes = QByteArray("minutes ").repeated(5000);
        const QString id = sentFile(QStringLiteral("minutes.pdf"), bytes);
        const Message* sent = messages()->message(id);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->security(), secure);
        // The record the chat shows for it, as Save As finds it.
        DocumentRecord* document = App::documentRecordById(id);
        const QString target = dir.filePath(QStringLiteral("minutes-copy.txt"));
        document->save(target);
        ASSERT_TRUE(loaded(document));
        EXPECT_TRUE(readAll(target) == bytes);
        EXPECT_EQ(document->file.status, 1);
        EXPECT_FALSE(shownBox());
    }
}

TEST_F(MediaProgress, AFinishedFileOpensAsAskedAProgramOnlyInItsFolder) {
    struct Case {
        const char* name;
        int openOnSave;
        QStringList calls;  // %1: the downloaded file
    };
    for (const Case& c : std::vector<Case>{
             {"plan.pdf", 1, {"open %1"}},
             {"notes.txt", -1, {"menu %1", "openWith %1"}},
             {"setup.sh", 1, {"folder %1"}},
             {"tool.exe", -1, {"menu %1", "openWith %1"}},  // the user picks what runs it
             {"quiet.pdf", 0, {}},
         }) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        DocumentRecord* document = storedDocument(name, "plain words\n");
        const QString target = dir.filePath(name);
        shell.calls.clear();
        document->save(target);
        // What the click that started it asked for.
        document->file.openOnSave = c.openOnSave;
        document->file.openOnSaveId = document->id;
        ASSERT_TRUE(loaded(document));
        QStringList expected;
        for (const QString& call : c.calls) {
            expected << call.arg(target);
        }
        EXPECT_EQ(shell.calls, expected);
    }
}

TEST_F(MediaProgress, AMediumPlayedOrOpenedCountsAsReadWithOneReceiptThePeerGets) {
    // A received voice message of a contact's chat and of a group's, and a
    // file opened, shown.
    struct Case {
        QString chat;
        Message::ChatMessageType type;
    };
    const Case cases[] = {{QStringLiteral("u1002"), Message::Audio},
                          {QStringLiteral("u1001_1"), Message::Audio},
                          {QStringLiteral("u1002"), Message::File}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chat.toStdString() + " " + std::to_string(int(c.type)));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Message* played = storeMessage(id, c.chat, QStringLiteral("u1002"), false, c.type);
        HistoryItem* item = Histories::addNewMessage(played, MessageAddMode::Incoming);
        ASSERT_TRUE(item);
        ASSERT_FALSE(played->mediaIsRead());
        mainWidget()->setMediaRead({item});
        EXPECT_TRUE(played->mediaIsRead());
        // Played again: no second receipt.
        mainWidget()->setMediaRead({item});
        // The receipt reaches the server, and its answer lets it go.
        EXPECT_TRUE(waitUntil([&] { return readReceiptsNaming(id) > 0; }, 10000));
        EXPECT_TRUE(waitUntil(
            [&] { return !mainWidget()->readReceiptsInFlight().inFlight(c.chat).contains(id); }, 10000));
        EXPECT_EQ(played->readState(), Message::Read);
        EXPECT_EQ(readReceiptsNaming(id), 1);
    }

    // The user's own voice message is no one's to read.
    Message* own = storeMessage(QStringLiteral("voice-out"), QStringLiteral("u1002"), QStringLiteral("u1001"),
                                true, Message::Audio);
    HistoryItem* ownItem = Histories::addNewMessage(own, MessageAddMode::Incoming);
    mainWidget()->setMediaRead({ownItem});
    EXPECT_FALSE(own->mediaIsRead());
    EXPECT_EQ(readReceiptsNaming(QStringLiteral("voice-out")), 0);
}

TEST_F(MediaProgress, StoppedAtItsStartWithDataInMemoryItIsSavedAndOpened) {
    Local::settings().askDownloadPath = true;
    struct Case {
        const char* mime;
        QString filter;
        QString proposed;
    };
    for (const Case& c : std::vector<Case>{
             {"audio/mp3", "MP3 Audio (*.mp3);;All files (*.*)", ".mp3"},
             {"audio/ogg", "OGG Opus Audio (*.ogg);;All files (*.*)", ".ogg"},
         }) {
        SCOPED_TRACE(c.mime);
        const QString id = QStringLiteral("voice-") + QString::fromLatin1(c.mime).section('/', 1);
        Message* message = storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1002"), false, Message::Audio);
        AudioRecord* audio = App::audioRecordById(id);
        audio->mimeType = QString::fromLatin1(c.mime);
        audio->data = QByteArray("ID3 sound of ") + c.mime;
        const QString chosen = dir.filePath(id + c.proposed);
        shell.chosen = chosen;
        shell.calls.clear();
        player.voice = AudioMsgUid(audio, id);
        player.state = AudioPlayerStoppedAtStart;
        QSignalSpy status(mainWidget(), &MainWidget::updateMsgAudioPlayStatus);
        mainWidget()->audioPlayProgress(player.voice);
        ASSERT_EQ(shell.calls.size(), 2) << shell.calls.join(" | ").toStdString();
        EXPECT_TRUE(shell.calls.at(0).startsWith(QStringLiteral("ask Save audio|") + c.filter + '|'))
            << shell.calls.at(0).toStdString();
        EXPECT_TRUE(shell.calls.at(0).endsWith(c.proposed));
        EXPECT_EQ(shell.calls.at(1), QStringLiteral("open ") + chosen);
        EXPECT_EQ(readAll(chosen), audio->data);
        EXPECT_EQ(audio->localFile(false).path, chosen);
        EXPECT_EQ(Local::localFilePath(id, false).path, chosen);
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.first().at(1).toString(), message->uniqueId());
        EXPECT_TRUE(player.calls.contains(QStringLiteral("clear voice ") + id));
    }

    // A cancelled dialog keeps the record without a file and opens nothing;
    // another state saves nothing at all.
    AudioRecord* audio = App::audioRecordById(QStringLiteral("voice-kept"));
    storeMessage(QStringLiteral("voice-kept"), QStringLiteral("u1002"), QStringLiteral("u1002"), false, Message::Audio);
    audio->data = "ID3";
    player.voice = AudioMsgUid(audio, QStringLiteral("voice-kept"));
    player.state = AudioPlayerStoppedAtStart;
    shell.chosen.clear();
    shell.calls.clear();
    mainWidget()->audioPlayProgress(player.voice);
    EXPECT_EQ(shell.calls.size(), 1);
    EXPECT_TRUE(audio->localFile(false).path.isEmpty());
    player.state = AudioPlayerPlaying;
    shell.calls.clear();
    mainWidget()->audioPlayProgress(player.voice);
    EXPECT_TRUE(shell.calls.isEmpty());
}

// A song the player could not start, its data only in memory, is saved where
// the user chooses; the chat data going while the user is asked (the security
// mode switched by another device, a log-out) frees its record: nothing is
// saved or opened, and the gone record is not read.
TEST_F(MediaProgress, ASongWhoseRecordGoesWhileItsSaveIsAskedIsLeftAlone) {
    Local::settings().askDownloadPath = true;
    DocumentRecord* song = App::documentRecordById(QStringLiteral("song-going"));
    song->mimeType = QStringLiteral("audio/mpeg");
    song->data = "ID3 not playable";
    shell.chosen = dir.filePath(QStringLiteral("song-going.mp3"));
    shell.calls.clear();
    shell.whileAsking = [] { Histories::clear(); };
    player.song = SongMsgUid(song, QStringLiteral("song-going"));
    player.state = AudioPlayerStoppedAtStart;
    mainWidget()->songPlayProgress(player.song);
    shell.whileAsking = nullptr;
    ASSERT_EQ(shell.calls.size(), 1) << shell.calls.join(" | ").toStdString();
    EXPECT_TRUE(shell.calls.at(0).startsWith(QStringLiteral("ask Save file|")));
    EXPECT_FALSE(QFile::exists(shell.chosen));
    EXPECT_TRUE(Local::localFilePath(QStringLiteral("song-going"), false).path.isEmpty());
}

// The player tells of a voice message or song it stopped through its
// stopped signals (at the end, or at its start when it cannot play it): the
// main widget follows them as it follows its updates.
TEST_F(MediaProgress, AStopOfThePlayerReachesTheMainWidget) {
    AudioPlayer real;
    audio.real = &real;
    signOut();
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(mainWidget());
    audio.real = nullptr;
    Local::settings().askDownloadPath = true;

    const QString id = QStringLiteral("voice-stopped");
    Message* message = storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1002"), false, Message::Audio);
    AudioRecord* voice = App::audioRecordById(id);
    voice->mimeType = QStringLiteral("audio/mp3");
    voice->data = "ID3 not playable";
    shell.chosen = dir.filePath(QStringLiteral("stopped.mp3"));
    shell.calls.clear();
    player.voice = AudioMsgUid(voice, id);
    player.state = AudioPlayerStoppedAtStart;
    QSignalSpy status(mainWidget(), &MainWidget::updateMsgAudioPlayStatus);
    emit real.stopped(player.voice);
    ASSERT_EQ(shell.calls.size(), 2) << shell.calls.join(" | ").toStdString();
    EXPECT_EQ(shell.calls.at(1), QStringLiteral("open ") + shell.chosen);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().at(1).toString(), message->uniqueId());

    DocumentRecord* song = App::documentRecordById(QStringLiteral("song-stopped"));
    song->mimeType = QStringLiteral("audio/mpeg");
    song->data = "ID3 not playable either";
    shell.chosen = dir.filePath(QStringLiteral("song-stopped.mp3"));
    shell.calls.clear();
    player.song = SongMsgUid(song, QStringLiteral("song-stopped"));
    player.state = AudioPlayerStoppedAtStart;
    emit real.stopped(player.song);
    ASSERT_EQ(shell.calls.size(), 2) << shell.calls.join(" | ").toStdString();
    EXPECT_EQ(shell.calls.at(1), QStringLiteral("open ") + shell.chosen);
}

TEST_F(MediaProgress, AVoiceMessageSavedOverAFileThatCannotBeWrittenWholeKeepsTheOldFile) {
    Local::settings().askDownloadPath = true;
    const QString id = QStringLiteral("voice-too-large");
    storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1002"), false, Message::Audio);
    AudioRecord* audio = App::audioRecordById(id);
    audio->mimeType = QStringLiteral("audio/mp3");
    audio->data = QByteArray(3 * 1048576, 'v');
    // The user chose to replace an earlier recording.
    const QString chosen = dir.filePath(QStringLiteral("earlier.mp3"));
    const QByteArray earlier("an earlier recording, to be kept");
    ASSERT_TRUE(writeAll(chosen, earlier));
    shell.chosen = chosen;
    shell.calls.clear();
    player.voice = AudioMsgUid(audio, id);
    player.state = AudioPlayerStoppedAtStart;
    {
        // A disk that fills up after 1 MiB.
        FileSizeLimit limit(1048576);
        mainWidget()->audioPlayProgress(player.voice);
    }
    EXPECT_EQ(readAll(chosen), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.mp3")});
    ASSERT_EQ(shell.calls.size(), 1) << shell.calls.join(" | ").toStdString();
    EXPECT_TRUE(shell.calls.at(0).startsWith(QStringLiteral("ask Save audio|")));
    EXPECT_TRUE(audio->localFile(false).path.isEmpty());
    EXPECT_TRUE(Local::localFilePath(id, false).path.isEmpty());
}

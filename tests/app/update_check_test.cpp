/*
 * Drives App::UpdateCheck through start() and judges it by its signals, its timer and the time it
 * stores in the settings. The first tests count whether a request goes out under a fixed clock and
 * need no answer; the server tests aim the same check at a DevServer on loopback, choose its next
 * answer and follow what the check makes of it. The working folder, the settings, the server
 * address, the downloader factory and the chosen answer are shared by the whole program. A
 * CheckRig therefore sets the first three anew, and a test that changes the last two puts them
 * back before it ends.
 */
#include "app/update_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "app/services.h"
#include "core/app_version.h"
#include "core/working_folder.h"
#include "storage/settingsvalues.h"
#include "support/dev_server.h"
#include "support/log_capture.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

using App::UpdateCheck;

namespace {

// Seconds, as the settings store them. It leaves room in a qint32 (up to 2147483647) for the times
// a little ahead of it that nextDueIn makes.
const qint32 kNow = 1800000000;

// The clock and random part of one check, a scratch working folder and the
// application server's address.
struct CheckRig {
    // The order of these members matters: previousFolder is read before the constructor body moves
    // the working folder, random exists before the clock that reads it, and check before the spies
    // that listen to it. On destruction the folder goes last.
    QTemporaryDir folder;
    QString previousFolder = workingFolder();
    int random = 0;
    // The clock reads random through this at each call, so a test may set it after the rig is
    // built. For the same reason a rig must stay where it was made.
    UpdateCheck check{UpdateCheck::Clock{[] { return kNow; }, [this] { return random; }}};
    QSignalSpy checking{&check, &UpdateCheck::updateChecking};
    QSignalSpy failed{&check, &UpdateCheck::updateFailed};
    QSignalSpy latest{&check, &UpdateCheck::updateLatest};

    // The defaults serve tests that look only at what start() does at once. Server tests pass the
    // port of the running DevServer.
    explicit CheckRig(const QString& host = QStringLiteral("127.0.0.1"), quint16 port = 9) {
        setWorkingFolder(folder.path() + QLatin1Char('/'));
        Local::settings().autoUpdate = true;
        // Zero also lets a server test see the answer being counted, because the stored time then
        // changes from 0 to kNow.
        Local::settings().updateCheckTime = 0;
        XmppServerInfo::ensureCreated();
        XmppServerInfo::instance()->appServerIp = host;
        XmppServerInfo::instance()->appServerPort = port;
    }
    ~CheckRig() {
        // The check is stopped while the scratch folder is still the working folder, and the old
        // path is back before QTemporaryDir removes the scratch one.
        check.stop();
        setWorkingFolder(previousFolder);
    }
    // The last check so long ago that the next one is due in `seconds`.
    void nextDueIn(qint64 seconds) { Local::settings().updateCheckTime = qint32(kNow - 28800 - random + seconds); }
    // Makes a directory of that name along with kupdates itself. An entry with a matching name is
    // enough for the cases below.
    void leaveStaleDownload(const QString& name) {
        QDir(folder.path()).mkpath(QStringLiteral("kupdates/") + name);
    }
};

}  // namespace

TEST(UpdateCheck, WhenTheNextRequestGoesOut) {
    // The table holds the due time, not the stored time; nextDueIn turns one into the other. Due
    // in -7200 stores kNow - 36000, ten hours ago. Due in 57601 stores kNow + 28801, a last check
    // in the future, and lies one second beyond sixteen hours, so it counts as a wrong clock and
    // is sent.
    const struct {
        const char* name;
        qint64 dueIn;  // seconds until the next check is due
        int random;
        const char* stale;  // a file left in the update folder
        bool forceWait, forceCheck;
        bool sent;
    } cases[] = {
        {"last check 10 hours ago", -7200, 0, nullptr, false, false, true},
        {"wrong clock, far in the future", 57601, 0, nullptr, false, false, true},
        {"due in an hour", 3600, 0, nullptr, false, false, false},
        {"due in an hour, random part counts", 3600, 1200, nullptr, false, false, false},
        {"an interrupted download waits", 3600, 0, "kupdate123", false, false, true},
        {"stale names are case-insensitive", 3600, 0, "KLinuxUpd7", false, false, true},
        {"only digits may follow the name", 3600, 0, "kupdate12.tmp", false, false, false},
        {"forceWait ignores the download", 3600, 0, "kupdate123", true, false, false},
        {"forceCheck sends", 3600, 0, nullptr, false, true, true},
    };
    for (const auto& c : cases) {
        // A rig per case, so the spies count from zero and no stale download of an earlier case is
        // in the folder.
        CheckRig rig;
        // Must come before nextDueIn, which subtracts it. With 1200 and a due time of 3600 the
        // stored time is kNow - 26400, and the wait must still come out as 3600 seconds.
        rig.random = c.random;
        rig.nextDueIn(c.dueIn);
        if (c.stale) {
            rig.leaveStaleDownload(QString::fromLatin1(c.stale));
        }
        rig.check.start(c.forceWait, c.forceCheck);
        EXPECT_EQ(rig.checking.count(), c.sent ? 1 : 0) << c.name;
        if (!c.sent) {
            EXPECT_TRUE(rig.check.timer().isActive()) << c.name;
            // The timer fires five seconds after the due time: 3600 seconds give 3605000
            // milliseconds.
            EXPECT_EQ(rig.check.timer().interval(), (c.dueIn + 5) * 1000) << c.name;
        }
    }
}

// Started with forceCheck, so this also shows that the setting wins over a forced check.
TEST(UpdateCheck, AutomaticUpdatesOffSendNothingAndArmNothing) {
    CheckRig rig;
    Local::settings().autoUpdate = false;
    rig.check.start(false, true);
    EXPECT_EQ(rig.checking.count(), 0);
    EXPECT_FALSE(rig.check.timer().isActive());
    // The settings outlive the rig, so the switch is put back by hand.
    Local::settings().autoUpdate = true;
}

// No event loop runs between the two starts, so the first request is still open at the second.
// Even a forced start must not send again then.
TEST(UpdateCheck, ACheckInFlightIsNotDoubled) {
    CheckRig rig;
    rig.check.start(false, true);
    rig.check.start(false, true);
    EXPECT_EQ(rig.checking.count(), 1);
}

namespace {

// Made on first use, so a run of only the clock tests starts no server. The tests below hide this
// pointer behind a local reference of the same name.
DevServer* server = nullptr;

// The local organisation server's application server, one for the program.
DevServer& organisationServer() {
    if (!server) {
        server = new DevServer(DevServer::Options());
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
        // tests that depend on the server running see to that themselves or fail at their first
        // answer.
        EXPECT_TRUE(server->start()) << qPrintable(server->errorString());
        EXPECT_TRUE(VelkNetWork::loadExtraCaCertificates(server->certificatePath()));
    }
    return *server;
}

// Stopped and its folder removed once every test ran.
class TearDownServer : public ::testing::Environment {
public:
    void TearDown() override {
        // GoogleTest runs this after the last test. If no test asked for the server the pointer is
        // still null, and deleting it does nothing.
        delete server;
        server = nullptr;
    }
};
::testing::Environment* const stopsTheServer = ::testing::AddGlobalTestEnvironment(new TearDownServer);

// "json" or "raw" answer with the body, "drop" closes the connection, an
// empty mode gives the server's own answer again.
bool answerWith(const QString& mode, const QString& body) {
    // The request names only the path, a drop flag or a body. The modes "json" and "raw" send the
    // same request and differ only for the reader of the table; with neither flag nor body the
    // server returns to its own answer.
    QJsonObject request{{"path", "/app/firmware/upgrade"}};
    if (mode == QLatin1String("drop")) {
        request.insert(QStringLiteral("drop"), true);
    } else if (!mode.isEmpty()) {
        request.insert(QStringLiteral("body"), body);
    }
    // False also when the reply has no "ok" field.
    return organisationServer().control(QStringLiteral("app-answer"), request).value(QStringLiteral("ok")).toBool();
}

QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The two sizes are not zero and differ, so a test can tell numbers taken from the downloader from
// the zeros the check reports without one.
struct RecordingDownloader : App::UpdateDownloaderSeam {
    qint64 readyBytes() const override { return 5; }
    qint64 totalBytes() const override { return 10; }
};

// Each download the check asks for is recorded by its address and gets a
// downloader that fetches nothing.
void recordDownloadsIn(QStringList& downloads) {
    // The factory keeps a reference to the caller's list. It has to be reset before that list goes
    // out of scope, which the tests do right after their rig is gone.
    App::services().createUpdateDownloader = [&downloads](const QString& url, UpdateCheck&) {
        downloads << url;
        return std::make_unique<RecordingDownloader>();
    };
}

}  // namespace

TEST(UpdateCheckServer, EachAnswerOfTheApplicationServer) {
    DevServer& server = organisationServer();
    ASSERT_TRUE(server.isRunning());
    const QJsonObject offer{{"firmware_url", "https://127.0.0.1:1/kupdate-2.2.15"}, {"release_notes", "fixes"}};
    const struct {
        const char* name;
        QString mode, body;
        bool latest, failed;
        const char* notes;
        bool download;
    } cases[] = {
        {"code 3 offers", "json", json({{"result_code", 3}, {"info", offer}}), false, false, "fixes", true},
        {"code 0 offers", "json", json({{"result_code", 0}, {"info", offer}}), false, false, "fixes", true},
        {"code 0 without a package", "json", json({{"result_code", 0}, {"info", QJsonObject{{"release_notes", "n"}}}}),
         false, false, "n", false},
        {"code 1 is the newest", "json", json({{"result_code", 1}}), true, false, "", false},
        {"no result code", "json", "{}", false, false, "", false},
        {"not JSON", "raw", "<html>busy</html>", false, false, "", false},
        {"dropped connection", "drop", "", false, true, "", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(answerWith(c.mode, c.body)) << c.name;
        QStringList downloads;
        recordDownloadsIn(downloads);
        {
            CheckRig rig(QStringLiteral("127.0.0.1"), server.appPort());
            // Forced, so that the request goes out whatever the stored time is.
            rig.check.start(false, true);
            // Every answer, and a failure, counts as a check.
            ASSERT_TRUE(QTest::qWaitFor([] { return Local::settings().updateCheckTime == kNow; }, 30000)) << c.name;
            // Runs the event loop a little longer, so that a signal sent just after the time was
            // stored is still counted.
            QTest::qWait(20);
            EXPECT_EQ(rig.latest.count(), c.latest ? 1 : 0) << c.name;
            EXPECT_EQ(rig.failed.count(), c.failed ? 1 : 0) << c.name;
            EXPECT_EQ(rig.check.releaseNotes(), QString::fromLatin1(c.notes)) << c.name;
            EXPECT_EQ(downloads, c.download ? QStringList{offer.value("firmware_url").toString()} : QStringList())
                << c.name;
            EXPECT_EQ(Local::settings().updateCheckTime, kNow) << c.name;
            if (c.download) {
                // The download holds further checks until it ends.
                EXPECT_FALSE(rig.check.timer().isActive()) << c.name;
                EXPECT_EQ(rig.check.readyBytes(), 5);
                // Called by hand in place of the downloader. The check must then let go of it, so
                // both sizes fall from 5 and 10 to 0.
                rig.check.downloadReady();
                EXPECT_EQ(rig.check.readyBytes(), 0);
                EXPECT_EQ(rig.check.totalBytes(), 0);
            } else {
                EXPECT_TRUE(rig.check.timer().isActive()) << c.name << ": the next check is scheduled";
            }
        }
        // Clears the factory while the downloads list it refers to still exists.
        App::services().createUpdateDownloader = nullptr;
    }
    const QJsonArray requests = server.rows(QStringLiteral("app_requests"));
    ASSERT_FALSE(requests.isEmpty());
    // The server keeps its requests for the whole program, so the first row may come from another
    // test. The query is the same for each, so that does not matter.
    EXPECT_EQ(requests.first().toObject().value("query").toString(),
              QStringLiteral("current_version=%1&device_type=Desktop&module=windows&serial_number=Release")
                  .arg(QLatin1String(Core::kAppVersion)));
    // The server is shared, and the last answer chosen above would otherwise stay for the next
    // test.
    answerWith(QString(), QString());
}

// Relies on the factory being empty, which is why the tests that fill it clear it again.
TEST(UpdateCheckServer, WithoutADownloaderAnOfferIsLoggedAndNotFetched) {
    DevServer& server = organisationServer();
    ASSERT_TRUE(answerWith("json", json({{"result_code", 3},
                                         {"info", QJsonObject{{"firmware_url", "https://127.0.0.1:1/pkg"}}}})));
    LogCapture log;
    CheckRig rig(QStringLiteral("127.0.0.1"), server.appPort());
    rig.check.start(false, true);
    // Nothing is being downloaded that could hold the schedule back, so the armed timer marks the
    // end of this check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.check.timer().isActive(); }, 30000));
    EXPECT_TRUE(log.contains(QStringLiteral("an update is offered at https://127.0.0.1:1/pkg")));
    EXPECT_EQ(rig.check.readyBytes(), 0);
    answerWith(QString(), QString());
}

TEST(UpdateCheckServer, AnotherHostsCertificateFailsTheCheckAndSchedulesTheNext) {
    DevServer& server = organisationServer();
    LogCapture log;
    // This port answers with a certificate for another host. Trusting the server's certificate is
    // not enough; the name must match too.
    CheckRig rig(QStringLiteral("127.0.0.1"), server.appElsewherePort());
    rig.check.start(false, true);
    ASSERT_EQ(rig.checking.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.failed.count() == 1; }, 30000));
    EXPECT_TRUE(log.contains(QStringLiteral("App Error: could not get current version (update check): ")));
    // Counted as a check: the next one is eight to sixteen hours away.
    EXPECT_EQ(Local::settings().updateCheckTime, kNow);
    EXPECT_TRUE(rig.check.timer().isActive());
    // With random at 0 this is the shortest wait, eight hours and five seconds: 28805000
    // milliseconds.
    EXPECT_EQ(rig.check.timer().interval(), (28800 + 5) * 1000);
}

// The prepared tree of a ready update is what the next quit installs: no
// later check of this run (after the next login, from the settings page)
// may fetch the package again over it.
TEST(UpdateCheckServer, AReadyUpdateEndsTheChecksOfThisRun) {
    DevServer& server = organisationServer();
    ASSERT_TRUE(answerWith("json", json({{"result_code", 3},
                                         {"info", QJsonObject{{"firmware_url", "https://127.0.0.1:1/kupdate-2"}}}})));
    QStringList downloads;
    recordDownloadsIn(downloads);
    {
        CheckRig rig(QStringLiteral("127.0.0.1"), server.appPort());
        rig.check.start(false, true);
        // downloadReady may be called only once the check has its downloader, so the test waits
        // for the offer to be taken up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.size() == 1; }, 30000));
        rig.check.downloadReady();
        // A forced and a plain start must both be ignored now. The wait after them gives a request
        // that went out by mistake time to show up in the counts.
        rig.check.start(false, true);
        rig.check.start();
        QTest::qWait(200);
        EXPECT_EQ(rig.checking.count(), 1);
        EXPECT_EQ(downloads.size(), 1);
        EXPECT_FALSE(rig.check.timer().isActive());
    }
    App::services().createUpdateDownloader = nullptr;
    answerWith(QString(), QString());
}

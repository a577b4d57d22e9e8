// Clearing on a real working folder, with links planted where the clearing
// must remove them without descending.
#include "storage/clearmanager.h"

#include "storage/storagepaths.h"
#include "storage/usermap.h"
#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

using Local::ClearManager;

struct Report {
    int task;
    bool succeeded;
    bool last;
};

// Drives a manager the way the main window does: reports arrive queued on
// this thread, the last one deletes the manager later.
class ClearManagerTest : public StorageFolderTest {
protected:
    void TearDown() override {
        Local::userMap() = Local::UserMap();
        StorageFolderTest::TearDown();
    }

    ClearManager* start(ClearManager* manager) {
        for (bool succeeded : {true, false}) {
            auto signal = succeeded ? &ClearManager::succeed : &ClearManager::failed;
            QObject::connect(manager, signal, qApp, [this, manager, succeeded](int task, void* last) {
                reports_.append({task, succeeded, last != nullptr});
                if (last) {
                    EXPECT_EQ(last, manager);
                    manager->deleteLater();
                }
            });
        }
        QThread* thread = manager->workerThread();
        manager->moveToThread(thread);
        QObject::connect(thread, &QThread::started, manager, &ClearManager::onStart);
        thread->start();
        return manager;
    }

    // Waits for the last report and the manager's deletion.
    void waitDone(const QPointer<ClearManager>& manager) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager.isNull(); }, 60000)) << "manager never deleted";
        ASSERT_FALSE(reports_.isEmpty());
        EXPECT_TRUE(reports_.last().last);
    }

    static void plant(const QString& path, const QByteArray& bytes = "x") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeAll(path, bytes);
    }

    QList<Report> reports_;
};

TEST_F(ClearManagerTest, QueuesEachTaskOnceAndClearAllCoversTheRest) {
    struct Case {
        const char* name;
        QList<int> added;
        QList<int> reported;
    };
    const QList<Case> cases = {
        {"temp twice", {ClearManager::ClearTempDownloads, ClearManager::ClearTempDownloads},
         {ClearManager::ClearTempDownloads}},
        {"temp after clear all", {ClearManager::ClearAll, ClearManager::ClearTempDownloads}, {ClearManager::ClearAll}},
        {"clear all replaces temp", {ClearManager::ClearTempDownloads, ClearManager::ClearAll},
         {ClearManager::ClearAll}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports_.clear();
        auto* manager = new ClearManager;
        for (int task : c.added) {
            EXPECT_TRUE(manager->addTask(task));
        }
        EXPECT_TRUE(manager->hasTask());
        QPointer<ClearManager> watched = start(manager);
        waitDone(watched);
        QList<int> reported;
        for (const Report& report : reports_) {
            EXPECT_TRUE(report.succeeded);
            reported.append(report.task);
        }
        EXPECT_EQ(reported, c.reported);
    }
}

TEST_F(ClearManagerTest, MissingTempFolderSucceedsAndAFinishedManagerRefusesTasks) {
    ASSERT_FALSE(QFileInfo::exists(Local::tempDownloadsPath()));
    auto* manager = new ClearManager;
    ASSERT_TRUE(manager->addTask(ClearManager::ClearTempDownloads));
    // Reports arrive queued: the manager is still alive when the last one
    // is seen, and finished by then.
    bool refused = false;
    QObject::connect(manager, &ClearManager::succeed, qApp, [&](int, void* last) {
        if (last) {
            refused = !static_cast<ClearManager*>(last)->addTask(ClearManager::ClearTempDownloads);
            EXPECT_FALSE(static_cast<ClearManager*>(last)->hasTask());
        }
    });
    QPointer<ClearManager> watched = start(manager);
    waitDone(watched);
    ASSERT_EQ(reports_.size(), 1);
    EXPECT_TRUE(reports_[0].succeeded);
    EXPECT_TRUE(refused);
}

TEST_F(ClearManagerTest, TempDownloadsGoWithoutFollowingLinks) {
    const QString outside = dir_.path() + QStringLiteral("/outside/");
    plant(outside + QStringLiteral("keep.txt"), "target");
    const QString temp = Local::tempDownloadsPath();
    plant(temp + QStringLiteral("sub/file.bin"));
    ASSERT_TRUE(QFile::link(outside, temp + QStringLiteral("linked-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("keep.txt"), temp + QStringLiteral("sub/linked-file")));

    auto* manager = new ClearManager;
    manager->addTask(ClearManager::ClearTempDownloads);
    QPointer<ClearManager> watched = start(manager);
    waitDone(watched);

    EXPECT_TRUE(reports_.last().succeeded);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(readAll(outside + QStringLiteral("keep.txt")), QByteArray("target"));
}

TEST_F(ClearManagerTest, TempDownloadsFolderThatIsALinkIsRemovedAsALink) {
    const QString outside = dir_.path() + QStringLiteral("/outside/");
    plant(outside + QStringLiteral("keep.txt"), "target");
    QString temp = Local::tempDownloadsPath();
    temp.chop(1);
    ASSERT_TRUE(QFile::link(outside, temp));

    auto* manager = new ClearManager;
    manager->addTask(ClearManager::ClearTempDownloads);
    QPointer<ClearManager> watched = start(manager);
    waitDone(watched);

    EXPECT_FALSE(QFileInfo(temp).isSymLink());
    EXPECT_EQ(readAll(outside + QStringLiteral("keep.txt")), QByteArray("target"));
}

TEST_F(ClearManagerTest, ClearAllKeepsOnlyTheMapAndForgetsTheClearedFiles) {
    const QString outside = dir_.path() + QStringLiteral("/outside/");
    plant(outside + QStringLiteral("keep.txt"), "target");
    plant(Local::tempDownloadsPath() + QStringLiteral("download.bin"));
    plant(userPath(QStringLiteral("map0")), "first");
    plant(userPath(QStringLiteral("map1")), "second");
    plant(userPath(QStringLiteral("map")));
    plant(userPath(QStringLiteral("map00")));
    plant(userPath(QStringLiteral("0123456789ABCDEF0")));
    plant(userPath(QStringLiteral(".hidden")));
    plant(userPath(QStringLiteral("folder/deeper/file")));
    ASSERT_TRUE(QFile::link(outside, userPath(QStringLiteral("linked-folder"))));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("keep.txt"), userPath(QStringLiteral("linked-file"))));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("gone"), userPath(QStringLiteral("dangling"))));
    // Neither a file nor a folder: it goes as a file does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(userPath(QStringLiteral("pipe"))).constData(), 0600), 0);

    Local::UserMap& map = Local::userMap();
    map.draftsMap.insert(QStringLiteral("peer"), 5);
    map.draftCursorsMap.insert(QStringLiteral("peer"), 6);
    map.imagesMap.insert(qMakePair(quint64(1), quint64(2)), qMakePair(Local::FileKey(7), 10));
    map.legacyKey7 = 8;
    map.legacyKey11 = 9;
    map.recentHashtagsKey = 10;
    map.backgroundKey = 11;

    auto* manager = new ClearManager;
    ASSERT_TRUE(manager->addTask(ClearManager::ClearAll));
    EXPECT_TRUE(map.changed);
    EXPECT_TRUE(map.draftsMap.isEmpty());
    EXPECT_TRUE(map.draftCursorsMap.isEmpty());
    EXPECT_TRUE(map.imagesMap.isEmpty());
    EXPECT_EQ(map.legacyKey7, 0u);
    EXPECT_EQ(map.legacyKey11, 0u);
    EXPECT_EQ(map.recentHashtagsKey, 0u);
    // Its file goes too; the next read drops the entry.
    EXPECT_EQ(map.backgroundKey, 11u);

    QPointer<ClearManager> watched = start(manager);
    waitDone(watched);

    ASSERT_EQ(reports_.size(), 1);
    EXPECT_EQ(reports_[0].task, ClearManager::ClearAll);
    EXPECT_TRUE(reports_[0].succeeded);
    QStringList left = QDir(Local::userBasePath())
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, QStringList({QStringLiteral("map0"), QStringLiteral("map1")}));
    EXPECT_EQ(readAll(userPath(QStringLiteral("map0"))), QByteArray("first"));
    EXPECT_EQ(readAll(userPath(QStringLiteral("map1"))), QByteArray("second"));
    EXPECT_FALSE(QFileInfo::exists(Local::tempDownloadsPath()));
    EXPECT_EQ(readAll(outside + QStringLiteral("keep.txt")), QByteArray("target"));
}

// An immutable folder cannot be emptied even by root.
bool setImmutable(const QString& path, bool on) {
    return QProcess::execute(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path}) == 0;
}

TEST_F(ClearManagerTest, APartlyFailedClearingIsReportedAndDeletesTheRest) {
    const QString stuck = userPath(QStringLiteral("stuck"));
    plant(stuck + QStringLiteral("/file"));
    plant(userPath(QStringLiteral("loose")));
    if (!setImmutable(stuck, true)) {
        GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    auto* manager = new ClearManager;
    manager->addTask(ClearManager::ClearAll);
    QPointer<ClearManager> watched = start(manager);
    waitDone(watched);
    EXPECT_TRUE(setImmutable(stuck, false));

    ASSERT_EQ(reports_.size(), 1);
    EXPECT_FALSE(reports_[0].succeeded);
    EXPECT_TRUE(QFileInfo::exists(stuck + QStringLiteral("/file")));
    EXPECT_FALSE(QFileInfo::exists(userPath(QStringLiteral("loose"))));
}

TEST_F(ClearManagerTest, AManagerDestroyedBeforeItsThreadStartsEndsTheThread) {
    auto* manager = new ClearManager;
    manager->addTask(ClearManager::ClearTempDownloads);
    QPointer<QThread> thread = manager->workerThread();
    delete manager;
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 30000));
}

}  // namespace

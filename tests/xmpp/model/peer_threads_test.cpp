/*
 * Restores 2200 peers from the information database on a worker thread while the GUI thread paints
 * them and handles events. The worker loads each peer and appends it to a mutex-guarded vector;
 * the GUI loop copies the new pointers under the lock and paints them outside it. Name signals
 * raised during the restores must arrive on the GUI thread, one for each peer. The entries have to
 * be stored before the worker starts, and events must be processed once more after it ends before
 * the signals are counted.
 */
#include "peer_fixture.h"

#include "storage/localdatabase.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"
#include "xmpp/model/user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>

#include <atomic>

namespace {

// The worker spreads groups and channels over the user loop with integer division, so kUsers
// should stay a multiple of kChannels: 1000 / 200 makes a channel at every fifth user.
constexpr int kUsers = 1000;
constexpr int kGroups = 1000;
constexpr int kChannels = 200;

class PeerThreadsTest : public PeerTest
{
protected:
    // Entries go straight into the database under the keys the peers restore from; no peer object
    // is made here.
    void storeEntries()
    {
        for (int i = 0; i < kUsers; ++i) {
            const QString id = QStringLiteral("u%1").arg(i);
            Local::infoDbPut(QStringLiteral("user:%1:nickname").arg(id), QStringLiteral("User %1").arg(i));
            Local::infoDbPut(QStringLiteral("user:%1:avatarSrc").arg(id), QStringLiteral("ka%1").arg(i));
        }
        for (int i = 0; i < kGroups; ++i) {
            const QString id = QStringLiteral("u%1_%2").arg(i % kUsers).arg(i);
            Local::infoDbPut(QStringLiteral("group:%1:nickname").arg(id), QString::fromUtf16(u"组") + QString::number(i));
            // Five members, seven ids apart and wrapped at kUsers: group 998 gets u998, u5, u12,
            // u19 and u26. The first is also the owner and the user its id starts with.
            QStringList members;
            for (int m = 0; m < 5; ++m)
                members.append(QStringLiteral("u%1").arg((i + m * 7) % kUsers));
            Local::infoDbPut(QStringLiteral("group:%1:members").arg(id), members);
            Local::infoDbPut(QStringLiteral("group:%1:owner").arg(id), members.first());
        }
        for (int i = 0; i < kChannels; ++i) {
            Local::infoDbPut(QStringLiteral("channel:c%1:nickname").arg(i), QStringLiteral("Channel %1").arg(i));
            Local::infoDbPut(QStringLiteral("channel:c%1:titleImgKey").arg(i), QStringLiteral("kc%1").arg(i));
        }
    }

    // What the chat-list worker publishes as it restores.
    QMutex publishedMutex_;
    // Growing the vector moves the unique pointers but not the peers, so raw pointers copied under
    // the lock stay valid after it is released.
    std::vector<std::unique_ptr<Xmpp::Peer>> published_;
};

TEST_F(PeerThreadsTest, WorkerRestoresWhileTheGuiThreadPaints)
{
    storeEntries();
    std::atomic<int> nameSignals{0};
    auto connection = QObject::connect(Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerNameChanged,
                                       [&] {
                                           EXPECT_EQ(QThread::currentThread(), qApp->thread());
                                           ++nameSignals;
                                       });
    std::atomic<bool> restored{false};
    // A failed ASSERT leaves only this lambda: that peer is dropped, the worker goes on, and the
    // size check at the end fails. A user enters the lookup before it is published, and the first
    // lock is released before the second is taken.
    const auto publish = [&](std::unique_ptr<Xmpp::Peer> peer) {
        ASSERT_TRUE(peer->loadAllProperties()) << peer->name().toStdString();
        if (Xmpp::User *user = peer->asUser()) {
            QMutexLocker lock(&lookup_.mutex);
            lookup_.users.insert(user->name(), user);
        }
        QMutexLocker lock(&publishedMutex_);
        published_.push_back(std::move(peer));
    };
    QThread *worker = QThread::create([&] {
        for (int i = 0; i < kUsers; ++i) {
            publish(std::make_unique<Xmpp::User>(QStringLiteral("u%1").arg(i)));
            const int g = i * kGroups / kUsers;
            publish(std::make_unique<Xmpp::Group>(QStringLiteral("u%1_%2").arg(g % kUsers).arg(g)));
            if (i % (kUsers / kChannels) == 0)
                publish(std::make_unique<Xmpp::Channel>(QStringLiteral("c%1").arg(i / (kUsers / kChannels))));
        }
        // Set after the last publish, so a reader that sees true can find every restored peer in
        // the vector.
        restored = true;
    });
    worker->start();

    QElapsedTimer clock;
    clock.start();
    size_t painted = 0;
    // Pixmaps and their painter belong on the GUI thread, which is why the painting is done here
    // and not in the worker.
    QPixmap screen(60, 60);
    while (clock.elapsed() < 120000) {
        // Read before the snapshot, so the last peers published are painted.
        const bool done = restored;
        std::vector<Xmpp::Peer *> fresh;
        {
            // The lock covers only the copying of pointers, so slow painting does not hold up the
            // worker.
            QMutexLocker lock(&publishedMutex_);
            for (; painted < published_.size(); ++painted)
                fresh.push_back(published_[painted].get());
        }
        QPainter painter(&screen);
        for (Xmpp::Peer *peer : fresh) {
            EXPECT_FALSE(peer->fullName().isEmpty());
            EXPECT_FALSE(peer->searchName().isEmpty());
            if (const Xmpp::PeerImagePtr picture = peer->currentAvatar())
                painter.drawPixmap(0, 0, picture->circled(60, 60));
        }
        // Delivers the name signals that the worker's restores queued for this thread.
        QCoreApplication::processEvents();
        // An empty snapshot alone may just mean the worker is behind; the flag must have been set
        // before it was taken.
        if (done && fresh.empty())
            break;
    }
    worker->wait();
    delete worker;
    // Signals queued after the loop's last pass are delivered here, while the counter they raise
    // still exists.
    QCoreApplication::processEvents();
    QObject::disconnect(connection);

    ASSERT_EQ(published_.size(), size_t(kUsers + kGroups + kChannels));
    EXPECT_EQ(painted, published_.size());
    EXPECT_EQ(nameSignals.load(), kUsers + kGroups + kChannels) << "one name signal per restore, all on the GUI thread";
    for (const auto &peer : published_) {
        if (peer->isChannel())
            EXPECT_EQ(TestPictures::what(peer->avatarImage()),
                      QStringLiteral("cloud:%1:%2").arg(peer->name(), peer->avatar()));
        // The peers were built on the worker, yet each must belong to the GUI thread by now.
        EXPECT_EQ(peer->thread(), qApp->thread());
    }
}

}  // namespace

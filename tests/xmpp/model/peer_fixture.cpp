#include "peer_fixture.h"

#include "storage/localdatabase.h"
#include "xmpp/model/user.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>

namespace {

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

QPixmap TestImage::circled(int width, int height) const
{
    EXPECT_TRUE(onGuiThread()) << "a pixmap made off the GUI thread";
    QPixmap result(width, height);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(0, 0, width, height);
    return result;
}

TestPictures::TestPictures() : m_blank(new TestImage(QStringLiteral("blank"), Qt::transparent, true))
{
    Xmpp::setPeerImageSource(this);
}

TestPictures::~TestPictures() { Xmpp::setPeerImageSource(nullptr); }

void TestPictures::onGuiThreadOnly() { EXPECT_TRUE(onGuiThread()) << "picture work off the GUI thread"; }

QColor TestPictures::colourOf(const QString &key)
{
    const uint hash = qHash(key);
    return QColor(int(hash % 200) + 40, int((hash / 200) % 200) + 40, int((hash / 40000) % 200) + 40);
}

Xmpp::PeerImagePtr TestPictures::resource(const QString &path)
{
    onGuiThreadOnly();
    QMutexLocker lock(&m_mutex);
    Xmpp::PeerImagePtr &picture = m_resources[path];
    if (!picture)
        picture.reset(new TestImage(path, colourOf(path), true));
    return picture;
}

Xmpp::PeerImagePtr TestPictures::cloud(const QString &id, const QString &key)
{
    onGuiThreadOnly();
    ++cloudMade;
    Xmpp::PeerImagePtr picture(new TestImage(QStringLiteral("cloud:%1:%2").arg(id, key), colourOf(key), cloudLoadsAtOnce));
    QMutexLocker lock(&m_mutex);
    m_unloaded.append(picture);
    return picture;
}

Xmpp::PeerImagePtr TestPictures::fromPixmap(const QPixmap &pixmap, const QByteArray &format)
{
    onGuiThreadOnly();
    EXPECT_EQ(format, "PNG");
    ++composed;
    auto *image = new TestImage(QStringLiteral("pixmap"), Qt::transparent, true);
    image->pixmap = pixmap;
    return Xmpp::PeerImagePtr(image);
}

void TestPictures::finishLoads()
{
    QMutexLocker lock(&m_mutex);
    for (const auto &weak : m_unloaded)
        if (Xmpp::PeerImagePtr picture = weak.toStrongRef())
            image(picture)->finishLoad();
    m_unloaded.clear();
}

Xmpp::User *TestPeerLookup::findUser(const QString &id)
{
    QMutexLocker lock(&mutex);
    return users.value(id);
}

void PeerTest::SetUp()
{
    ModelTest::SetUp();
    Xmpp::setPeerLookup(&lookup_);
    Xmpp::setDepartmentNames(&departments_);
    Xmpp::setAccountSettingsRecord(&settings_);
}

void PeerTest::TearDown()
{
    // Queued picture work of the test's peers runs before they go.
    QCoreApplication::processEvents();
    Xmpp::setPeerLookup(nullptr);
    Xmpp::setDepartmentNames(nullptr);
    Xmpp::setAccountSettingsRecord(nullptr);
    users_.clear();
    ModelTest::TearDown();
}

Xmpp::User *PeerTest::addUser(const QString &id, const QString &avatarKey)
{
    users_.push_back(std::make_unique<Xmpp::User>(id));
    Xmpp::User *user = users_.back().get();
    user->setAvatarSrc(avatarKey);
    QMutexLocker lock(&lookup_.mutex);
    lookup_.users.insert(id, user);
    return user;
}

QVariant PeerTest::entry(const QString &key) { return Local::infoDbGet(key, false); }

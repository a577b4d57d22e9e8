#pragma once

#include "model_fixture.h"
#include "xmpp/model/peerpictures.h"
#include "xmpp/model/peerseams.h"
#include "xmpp/model/user.h"

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QVector>

#include <atomic>
#include <memory>


// A picture of the in-memory source: a plain colour that loads when the
// test says so.
class TestImage : public Xmpp::PeerImage
{
public:
    TestImage(const QString &what, QColor colour, bool loaded) : what(what), colour(colour), m_loaded(loaded) {}
    bool loaded() const override { return m_loaded; }
    void load() override { ++loadRequests; }
    QPixmap circled(int width, int height) const override;
    void finishLoad() { m_loaded = true; }

    const QString what;  // "blank", the resource path, "cloud:<id>:<key>" or "pixmap"
    const QColor colour;
    QPixmap pixmap;  // for a picture made from a pixmap
    int loadRequests = 0;

private:
    bool m_loaded;
};

// The image cache as the peers see it, counting what it made and checking
// that every pixmap is made on the GUI thread.
class TestPictures : public Xmpp::PeerImageSource
{
public:
    TestPictures();
    ~TestPictures() override;

    Xmpp::PeerImagePtr blank() override { return m_blank; }
    Xmpp::PeerImagePtr resource(const QString &path) override;
    Xmpp::PeerImagePtr cloud(const QString &id, const QString &key) override;
    Xmpp::PeerImagePtr fromPixmap(const QPixmap &pixmap, const QByteArray &format) override;

    // Cloud pictures arrive loaded, or stay unloaded until finishLoads().
    bool cloudLoadsAtOnce = true;
    void finishLoads();

    static TestImage *image(const Xmpp::PeerImagePtr &picture) { return static_cast<TestImage *>(picture.data()); }
    static QString what(const Xmpp::PeerImagePtr &picture) { return picture ? image(picture)->what : QString(); }
    // The colour a cloud picture of the key gets.
    static QColor colourOf(const QString &key);

    std::atomic<int> cloudMade{0};
    std::atomic<int> composed{0};

private:
    void onGuiThreadOnly();

    Xmpp::PeerImagePtr m_blank;
    QMutex m_mutex;
    QHash<QString, Xmpp::PeerImagePtr> m_resources;
    QVector<QWeakPointer<Xmpp::PeerImage>> m_unloaded;
};

class TestPeerLookup : public Xmpp::PeerLookup
{
public:
    Xmpp::User *findUser(const QString &id) override;
    QMutex mutex;
    QHash<QString, Xmpp::User *> users;
};

class TestDepartmentNames : public Xmpp::DepartmentNames
{
public:
    QString department(qint64 id) override { return names.value(id); }
    QHash<qint64, QString> names;
};

class TestAccountSettings : public Xmpp::AccountSettingsRecord
{
public:
    void setShowPhone(bool show) override { showPhone = show ? 1 : 0; }
    void setScreenshotPunish(bool punish) override { screenshotPunish = punish ? 1 : 0; }
    int showPhone = -1;
    int screenshotPunish = -1;
};

// The model test with the picture source, the peer store's look-up, the
// department names and the settings record installed.
class PeerTest : public ModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A user held by the look-up, owned by the test.
    Xmpp::User *addUser(const QString &id, const QString &avatarKey = QString());
    // The database entry of a key, invalid when none.
    static QVariant entry(const QString &key);

    TestPictures pictures_;
    TestPeerLookup lookup_;
    TestDepartmentNames departments_;
    TestAccountSettings settings_;
    std::vector<std::unique_ptr<Xmpp::User>> users_;
};

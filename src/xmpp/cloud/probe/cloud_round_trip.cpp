/*
 * Checks the cloud-file path end to end: signs in, sends one file to a peer, fetches it back and
 * compares the bytes. Control moves by callbacks from start() to onSignedIn() and then to
 * upload(), in secure mode only after both key bundles are there. The run ends through finished,
 * with 0 for equal bytes and 1 from fail(); m_done keeps a later fail() from ending it again.
 */
#include "cloud_round_trip.h"

#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

constexpr int kTransferSeconds = 3600;
constexpr int kTransferRetries = 3;

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

// Megabytes are millions of bytes: 5000000 bytes in 2000 ms give "2.50 MB/s". A time of 0 ms
// counts as 1, which avoids dividing by zero.
QString rate(qint64 bytes, qint64 ms)
{
    return QStringLiteral("%1 MB/s").arg(double(bytes) / 1e6 / (qMax<qint64>(ms, 1) / 1000.0), 0, 'f', 2);
}

}  // namespace

CloudRoundTrip::CloudRoundTrip(KXmppConfiguration configuration, QString file, QString peer, bool secure,
                               int timeoutMs)
    : m_configuration(std::move(configuration)), m_file(std::move(file)), m_peer(std::move(peer)), m_secure(secure),
      m_timeoutMs(timeoutMs)
{
}

void CloudRoundTrip::fail(const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    QTextStream(stderr) << "cloud-probe: " << reason << Qt::endl;
    emit finished(1);
}

void CloudRoundTrip::start()
{
    // One limit for the whole run, sign-in and transfers included. The timer is not stopped on
    // success; it then finds m_done set and does nothing.
    QTimer::singleShot(m_timeoutMs, this, [this] { fail(QStringLiteral("no answer within %1 ms").arg(m_timeoutMs)); });
    Xmpp::XmppManager::init();
    Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    connect(session, &Xmpp::XmppManager::connectionChanged, this, [this, session] {
        if (session->connectState() == Xmpp::XmppManager::Connected)
            onSignedIn();
    });
    session->client().connectToServer(m_configuration);
}

void CloudRoundTrip::onSignedIn()
{
    // The session can report Connected again after a reconnect, which must not start a second
    // upload.
    if (m_signedIn)
        return;
    m_signedIn = true;
    Xmpp::setSignedInUser(m_configuration.user());
    say(QStringLiteral("signed in as %1").arg(m_configuration.user()));
    if (!m_secure) {
        upload();
        return;
    }
    Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    // The friend's keys are kept on its record, which no contact sync made
    // in this short run.
    if (!Xmpp::XmppPeerStorage::instance()->user(m_peer)) {
        Xmpp::User record(m_peer);
        record.persist = false;
        Xmpp::XmppPeerStorage::instance()->addUser(record, false);
    }
    session->queryMyKeyBundle(0);
    session->queryFriendKeyBundle(m_peer, 0);
    auto *wait = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    // The bundles are polled for every 100 ms. The wait fails on tick 201, about 20 seconds in,
    // unless the overall limit ends the run sooner; when both are missing, the message names the
    // account's own.
    connect(wait, &QTimer::timeout, this, [this, session, wait, waited] {
        const bool own = session->hasPeerKeyBundle(Xmpp::XmppManager::currentUsername());
        if (own && session->hasPeerKeyBundle(m_peer)) {
            wait->stop();
            say(QStringLiteral("key bundles of %1 and %2 at hand").arg(m_configuration.user(), m_peer));
            upload();
        } else if (++*waited > 200) {
            wait->stop();
            fail(own ? QStringLiteral("the server gave no key bundle of %1").arg(m_peer)
                     : QStringLiteral("the server gave no key bundle of the account"));
        }
    });
    wait->start(100);
}

void CloudRoundTrip::upload()
{
    QFile source(m_file);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("%1 cannot be read: %2").arg(m_file, source.errorString()));
        return;
    }
    // Held in memory for the comparison at the end. The request carries just the path, so the file
    // must stay unchanged until the upload has read it.
    const QByteArray original = source.readAll();
    CloudUploadRequest request;
    request.peer = m_peer;
    request.path = m_file;
    request.key = {QStringLiteral("cloud-probe"), QFileInfo(m_file).fileName()};
    request.timeoutSeconds = kTransferSeconds;
    request.retries = kTransferRetries;
    if (m_secure) {
        SecureFileState secure;
        // The names the session keeps the keys under: the account's own
        // name, the friend's address.
        if (!e2eNewMessageState(Xmpp::XmppManager::currentUsername(), Xmpp::e2eAddressOf(m_peer), &secure.state)) {
            fail(QStringLiteral("no key state for a secure file to %1").arg(m_peer));
            return;
        }
        request.secure = secure;
    }
    // Started before the transfer is handed over, so the rate also counts reading and encrypting.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    CloudFileManager::instance()->upload(request, [this, original, clock](const CloudTransferOutcome &uploaded) {
        if (uploaded.result != CloudFileSucceeded) {
            fail(QStringLiteral("upload failed: %1").arg(uploaded.description));
            return;
        }
        say(QStringLiteral("uploaded %1 bytes as %2 at %3")
                .arg(uploaded.bytes)
                .arg(uploaded.objectKey, rate(uploaded.bytes, clock->elapsed())));
        say(QStringLiteral("address %1").arg(cloudFile::CloudFileTransmitterFactory::downloadUrl(uploaded.objectKey)));
        // The directory and the file in it are deleted with the last reference, so the download
        // callback captures scratch to keep them until the comparison.
        auto scratch = std::make_shared<QTemporaryDir>();
        CloudDownloadRequest back;
        back.key = {QStringLiteral("cloud-probe"), uploaded.objectKey};
        back.targetPath = scratch->filePath(QStringLiteral("back"));
        back.timeoutSeconds = kTransferSeconds;
        back.retries = kTransferRetries;
        // The state returned by the upload, not the one made above: prepareUpload() fills in the
        // plain size on its own copy, and deciphering needs it.
        back.secure = uploaded.secure;
        // original.size() counts plain bytes, while a secure file travels as cipher text, so the
        // expected size is set for plain files only.
        if (!back.secure)
            back.expectedSize = original.size();
        clock->restart();
        CloudFileManager::instance()->download(back, [this, original, clock, scratch,
                                                      target = back.targetPath](const CloudTransferOutcome &downloaded) {
            if (downloaded.result != CloudFileSucceeded) {
                fail(QStringLiteral("download failed: %1").arg(downloaded.description));
                return;
            }
            QFile arrived(target);
            // A file that cannot be opened counts as different too.
            const bool same = arrived.open(QIODevice::ReadOnly) && arrived.readAll() == original;
            say(QStringLiteral("downloaded %1 bytes at %2").arg(downloaded.bytes).arg(rate(downloaded.bytes, clock->elapsed())));
            if (!same) {
                fail(QStringLiteral("the bytes that came back differ"));
                return;
            }
            say(QStringLiteral("same bytes"));
            m_done = true;
            emit finished(0);
        });
    });
}

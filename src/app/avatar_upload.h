#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

namespace App {

class UploaderSeam;

// What an avatar upload tells the server through the session, the uploader
// and the store's addresses it uses, and its clock; the defaults are the
// process's session manager, App::uploader and the cloud-files service.
struct AvatarServer {
    std::function<UploaderSeam*()> uploader;
    std::function<QString(const QString& objectKey)> downloadUrl;
    // Connected and authenticated.
    std::function<bool()> connected;
    // The signed-in account; empty when none.
    std::function<QString()> account;
    std::function<void(const QString& fullUrl, const QString& thumbUrl)> setUserPhoto;
    std::function<void(const QString& group, const QString& url)> editGroupPhoto;
    std::function<qint64()> nowMs;
    // Runs then, bound to the context, each time the connection comes up.
    std::function<void(QObject* context, std::function<void()> then)> watchConnection;
};
AvatarServer sessionAvatarServer();

// The user's own and the groups' new pictures: a full-size copy and a
// thumbnail written to the user's folder, both uploaded through the file
// uploader, and the new addresses told to the server once connected. An
// upload that finishes while the connection is down is told on the next
// connection of the same account. GUI thread.
class AvatarUpload : public QObject {
    Q_OBJECT

public:
    static constexpr int kThumbnailBox = 320;

    explicit AvatarUpload(AvatarServer server, QObject* parent = nullptr);

    void uploadProfilePhoto(const QImage& image, const QString& peer);
    // The upload's result: told to the server when connected and still
    // pending for the peer.
    void photoUpdated(const QString& peer, const QString& fullKey, const QString& thumbKey, quint64 unused);
    // Tells the server the results that arrived while the connection was
    // down; those of another account are dropped.
    void onConnected();

    // Peer to (full-size path, thumbnail path) from the start of an upload
    // until the server was told.
    QMap<QString, QPair<QString, QString>> pending() const { return pending_; }

private:
    struct Uploaded {
        QString fullKey;
        QString thumbKey;
        // Signed in when the result arrived.
        QString account;
    };

    QString signedInAccount() const;

    AvatarServer server_;
    QMap<QString, QPair<QString, QString>> pending_;
    // Results that arrived while disconnected, by peer.
    QMap<QString, Uploaded> uploaded_;
    bool watching_ = false;
};

}  // namespace App

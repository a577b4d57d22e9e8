#include "app/avatar_upload.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "core/path_helpers.h"
#include "core/text_checks.h"
#include "core/working_folder.h"
#include "storage/storagepaths.h"
#include "xmpp/session/xmppmanager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QUuid>

namespace App {

namespace {

constexpr int kConnectedAndAuthenticated = 2;

QString avatarFolder() {
    QString folder = Local::userBasePath();
    if (folder.isEmpty()) {
        folder = workingFolder() + QStringLiteral("cache/");
    }
    return folder;
}

}  // namespace

AvatarServer sessionAvatarServer() {
    AvatarServer server;
    server.uploader = [] { return uploader(); };
    server.downloadUrl = [](const QString& objectKey) {
        CloudFilesSeam* files = services().cloudFiles;
        return files ? files->downloadUrl(objectKey) : QString();
    };
    server.connected = [] {
        Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
        return session && session->connectState() == kConnectedAndAuthenticated;
    };
    server.account = [] { return Xmpp::XmppManager::currentUsername(); };
    server.setUserPhoto = [](const QString& fullUrl, const QString& thumbUrl) {
        if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
            session->setUserPublicPhoto(fullUrl, thumbUrl);
        }
    };
    server.editGroupPhoto = [](const QString& group, const QString& url) {
        if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
            // The answer is not awaited.
            session->editGroupPhoto(group, url, nullptr);
        }
    };
    server.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    server.watchConnection = [](QObject* context, std::function<void()> then) {
        Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
        if (!session) {
            return;
        }
        QObject::connect(session, &Xmpp::XmppManager::connectionChanged, context, [session, then] {
            if (session->connectState() == kConnectedAndAuthenticated) {
                then();
            }
        });
    };
    return server;
}

AvatarUpload::AvatarUpload(AvatarServer server, QObject* parent) : QObject(parent), server_(std::move(server)) {}

void AvatarUpload::uploadProfilePhoto(const QImage& image, const QString& peer) {
    LOG_DEBUG(QStringLiteral("uploadProfilePhoto"));
    const QPixmap full = QPixmap::fromImage(image, Qt::ColorOnly);
    const QPixmap thumbnail = full.width() > kThumbnailBox || full.height() > kThumbnailBox
        ? full.scaled(kThumbnailBox, kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : full;
    QString folder = avatarFolder();
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    const QString fullName =
        hashMd5HexOfText(QStringLiteral("%1_full_%2.jpg").arg(peer).arg(server_.nowMs()));
    // The free names are names inside the folder, not paths.
    const QString fullFile = uniqueFilePath(folder, fullName);
    const QString fullPath = folder + fullFile;
    const QString thumbPath = folder + uniqueFilePath(folder, fullFile + QStringLiteral("thumb"));
    // A picture that cannot be saved makes the upload fail, which is logged.
    full.save(fullPath, "JPG");
    thumbnail.save(thumbPath, "JPG");
    pending_.insert(peer, qMakePair(fullPath, thumbPath));
    uploaded_.remove(peer);

    const QString uploadKey = hashMd5HexOfText(QUuid::createUuid().toString());
    const QStringList keys = {uploadKey, uploadKey + QStringLiteral("avatarThumb")};
    LOG_INFO(QStringLiteral("ready to upload avatar with task id %1").arg(uploadKey));
    UploaderSeam* uploads = server_.uploader ? server_.uploader() : nullptr;
    if (!uploads) {
        LOG_WARNING(QStringLiteral("upload avatar failed with task id %1").arg(uploadKey));
        return;
    }
    QPointer<AvatarUpload> self(this);
    uploads->uploadAvatar(keys, {fullPath, thumbPath},
                          [self, peer, fullPath](bool ok, const QStringList& keys,
                                                 const QMap<QString, QString>& objectKeys, const QMap<QString, QString>&) {
                              if (!self || keys.size() < 2) {
                                  return;
                              }
                              if (!ok) {
                                  LOG_WARNING(QStringLiteral("upload avatar failed with task id %1").arg(keys.first()));
                                  return;
                              }
                              LOG_INFO(QStringLiteral("upload avatar result succ with task id %1").arg(keys.first()));
                              // Uploads end in any order: a picture the user
                              // replaced meanwhile must not be told after, or
                              // instead of, the one picked last.
                              if (self->pending_.value(peer).first != fullPath) {
                                  LOG_INFO(QStringLiteral("avatar of task id %1 was replaced by a newer one, not told")
                                               .arg(keys.first()));
                                  return;
                              }
                              self->photoUpdated(peer, objectKeys.value(keys.at(0)), objectKeys.value(keys.at(1)), 0);
                          });
}

void AvatarUpload::photoUpdated(const QString& peer, const QString& fullKey, const QString& thumbKey, quint64) {
    if (!pending_.contains(peer)) {
        return;
    }
    if (!server_.connected || !server_.connected()) {
        // Told on the next connection, unless a newer upload replaces it.
        uploaded_.insert(peer, Uploaded{fullKey, thumbKey, signedInAccount()});
        if (!watching_ && server_.watchConnection) {
            watching_ = true;
            server_.watchConnection(this, [this] { onConnected(); });
        }
        return;
    }
    const auto address = [this](const QString& key) {
        return server_.downloadUrl ? server_.downloadUrl(key) : QString();
    };
    if (isUserIdString(peer)) {
        if (server_.setUserPhoto) {
            server_.setUserPhoto(address(fullKey), address(thumbKey));
        }
    } else if (isUserIdPairString(peer)) {
        if (server_.editGroupPhoto) {
            server_.editGroupPhoto(peer, address(fullKey));
        }
    }
    pending_.remove(peer);
    uploaded_.remove(peer);
}

QString AvatarUpload::signedInAccount() const {
    return server_.account ? server_.account() : QString();
}

void AvatarUpload::onConnected() {
    const QMap<QString, Uploaded> waiting = uploaded_;
    const QString account = signedInAccount();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->account == account) {
            photoUpdated(it.key(), it->fullKey, it->thumbKey, 0);
            continue;
        }
        // The user signed out meanwhile: the picture would become the next
        // account's own, or go to a group in its name.
        LOG_INFO(QStringLiteral("an avatar uploaded by another account is not told"));
        pending_.remove(it.key());
        uploaded_.remove(it.key());
    }
}

}  // namespace App

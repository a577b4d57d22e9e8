#include "app/cloud_files.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "app/client_identity.h"
#include "app/services.h"
#include "gui/cloud_image_loader.h"
#include "core/logs.h"
#include "storage/storagehooks.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/cloudimagefileloader.h"
#include "xmpp/cloud/fileuploader.h"
#include "xmpp/session/xmppmanager.h"

#include <QPointer>

namespace App {

namespace {

class ProcessUploader : public UploaderSeam {
public:
    void clear() override { uploader_.clear(); }
    void uploadAvatar(const QStringList& keys, const QStringList& files, const AvatarDone& done) override {
        uploader_.uploadAvatar(keys, files, done);
    }
    FileUploader* mediaUploader() override { return &uploader_; }

private:
    FileUploader uploader_;
};

class ProcessCloudFiles : public CloudFilesSeam {
public:
    void init() override {
        CloudFileManager* files = CloudFileManager::instance();
        files->init();
        QObject::disconnect(forwarding_[0]);
        QObject::disconnect(forwarding_[1]);
        QObject::disconnect(forwarding_[2]);
        // The Application re-emits them for the main widget.
        forwarding_[0] = QObject::connect(files, &CloudFileManager::cloudDiskFull, files, [] {
            if (Application* application = app()) {
                emit application->seaweedCloudDiskFull();
            }
        });
        forwarding_[1] = QObject::connect(files, &CloudFileManager::uploadFileError, files, [](const QString& text) {
            if (Application* application = app()) {
                emit application->seaweedUploadFileError(text);
            }
        });
        forwarding_[2] = QObject::connect(files, &CloudFileManager::groupUploadFileError, files,
                                          [](const QString& text) {
                                              if (Application* application = app()) {
                                                  emit application->seaweedGroupUploadFileError(text);
                                              }
                                          });
    }
    void clear() override { CloudFileManager::instance()->clear(); }
    std::unique_ptr<UploaderSeam> createUploader() override { return std::make_unique<ProcessUploader>(); }
    QString downloadUrl(const QString& objectKey) override {
        return cloudFile::CloudFileTransmitterFactory::downloadUrl(objectKey);
    }

private:
    QMetaObject::Connection forwarding_[3];
};

}  // namespace

void fillCloudFileHooks() {
    static ProcessCloudFiles cloudFiles;
    services().cloudFiles = &cloudFiles;
    Local::StorageHooks& hooks = Local::hooks();
    // The log collection names its zip after the user and the platform.
    hooks.currentUsername = [] { return Xmpp::XmppManager::currentUsername(); };
    hooks.platformString = [] { return App::platformString(); };
    // The log collection's upload: its outcome goes to the main widget of
    // the moment, if there is one.
    hooks.uploadFilePath = [](const QString& user, const QString& path, int, const QString&, int timeoutSeconds,
                              int retries, const CloudFileKey& key) {
        CloudUploadRequest request;
        request.peer = user;
        request.path = path;
        request.key = key;
        request.timeoutSeconds = timeoutSeconds;
        request.retries = retries;
        CloudFileManager::instance()->upload(request, [](const CloudTransferOutcome& outcome) {
            if (App::MainWidgetSeam* widget = App::mainWidget()) {
                widget->onLogsSent(outcome.result, outcome.key.first, outcome.key.second, outcome.objectKey);
            }
        });
        return true;
    };
    hooks.localLoaded = [](CloudFileCallBack* loader, const StoredImage& image, const QByteArray& format,
                           const QPixmap& pixmap) {
        if (auto* images = dynamic_cast<CloudImageFileLoader*>(loader)) {
            images->localLoaded(image, format, pixmap);
        }
    };
    // A cloud image names its file, its size and, for a secure chat, the
    // key state its message carries.
    cloudImageLoaderFactory() = [](const QString& id, const QString& key, qint32 size, bool secure,
                                   const QString& encryptHead) -> CloudImageLoader* {
        return new CloudImageFileLoader(id, key, size, secure, encryptHead);
    };
}

}  // namespace App

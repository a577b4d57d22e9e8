#pragma once

#include "storage/cloudfilekey.h"
#include "storage/filekey.h"
#include "storage/storedimage.h"
#include "storage/task.h"

#include <QByteArray>
#include <QImage>
#include <QWeakPointer>

#include <memory>

class CloudFileCallBack;
class QDataStream;

namespace Local {

// What a cached file gave: the stored picture and, when it decoded, the
// picture and its format. The picture stays a QImage until finish, where it
// becomes a pixmap on the GUI thread.
struct CachedImageResult {
    StoredImage image;
    QByteArray format;
    QImage decoded;
};

// Loads one cached file on the storage queue: process reads and deciphers
// the file and checks that it holds the expected key; finish hands the
// answer to the localLoaded hook for the loader, which is skipped when the
// loader is gone.
class BaseCachedLoadTask : public Task {
public:
    BaseCachedLoadTask(FileKey file, const CloudFileKey& key, CloudFileCallBack* loader, bool decodeImage);
    ~BaseCachedLoadTask() override;

    void process() override;
    void finish() override;

protected:
    // Reads the record's content; false when it is malformed.
    virtual bool readData(QDataStream& stream, CloudFileKey* key, StoredImage* image) = 0;
    // The file gave nothing usable (GUI thread).
    virtual void readFailed() = 0;

    FileKey file() const { return file_; }
    const CloudFileKey& key() const { return key_; }

private:
    FileKey file_;
    CloudFileKey key_;
    bool decodeImage_;
    CloudFileCallBack* loader_;
    QWeakPointer<int> loaderLife_;
    std::unique_ptr<CachedImageResult> result_;
};

// The cloud image loader's load of a cached picture, decoded.
class CloudImageLoadTask : public BaseCachedLoadTask {
public:
    CloudImageLoadTask(FileKey file, const CloudFileKey& key, CloudFileCallBack* loader);

protected:
    bool readData(QDataStream& stream, CloudFileKey* key, StoredImage* image) override;
    // Forgets the entry and removes its file, when the entry still names
    // this task's file.
    void readFailed() override;
};

}  // namespace Local

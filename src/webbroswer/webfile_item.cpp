#include "webbroswer/webfile_item.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

#include "webbroswer/link/link_names.h"

namespace {

const char kName[] = "name";
const char kCreateTime[] = "createTime";
const char kUpdateTime[] = "updateTime";
const char kUrl[] = "url";
const char kSavedPath[] = "savedPath";
const char kFileSize[] = "fileSize";
const char kStatus[] = "status";

// A JSON number as a 64-bit integer; out of range or not a number gives 0.
qint64 wholeNumber(const QJsonValue& value) {
    const double number = value.toDouble();
    const double limit = 9007199254740992.0;  // 2^53, where doubles stop being whole
    return number > -limit && number < limit ? qint64(number) : 0;
}

}  // namespace

WebFileItem::WebFileItem(const QString& key) : key(key) {
    createTime = updateTime = QDateTime::currentMSecsSinceEpoch();
}

QByteArray WebFileItem::toStoredJson() const {
    const QJsonObject stored{
        {QLatin1String(kName), name},           {QLatin1String(kCreateTime), createTime},
        {QLatin1String(kUpdateTime), updateTime}, {QLatin1String(kUrl), url},
        {QLatin1String(kSavedPath), savedPath}, {QLatin1String(kFileSize), fileSize},
        {QLatin1String(kStatus), status},
    };
    return QJsonDocument(stored).toJson(QJsonDocument::Compact);
}

void WebFileItem::fromStoredJson(const QByteArray& bytes) {
    const QJsonObject stored = QJsonDocument::fromJson(bytes).object();
    name = stored.value(QLatin1String(kName)).toString();
    createTime = wholeNumber(stored.value(QLatin1String(kCreateTime)));
    updateTime = wholeNumber(stored.value(QLatin1String(kUpdateTime)));
    url = stored.value(QLatin1String(kUrl)).toString();
    savedPath = stored.value(QLatin1String(kSavedPath)).toString();
    fileSize = wholeNumber(stored.value(QLatin1String(kFileSize)));
    status = stored.value(QLatin1String(kStatus)).toInt();
}

bool WebFileItem::fileExists() const {
    return !savedPath.isEmpty() && QFileInfo(savedPath).isFile();
}

void WebFileItem::writeListEntry(QJsonObject& entry) const {
    using namespace BrowserLink::WebFileEntry;
    entry.insert(QLatin1String(Name), name);
    entry.insert(QLatin1String(CreateTime), createTime);
    entry.insert(QLatin1String(UpdateTime), updateTime);
    writeProgressEntry(entry);
}

void WebFileItem::writeProgressEntry(QJsonObject& entry) const {
    using namespace BrowserLink::WebFileEntry;
    entry.insert(QLatin1String(Key), key);
    entry.insert(QLatin1String(FileSize), fileSize);
    entry.insert(QLatin1String(Status), status);
    entry.insert(QLatin1String(DownloadOffset), downloadOffset);
    entry.insert(QLatin1String(FileExists), fileExists());
}

/*
 * Holds one history entry and turns it into two kinds of JSON. toStoredJson and fromStoredJson are
 * the pair for the database form and share its member names, while appendEntry writes the forms
 * for the browser program straight into a caller's buffer. The key and downloadOffset are not
 * stored, so a loaded entry has the key its constructor got and an offset of 0.
 */
#include "webbroswer/webfile_item.h"

#include <QDateTime>
#include <QFile>
#include <qplatformdefs.h>
#include <QJsonDocument>
#include <QJsonObject>

#include "webbroswer/link/link_names.h"
#include "webbroswer/webfile_json.h"

namespace {

// These names are in the stored data; changing one makes older entries read as empty or 0 there.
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
    // The range test comes before the cast, which is undefined for a double too large for qint64.
    // 12.7 becomes 12, 9007199254740991 is kept and 9007199254740992 gives 0.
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
    if (savedPath.isEmpty()) {
        return false;
    }
    // Follows symbolic links: a link to a regular file counts, a folder does not.
    QT_STATBUF info;
    return QT_STAT(QFile::encodeName(savedPath).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Members in the order the toolkit's JSON objects keep them: by name. A
// progress entry leaves out the list entry's name and times.
void WebFileItem::appendEntry(QByteArray& out, bool listed) const {
    using namespace BrowserLink::WebFileEntry;
    using namespace WebFileJson;
    out.append('{');
    if (listed) {
        appendMemberName(out, CreateTime, true);
        appendNumber(out, createTime);
    }
    // Takes the comma only in a list entry, where createTime came first; in a progress entry it
    // opens the object.
    appendMemberName(out, DownloadOffset, !listed);
    appendNumber(out, downloadOffset);
    appendMemberName(out, FileExists);
    // Asks the disk on each call, so a file deleted since shows as false.
    appendBool(out, fileExists());
    appendMemberName(out, FileSize);
    appendNumber(out, fileSize);
    appendMemberName(out, Key);
    appendString(out, key);
    if (listed) {
        appendMemberName(out, Name);
        appendString(out, name);
    }
    appendMemberName(out, Status);
    appendNumber(out, status);
    if (listed) {
        appendMemberName(out, UpdateTime);
        appendNumber(out, updateTime);
    }
    out.append('}');
}

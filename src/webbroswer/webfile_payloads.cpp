/*
 * Turns a record's name and payload bytes into one Request and builds the JSON replies.
 * decodeRequest() first maps the name to a kind, and the kind decides whether the payload is read
 * as bare text or as a JSON object, and which members are taken from it. Errors are not reported:
 * an unknown name leaves Kind::Unknown and malformed JSON leaves empty fields. The reply builders
 * share one compact serialiser, and no state is kept between calls.
 */
#include "webbroswer/webfile_payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "webbroswer/link/link_names.h"

namespace WebFilePayloads {
namespace {

using Kind = Request::Kind;

Kind kindOf(const QByteArray& name) {
    using namespace BrowserLink::WebFile;
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {GetFileList, Kind::GetFileList},       {GetDownloadOffset, Kind::GetDownloadOffset},
        {OpenFileFolder, Kind::OpenFileFolder}, {StartDownload, Kind::StartDownload},
        {RestartDownload, Kind::RestartDownload}, {RemoveHistory, Kind::RemoveHistory},
        {RemoveAllHistory, Kind::RemoveAllHistory},
    };
    // The match is exact and case-sensitive; a new request needs a row here as well as its own
    // case in decodeRequest().
    for (const auto& entry : kinds) {
        if (name == entry.name) {
            return entry.kind;
        }
    }
    return Kind::Unknown;
}

QString bareText(const QByteArray& payload) {
    // The length stops at the first NUL or at the payload's end, so bytes without a terminator are
    // never read past. The five bytes "ab\0cd" give "ab".
    return QString::fromUtf8(payload.constData(), int(qstrnlen(payload.constData(), uint(payload.size()))));
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

Request decodeRequest(const QByteArray& name, const QByteArray& payload) {
    using namespace BrowserLink::WebFileMember;
    Request request;
    request.kind = kindOf(name);
    switch (request.kind) {
    case Kind::Unknown:
        return request;
    case Kind::GetFileList:
        request.key = bareText(payload);
        return request;
    case Kind::OpenFileFolder:
        request.fileKey = bareText(payload);
        return request;
    default:
        break;
    }
    // Text that does not parse, or whose top level is no object, gives an empty object here, so
    // the lookups below yield empty texts instead of failing.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    request.key = object.value(QLatin1String(Key)).toString();
    switch (request.kind) {
    case Kind::GetDownloadOffset:
        for (const QJsonValue& element : object.value(QLatin1String(FileList)).toArray()) {
            // An element that is no string is kept as an empty text, so positions in the list
            // still match the request's.
            request.fileList.append(element.toString());
        }
        break;
    case Kind::StartDownload:
        request.url = object.value(QLatin1String(Url)).toString();
        request.name = object.value(QLatin1String(Name)).toString();
        break;
    case Kind::RestartDownload:
    case Kind::RemoveHistory:
        request.fileKey = object.value(QLatin1String(FileKey)).toString();
        break;
    // RemoveAllHistory ends here, since the request id is its only member.
    default:
        break;
    }
    return request;
}

QByteArray entriesReply(const QString& key, const QByteArray& entries) {
    // The entries are parsed again so that they nest as a JSON array; inserted as text they would
    // arrive as one quoted string.
    return compact(QJsonObject{{QLatin1String(BrowserLink::WebFileMember::Key), key},
                               {QLatin1String(BrowserLink::WebFileMember::Data),
                                QJsonDocument::fromJson(entries).array()}});
}

QByteArray infoReply(const QString& key, const QString& info) {
    return compact(QJsonObject{{QLatin1String(BrowserLink::WebFileMember::Key), key},
                               {QLatin1String(BrowserLink::WebFileMember::Info), info}});
}

QByteArray fileKeyReply(const QString& key, const QString& fileKey) {
    return compact(QJsonObject{{QLatin1String(BrowserLink::WebFileMember::Key), key},
                               {QLatin1String(BrowserLink::WebFileMember::FileKey), fileKey}});
}

QByteArray keyReply(const QString& key) {
    return compact(QJsonObject{{QLatin1String(BrowserLink::WebFileMember::Key), key}});
}

}  // namespace WebFilePayloads

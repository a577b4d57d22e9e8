#include "xmpp/model/attachment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <tuple>

namespace Xmpp {

namespace {

QString text(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

// Senders write some numbers as strings.
int number(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isString())
        return value.toString().toInt();
    return value.toInt();
}

auto fields(const Attachment &a)
{
    return std::tie(a.srcUri, a.thumbUri, a.originUri, a.key, a.thumbKey, a.originKey, a.width,
                    a.height, a.audioLength, a.size, a.thumbSize, a.originSize, a.antiShot,
                    a.originTextLen, a.noshotEffect, a.mimeType, a.aTitle, a.aImgUrl, a.aDesc,
                    a.aUrl, a.rMsgContent, a.rMsgType, a.rMsgSrc, a.rMsgUid, a.rMsgEncryptHead,
                    a.encryptHead);
}

}  // namespace

QString Attachment::toJson(bool withHeads) const
{
    QJsonObject object{
        {QStringLiteral("srcUri"), srcUri},
        {QStringLiteral("thumbUri"), thumbUri},
        {QStringLiteral("originUri"), originUri},
        {QStringLiteral("key"), key},
        {QStringLiteral("thumbKey"), thumbKey},
        {QStringLiteral("originKey"), originKey},
        {QStringLiteral("hash"), key},
        {QStringLiteral("thumbHash"), thumbKey},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("audioLength"), audioLength},
        {QStringLiteral("size"), size},
        {QStringLiteral("thumbSize"), thumbSize},
        {QStringLiteral("originSize"), originSize},
        {QStringLiteral("antiShot"), antiShot},
        {QStringLiteral("originTextLen"), originTextLen},
        {QStringLiteral("noshotEffect"), noshotEffect},
        {QStringLiteral("mimeType"), mimeType},
        {QStringLiteral("aTitle"), aTitle},
        {QStringLiteral("aUrl"), aUrl},
        {QStringLiteral("aDesc"), aDesc},
        {QStringLiteral("aImgUrl"), aImgUrl},
        {QStringLiteral("rMsgContent"), rMsgContent},
        {QStringLiteral("rMsgType"), rMsgType},
        {QStringLiteral("rMsgSrc"), rMsgSrc},
        {QStringLiteral("rMsgUid"), rMsgUid},
    };
    if (withHeads) {
        object.insert(QStringLiteral("rMsgEncryptHead"), rMsgEncryptHead);
        object.insert(QStringLiteral("encryptHead"), encryptHead);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool Attachment::fromJson(const QString &json, bool withHeads)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString keptHead = encryptHead;
    *this = Attachment();
    srcUri = text(o, "srcUri");
    thumbUri = text(o, "thumbUri");
    originUri = text(o, "originUri");
    key = text(o, "key");
    thumbKey = text(o, "thumbKey");
    originKey = text(o, "originKey");
    width = number(o, "width");
    height = number(o, "height");
    audioLength = number(o, "audioLength");
    size = number(o, "size");
    thumbSize = number(o, "thumbSize");
    originSize = number(o, "originSize");
    const QJsonValue shot = o.value(QLatin1String("antiShot"));
    antiShot = shot.toBool() || shot.toString() == QLatin1String("true");
    originTextLen = number(o, "originTextLen");
    noshotEffect = text(o, "noshotEffect");
    mimeType = text(o, "mimeType");
    aTitle = text(o, "aTitle");
    aImgUrl = text(o, "aImgUrl");
    aDesc = text(o, "aDesc");
    aUrl = text(o, "aUrl");
    rMsgContent = text(o, "rMsgContent");
    rMsgType = o.value(QLatin1String("rMsgType")).toInt();
    rMsgSrc = text(o, "rMsgSrc");
    rMsgUid = text(o, "rMsgUid");
    rMsgEncryptHead = text(o, "rMsgEncryptHead");
    encryptHead = withHeads ? text(o, "encryptHead") : keptHead;
    return true;
}

bool Attachment::operator==(const Attachment &other) const { return fields(*this) == fields(other); }

}  // namespace Xmpp

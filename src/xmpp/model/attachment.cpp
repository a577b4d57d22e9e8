/*
 * Converts the content record to and from its JSON text. toJson answers a blank record from a
 * cached text and hands any other to jsonOf, while fromJson resets the record before filling it.
 * Equality, built on fields, decides what counts as blank. A new member therefore belongs in
 * fields, jsonOf and fromJson alike: left out of fields, a record with nothing else set would be
 * written as a blank one.
 */
#include "xmpp/model/attachment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <tuple>

namespace Xmpp {

namespace {

// A member that is missing or not a string reads as an empty text; numbers are not converted.
QString text(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

// Senders write some numbers as strings.
int number(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // QJsonValue::toInt gives 0 for a string, so "640" is converted through QString to 640. Text
    // that is no integer still gives 0.
    if (value.isString())
        return value.toString().toInt();
    return value.toInt();
}

// The tuple holds references, not copies, so it must not outlive the attachment it was made from.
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
    // Most messages carry no content record, and every one of them is
    // stored with the same text: building it anew was a large part of
    // taking in a plain message.
    static const Attachment none;
    if (*this == none) {
        // Built once, on the first blank record, and indexed by withHeads. It calls jsonOf because
        // toJson would find the record blank again and re-enter this initialisation.
        static const QString noneForms[2] = {jsonOf(none, false), jsonOf(none, true)};
        return noneForms[withHeads ? 1 : 0];
    }
    return jsonOf(*this, withHeads);
}

QString Attachment::jsonOf(const Attachment &a, bool withHeads)
{
    QJsonObject object{
        {QStringLiteral("srcUri"), a.srcUri},
        {QStringLiteral("thumbUri"), a.thumbUri},
        {QStringLiteral("originUri"), a.originUri},
        {QStringLiteral("key"), a.key},
        {QStringLiteral("thumbKey"), a.thumbKey},
        {QStringLiteral("originKey"), a.originKey},
        {QStringLiteral("hash"), a.key},
        {QStringLiteral("thumbHash"), a.thumbKey},
        {QStringLiteral("width"), a.width},
        {QStringLiteral("height"), a.height},
        {QStringLiteral("audioLength"), a.audioLength},
        {QStringLiteral("size"), a.size},
        {QStringLiteral("thumbSize"), a.thumbSize},
        {QStringLiteral("originSize"), a.originSize},
        {QStringLiteral("antiShot"), a.antiShot},
        {QStringLiteral("originTextLen"), a.originTextLen},
        {QStringLiteral("noshotEffect"), a.noshotEffect},
        {QStringLiteral("mimeType"), a.mimeType},
        {QStringLiteral("aTitle"), a.aTitle},
        {QStringLiteral("aUrl"), a.aUrl},
        {QStringLiteral("aDesc"), a.aDesc},
        {QStringLiteral("aImgUrl"), a.aImgUrl},
        {QStringLiteral("rMsgContent"), a.rMsgContent},
        {QStringLiteral("rMsgType"), a.rMsgType},
        {QStringLiteral("rMsgSrc"), a.rMsgSrc},
        {QStringLiteral("rMsgUid"), a.rMsgUid},
    };
    if (withHeads) {
        object.insert(QStringLiteral("rMsgEncryptHead"), a.rMsgEncryptHead);
        object.insert(QStringLiteral("encryptHead"), a.encryptHead);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool Attachment::fromJson(const QString &json, bool withHeads)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    // Saved before the reset below wipes it. With "h1" held and withHeads false, "h1" survives
    // whatever the text contains; rMsgEncryptHead has no such protection and is replaced in both
    // modes.
    const QString keptHead = encryptHead;
    *this = Attachment();
    srcUri = text(o, "srcUri");
    thumbUri = text(o, "thumbUri");
    originUri = text(o, "originUri");
    // The "hash" and "thumbHash" copies are not read back, so a text carrying just those leaves
    // the keys empty.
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
    // Accepts the JSON value true and the string "true"; anything else, such as 1 or "1", reads as
    // false.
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

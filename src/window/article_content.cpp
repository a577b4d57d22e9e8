/*
 * Parses the articles text, reduces each element to a fixed set of members and serialises it alone
 * in a one-element array, so one input array becomes one message content per article, in the same
 * order.
 */
#include "window/article_content.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Copied unchanged when the source has them.
const char* const kCopiedKeys[] = {"article_id",   "channel_inner_id", "title",        "digest",
                                   "title_img_key", "update_time",     "channel_name"};
const char* const kForwardingKey = "allow_forwarding";

QJsonObject articleOf(const QJsonObject& source) {
    QJsonObject article;
    for (const char* key : kCopiedKeys) {
        const QString name = QLatin1String(key);
        // A missing key stays missing rather than becoming null.
        if (source.contains(name)) {
            article.insert(name, source.value(name));
        }
    }
    const QString forwarding = QLatin1String(kForwardingKey);
    if (source.contains(forwarding)) {
        const QJsonValue value = source.value(forwarding);
        // Only a JSON true permits forwarding: 1 or "true" is stored as false, while an absent
        // member stays absent.
        article.insert(forwarding, value.isBool() && value.toBool());
    }
    return article;
}

}  // namespace

QStringList articleMessageContents(const QByteArray& articlesText) {
    QStringList contents;
    for (const QJsonValue& element : QJsonDocument::fromJson(articlesText).array()) {
        const QJsonArray one{articleOf(element.toObject())};
        contents << QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact));
    }
    return contents;
}

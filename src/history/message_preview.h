#pragma once

#include <QString>

// The one-line text of a stored message by id, as the chat view and the
// main widget show it (replies, notifications); empty when the message,
// its chat or its sender is not held.
QString messagePreviewText(const QString& messageId);
// The message is a picture, a video or a file.
bool messageHasMedia(const QString& messageId);

// The texts of JSON contents, whatever the content holds: "[Channel]" and
// the first article's title (alone for content that is no array of
// articles), "[Share]" and the shared page's title.
QString channelArticlePreview(const QString& content);
QString sharePreview(const QString& content);
// A quoted message's text by its kind: a fixed text for media kinds, the
// share's title for a share, the content itself for any other kind.
QString quoteText(int type, const QString& content);

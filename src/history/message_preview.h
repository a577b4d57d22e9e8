#pragma once

#include <QString>

// The one-line text of a stored message by id, as the chat view and the
// main widget show it (replies, notifications); empty when the message,
// its chat or its sender is not held.
QString messagePreviewText(const QString& messageId);
// The message is a picture, a video or a file.
bool messageHasMedia(const QString& messageId);

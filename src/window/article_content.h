#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The content of channel-article messages built from an articles text (a
// JSON array of article objects, as the browser and a forwarded article
// hand it over): one compact one-element array per element, keeping only
// the article's own keys. Anything but an array gives no content; an
// element that is no object gives an array with one empty object.
QStringList articleMessageContents(const QByteArray& articlesText);

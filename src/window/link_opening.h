#pragma once

#include <QString>
#include <QUrl>

// How the signed-in window opens the links of messages, shares and
// articles: web and mail addresses with the system's handler, anything else
// after the confirmation box (the checks are the link actions' own, which
// these fill). GUI thread.
namespace LinkOpening {

// Whether the last segment of the address's path ends with one of the file
// extensions of the committed list, compared whole and in any case: such a
// link is a download for the system's handler, not a page.
bool hasKnownFileExtension(const QString& link);

// The application server's page of an article for a browser outside the
// program; invalid when the article id is no plain id.
QUrl articleOutsideUrl(const QString& host, quint16 port, const QString& articleId, const QString& userName);

// Fills the link actions with the window's boxes and the system's handler.
void installLinkActions();

}  // namespace LinkOpening

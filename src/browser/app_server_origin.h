#pragma once

#include <QString>
#include <QUrl>

// Whether an address belongs to the application server's origin, given as
// "https://host[:port]": https only, the host compared without regard to
// case, the port (443 when absent) equal. An empty or non-https origin
// matches nothing, so without it no request gets the token and the script
// bridge answers nobody.
bool isAppServerOrigin(const QUrl& url, const QString& origin);

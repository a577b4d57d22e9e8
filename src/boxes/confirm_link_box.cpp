#include "boxes/confirm_link_box.h"

#include "core/logs.h"
#include "lang/langtext.h"

#include <QDesktopServices>

ConfirmLinkBox::ConfirmLinkBox(const QString &url)
    : ConfirmBox(langText(lng_open_this_link) + QStringLiteral("\n\n") + url, langText(lng_open_link)), url_(url) {
    connect(this, &ConfirmBox::confirmed, this, &ConfirmLinkBox::onOpenLink);
}

void ConfirmLinkBox::onOpenLink() {
    const QUrl address(url_);
    if (!address.isValid() || !QDesktopServices::openUrl(address)) {
        LOG_WARNING(QStringLiteral("a confirmed link could not be opened"));
    }
}

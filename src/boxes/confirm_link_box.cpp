#include "boxes/confirm_link_box.h"

#include "core/logs.h"
#include "lang/langtext.h"

#include <QDesktopServices>

namespace {

// The address as the browser gets it: a host in its ASCII form, so letters
// that only look like others show as what they are, and every character
// outside ASCII (a direction override, a zero-width space) escaped, so
// nothing in the text turns or hides the part after it. An address that
// does not parse opens nothing and shows as it came.
QString shownAddress(const QString &url) {
    const QUrl address(url);
    return address.isValid() ? address.toString(QUrl::EncodeUnicode) : url;
}

}  // namespace

ConfirmLinkBox::ConfirmLinkBox(const QString &url, Action open)
    : ConfirmBox(langText(lng_open_this_link) + QStringLiteral("\n\n") + shownAddress(url), langText(lng_open_link),
                 baseBoxButton, QString(), baseBoxCancelButton, open),
      url_(url) {
    if (!open) {
        connect(this, &ConfirmBox::confirmed, this, &ConfirmLinkBox::onOpenLink);
    }
}

void ConfirmLinkBox::onOpenLink() {
    const QUrl address(url_);
    if (!address.isValid() || !QDesktopServices::openUrl(address)) {
        LOG_WARNING(QStringLiteral("a confirmed link could not be opened"));
    }
}

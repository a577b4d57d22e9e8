// Links of the program's own "qv://" scheme opened by the main widget.

#include "window/main_widget.h"

#include "app/main_widget_parts.h"
#include "core/logs.h"
#include "window/internal_link.h"

void MainWidget::openInternalUrl(const QString& link) {
    const InternalLink read = readInternalLink(link);
    switch (read.kind) {
        case InternalLink::Kind::Resolve:
            openPeerLink(read.peer, read.profile);
            break;
        case InternalLink::Kind::Join:
            // Invitations are read and go no further.
            LOG_INFO(QStringLiteral("an invitation link was opened"));
            break;
        case InternalLink::Kind::Share:
            showShareChooser(read.url, read.text);
            break;
        case InternalLink::Kind::None:
            break;
    }
}

void MainWidget::showShareChooser(const QString& url, const QString& text) {
    const auto& create = App::mainWidgetParts().createShareChooser;
    if (App::ForwardChooserPart* chooser = create ? create(this, url, text) : nullptr) {
        showForwardLayer(chooser);
    } else {
        LOG_WARNING(QStringLiteral("a link to share was opened, but nothing chooses where it goes"));
    }
}

void MainWidget::openPendingInternalLink() {
    QString& pending = pendingInternalLink();
    if (!pending.isEmpty()) {
        const QString link = pending;
        pending.clear();
        openInternalUrl(link);
    }
}

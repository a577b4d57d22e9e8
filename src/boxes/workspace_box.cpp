/*
 * Requests the workspace's application list, sorts it and paints it as two columns the user can
 * click. The constructor sends the request and keeps its id; onReceived and onFailed act only on
 * an answer with that id. A readable answer replaces kinds_ and selects the first kind, and each
 * change of state ends in a repaint. Painting and clicks share kindRect and applicationRect, so a
 * row is hit exactly where it is drawn.
 */
#include "boxes/workspace_box.h"

#include "core/logs.h"
#include "gui/text/link_actions.h"
#include "lang/langtext.h"
#include "protobuf/velkchat.pb.h"
#include "style/style_constants.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/session/xmppmanager.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

QString text(const std::string &value) {
    return QString::fromStdString(value);
}

}  // namespace

WorkspaceBox::WorkspaceBox(const QString &title) : QWidget(nullptr), title_(title) {
    setWindowTitle(title);
    resize(int(boxWorkspaceMinWidth), int(boxArticleWindowMinHeight) * 2);
    setMinimumSize(int(boxWorkspaceMinWidth), int(boxArticleWindowMinHeight));
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (!manager) {
        // With no manager no request can be made, so the window opens already showing the failure
        // text.
        failed_ = true;
        return;
    }
    connect(manager, &Xmpp::XmppManager::requestWorkspaceReceived, this, &WorkspaceBox::onReceived);
    connect(manager, &Xmpp::XmppManager::requestWorkspaceFailed, this, &WorkspaceBox::onFailed);
    requestId_ = manager->requestWorkspace();
    // An empty id means nothing was sent and no answer will come, so this counts as a failure at
    // once.
    failed_ = requestId_.isEmpty();
}

void WorkspaceBox::onReceived(const QString &id, const QByteArray &answer) {
    if (id != requestId_) {
        return;
    }
    const auto read = Xmpp::readMessage<ExternalApplicationsResponse>(answer);
    // An answer that cannot be read whole is treated like a failed request, and kinds_ stays as it
    // was.
    if (!read.isWhole()) {
        LOG_WARNING(QStringLiteral("workspace: the application list could not be read"));
        onFailed(id);
        return;
    }
    // Sorting pointers leaves the messages in place; they point into read.message, which lives
    // until the end of this function. The stable sort keeps the server's order among equals:
    // priorities 2, 1, 2 come out as second, first, third.
    std::vector<const ExternalAppTypeWithApps *> types;
    for (const ExternalAppTypeWithApps &type : read.message.externalapptypewithapps()) {
        types.push_back(&type);
    }
    // Lower priorities first, as the server numbers them.
    std::stable_sort(types.begin(), types.end(), [](auto *a, auto *b) { return a->priority() < b->priority(); });
    kinds_.clear();
    for (const ExternalAppTypeWithApps *type : types) {
        Kind kind{text(type->name()), {}};
        std::vector<const ExternalApplication *> apps;
        for (const ExternalApplication &app : type->externalapplications()) {
            apps.push_back(&app);
        }
        std::stable_sort(apps.begin(), apps.end(), [](auto *a, auto *b) { return a->priority() < b->priority(); });
        for (const ExternalApplication *app : apps) {
            // An address that does not parse still gets its row; the click handler skips it
            // because the QUrl is invalid.
            kind.applications.push_back({text(app->name()), text(app->description()), QUrl(text(app->appurl()))});
        }
        kinds_.push_back(kind);
    }
    loaded_ = true;
    // The old choice could lie past the end of the new list, so selection restarts at the first
    // kind.
    chosen_ = 0;
    update();
}

void WorkspaceBox::onFailed(const QString &id) {
    if (id != requestId_) {
        return;
    }
    failed_ = true;
    update();
}

void WorkspaceBox::chooseKind(int index) {
    // An index outside the list is ignored, which keeps chosen_ usable for kinds_[chosen_].
    if (index >= 0 && index < kinds_.size() && index != chosen_) {
        chosen_ = index;
        update();
    }
}

QRect WorkspaceBox::kindRect(int index) const {
    const int height = int(boxWorkspaceCategoryHeight);
    // Rows start below the title: with a title of 50 and rows of 40, row 2 begins at 130.
    return QRect(0, int(baseBoxTitleHeight) + index * height, int(boxWorkspaceCategoryWidth), height);
}

QRect WorkspaceBox::applicationRect(int index) const {
    const int left = int(boxWorkspaceCategoryWidth) + int(boxWorkspaceAppPadding);
    const int height = int(boxWorkspaceAppHeight);
    // One padding is kept on either side: a width of 800, a category column of 200 and a padding
    // of 20 give left 220 and width 560.
    return QRect(left, int(baseBoxTitleHeight) + index * height, width() - left - int(boxWorkspaceAppPadding),
                 height);
}

void WorkspaceBox::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    for (int i = 0; i < kinds_.size(); ++i) {
        if (kindRect(i).contains(e->pos())) {
            chooseKind(i);
            return;
        }
    }
    // Until an answer fills kinds_, chosen_ is 0 and so is the size, and the click ends here
    // before kinds_[chosen_] is read.
    if (chosen_ >= kinds_.size()) {
        return;
    }
    const QVector<Application> &apps = kinds_[chosen_].applications;
    for (int i = 0; i < apps.size(); ++i) {
        if (applicationRect(i).contains(e->pos()) && apps[i].address.isValid()) {
            // The user sees the application's name, not its address: the
            // web goes to the system's browser, any other scheme (a file, a
            // share, a registered handler) waits for the question a link of
            // a message gets.
            const QString scheme = apps[i].address.scheme().toLower();
            if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
                QDesktopServices::openUrl(apps[i].address);
            } else {
                confirmLinkAddress(apps[i].address.toString());
            }
            return;
        }
    }
}

void WorkspaceBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), boxWindowBg.brush());
    p.fillRect(0, 0, width(), int(baseBoxTitleHeight), baseBoxTitleBgColor.brush());
    p.setFont(boxWorkspaceTitleFont->font);
    p.setPen(boxWorkspaceTitleFg->pen);
    p.drawText(QRect(int(boxWorkspaceTitleLeft), 0, width(), int(baseBoxTitleHeight)), Qt::AlignVCenter, title_);
    const int listTop = int(baseBoxTitleHeight);
    p.fillRect(0, listTop, int(boxWorkspaceCategoryWidth), height() - listTop, boxWorkspaceCategoryBg.brush());
    // No kinds without a failure means the answer is still awaited or was an empty list; then only
    // the title and the bare columns show. Returning here also keeps kinds_[chosen_] below from
    // indexing an empty vector.
    if (kinds_.isEmpty()) {
        if (failed_) {
            p.setFont(boxWorkspaceEmptyFont->font);
            p.setPen(boxWorkspaceEmptyFg->pen);
            p.drawText(rect().adjusted(int(boxWorkspaceCategoryWidth), listTop, 0, 0),
                       Qt::AlignCenter | Qt::TextWordWrap, langText(lng_velk_error_server_tiemout));
        }
        return;
    }
    // Server texts, drawn as they stand.
    p.setFont(boxWorkspaceCategoryFont->font);
    for (int i = 0; i < kinds_.size(); ++i) {
        const QRect row = kindRect(i);
        if (i == chosen_) {
            p.fillRect(row, boxWorkspaceCategoryBgChosen.brush());
        }
        p.setPen(boxWorkspaceCategoryFg->pen);
        p.drawText(row.adjusted(int(boxWorkspaceCategoryIconLeft), 0, 0, 0), Qt::AlignVCenter,
                   p.fontMetrics().elidedText(kinds_[i].name, Qt::ElideRight,
                                              row.width() - int(boxWorkspaceCategoryIconLeft)));
    }
    const QVector<Application> &apps = kinds_[chosen_].applications;
    for (int i = 0; i < apps.size(); ++i) {
        const QRect row = applicationRect(i);
        p.setFont(boxArticleTitleFont->font);
        p.setPen(boxArticleTitleFg->pen);
        p.drawText(row.adjusted(0, int(boxWorkspaceAppTextSkip), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(apps[i].name, Qt::ElideRight, row.width()));
        p.setFont(boxArticleDigestFont->font);
        p.setPen(boxArticleDigestFg->pen);
        // The second line starts three skips down, the name one: with a skip of 8, at 24 and 8. An
        // application without a description shows its address instead.
        p.drawText(row.adjusted(0, int(boxWorkspaceAppTextSkip) * 3, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(apps[i].description.isEmpty() ? apps[i].address.toString()
                                                                            : apps[i].description,
                                              Qt::ElideRight, row.width()));
    }
}

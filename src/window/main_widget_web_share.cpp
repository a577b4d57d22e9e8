// The lookup of the application behind a web page another program handed
// over to share: each lookup completes the share record of its own message,
// so that lookups running at once never mix their applications.
#include "window/main_widget.h"

#include "core/logs.h"
#include "core/start_options.h"
#include "window/share_app_lookup.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

#include <QNetworkReply>
#include <QPointer>

void MainWidget::searchShareParth(const QString& appid, const QString& uuid) {
    // The record as it stands now is the one this message shares, whatever
    // another program hands over while the answer is on its way.
    shareRecords_.insert(uuid, startOptions().shareData);
    XmppServerInfo::ensureCreated();
    const XmppServerInfo* info = XmppServerInfo::instance();
    const QString host = info->host();
    QPointer<MainWidget> self(this);
    VelkNetWork::httpsPost(ShareAppLookup::requestUrl(host, info->appServerPort),
                           VelkNetWork::formQuery({{QStringLiteral("app_id"), appid}}),
                           [self, uuid](QNetworkReply* reply) {
                               if (self) {
                                   self->onAppInfoReply(reply, uuid);
                               }
                           },
                           ShareAppLookup::transportFlag(host));
}

void MainWidget::onAppInfoReply(QNetworkReply* reply, const QString& uuid) {
    const QString pending = shareRecords_.value(uuid, startOptions().shareData);
    const bool answered = reply && reply->error() == QNetworkReply::NoError;
    const ShareAppLookup::Result result =
        ShareAppLookup::readReply(answered, answered ? reply->readAll() : QByteArray(), pending);
    if (result.outcome != ShareAppLookup::Outcome::Completed) {
        LOG_INFO(ShareAppLookup::failureLine(result, pending));
        shareRecords_.remove(uuid);
        emit parseShareFailed(uuid);
        return;
    }
    shareRecords_.insert(uuid, result.record);
    // The program's record takes the answer only while it is still the share
    // this lookup was for.
    if (startOptions().shareData == pending) {
        startOptions().shareData = result.record;
    }
    emit parseShareSuccess(uuid);
}

QString MainWidget::shareRecord(const QString& uuid) const {
    return shareRecords_.value(uuid);
}

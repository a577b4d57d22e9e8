// The main widget's answer to the server's order to collect the debug logs:
// the zip is packed on a queue of its own, uploaded, deleted once up, and
// its address reported.

#include "window/main_widget.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "storage/logscollectiontask.h"
#include "storage/taskqueue.h"
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/session/xmppmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The queue's worker ends after this long without work.
const int kLogsQueueStopMs = 3000000;

}  // namespace

void MainWidget::onLogsCollection(const QString& collectId, const QString& startTime, const QString& endTime) {
    // The id goes back to the server and into the upload's key: only a
    // plain token of the expected form is taken.
    if (!LogsCollectionTask::isCollectId(collectId)) {
        LOG_WARNING(QStringLiteral("logs collection refused: the collect id is not of the expected form"));
        return;
    }
    if (!logsQueue_) {
        logsQueue_ = new TaskQueue(this, kLogsQueueStopMs);
    }
    LOG_INFO(QStringLiteral("logs collection %1 starts").arg(collectId));
    logsQueue_->addTask(new LogsCollectionTask(collectId, startTime, endTime));
}

void MainWidget::onLogsSent(int result, const QString& collectId, const QString& zipName, const QString& fileId) {
    if (result != 0) {
        LOG_WARNING(QStringLiteral("logs collection %1: the upload failed (%2), the zip stays").arg(collectId).arg(result));
        return;
    }
    // Without an address there is nothing to tell: the zip stays too.
    const QString address = cloudFile::CloudFileTransmitterFactory::downloadUrl(fileId);
    if (address.isEmpty() || !LogsCollectionTask::isCollectId(collectId)) {
        LOG_WARNING(QStringLiteral("logs collection %1: no address for the uploaded zip").arg(collectId));
        return;
    }
    // Only a zip of DebugLogs itself is deleted, whatever the name says.
    const QString folder = QFileInfo(LogsCollectionTask::logsFolder()).canonicalFilePath();
    const QFileInfo zip(LogsCollectionTask::logsFolder() + zipName);
    if (App::isPlainFileName(zipName) && !folder.isEmpty() && zip.isFile() && !zip.isSymLink() &&
        zip.canonicalPath() == folder) {
        QFile::remove(zip.canonicalFilePath());
    } else {
        LOG_WARNING(QStringLiteral("logs collection %1: the uploaded zip is not one of DebugLogs, left alone")
                        .arg(collectId));
    }
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        manager->uploadCollectedLogs(collectId, address);
    }
}

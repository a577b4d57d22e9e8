/*
 * Runs the start-up side of crash handling for the copy that holds the data folder. The
 * constructor checks the counter and keeps the result, which checkCrashReport later uses to decide
 * whether a delayed reset is needed. From then on a repeating timer feeds the current account and
 * server to the crash handler's prepared record.
 */
#include "crashReport/crash_report_service.h"

#include <QFile>
#include <QTimer>

#include "core/logs.h"
#include "core/single_timer.h"
#include "crashReport/crash_handler.h"
#include "platform/delete_path.h"
#include "xmpp/model/xmppserverinfo.h"

namespace CrashReport {

CrashReportService::CrashReportService(const QString& workingFolder, bool holdsDataFolder, int counterResetMs)
    : workingFolder_(workingFolder), holdsDataFolder_(holdsDataFolder), counterResetMs_(counterResetMs) {
    // Without the data folder the state stays NoRecentCrash and the counter file is not read.
    if (!holdsDataFolder_) {
        return;
    }
    counterState_ = crashCounterCheck(workingFolder_);
    if (counterState_ == CounterState::DataWiped) {
        LOG_TAGGED("crash", LogLevel::Warning, QStringLiteral("the data folder was cleared after repeated crashes"));
    }
}

// Defined here, where the timer types are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
CrashReportService::~CrashReportService() = default;

void CrashReportService::checkCrashReport() {
    if (!holdsDataFolder_) {
        return;
    }
    LOG_TAGGED("crash", LogLevel::Info, QStringLiteral("check report dump file"));
    psDeletePath(workingFolder_ + QStringLiteral("kdata/dumps"));
    LOG_TAGGED("crash", LogLevel::Info, QStringLiteral("not report dump file"));

    // After a wipe or with no recent crash there is nothing to reset. The null check keeps a
    // second call from restarting the delay.
    if (counterState_ == CounterState::ResetLater && !counterReset_) {
        counterReset_ = std::make_unique<SingleTimer>();
        counterReset_->setSingleShot(true);
        const QString counter = crashCounterPath(workingFolder_);
        // The path is captured by value, so the callback does not depend on this object's members.
        QObject::connect(counterReset_.get(), &QTimer::timeout, [counter] { QFile::remove(counter); });
        counterReset_->start(counterResetMs_);
    }
    if (!recordRefresh_) {
        recordRefresh_ = std::make_unique<QTimer>();
        QObject::connect(recordRefresh_.get(), &QTimer::timeout, [this] { refreshRecord(); });
        // The first refresh comes one interval after this call; until then the record keeps what
        // was prepared before.
        recordRefresh_->start(kRecordRefreshMs);
    }
}

// The stores tell nobody when the account or the server change, and the
// offset of local time moves with daylight saving: the record is prepared
// again every few seconds.
void CrashReportService::refreshRecord() {
    App::SavedAccountsSeam* accounts = App::services().savedAccounts;
    // Without an accounts store the empty string selects the default account. The call does
    // nothing until the handler is installed.
    setCrashRecordFields(accounts ? accounts->lastAccount() : QString(), XmppServerInfo::instance()->serverAddress());
}

}  // namespace CrashReport

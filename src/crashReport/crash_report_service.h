#pragma once

#include <QString>

#include <memory>

#include "app/services.h"
#include "crashReport/crash_counter.h"

class QTimer;
class SingleTimer;

namespace CrashReport {

// The crash steps of the program's start. Made in main after the log is
// open and before the settings are read (the crash handler starts right
// after it): the copy that holds the data folder checks the crash counter,
// wiping the data after four crashes; any other copy touches none of it.
// The application object then calls checkCrashReport.
class CrashReportService : public App::CrashReportSeam {
public:
    static constexpr int kCounterResetMs = 120000;
    // How often the record's account, server and local time offset are prepared again.
    static constexpr int kRecordRefreshMs = 5000;

    CrashReportService(const QString& workingFolder, bool holdsDataFolder, int counterResetMs = kCounterResetMs);
    ~CrashReportService() override;

    // Dumps are never sent: the ones of earlier crashes are deleted. Arms
    // the counter's reset and starts following the account and the server.
    // GUI thread, with the application object.
    void checkCrashReport() override;

    CounterState counterState() const { return counterState_; }

private:
    void refreshRecord();

    QString workingFolder_;
    bool holdsDataFolder_;
    int counterResetMs_;
    CounterState counterState_ = CounterState::NoRecentCrash;
    std::unique_ptr<SingleTimer> counterReset_;
    std::unique_ptr<QTimer> recordRefresh_;
};

}  // namespace CrashReport

#pragma once

#include <QString>

// The process's own crash handler: for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT, on an alternate stack, it writes a small dump
// "kdata/dumps/<dump id>.dmp" (signal, fault address, thread, return
// addresses, a copy of the memory map), appends the crash record line to
// "kdata/dumps/crash.log", adds one to the crash counter and re-raises the
// signal with its default action. Paths and the record are prepared here,
// outside the handler, which only runs async-signal-safe calls. Dumps
// folder 0700, files 0600. Only the first crash of a process is recorded;
// another thread crashing meanwhile waits, ten seconds at most, for that one
// to end the process.
namespace CrashReport {

// Once per process, on the main thread, by the copy that holds the data
// folder. The record starts with the account "notlogin" and the server
// "notdiscover".
void installCrashHandler(const QString& workingFolder, const QString& version, const QString& platform);

bool crashHandlerInstalled();

// Prepares the record again with these fields (empty ones give the
// defaults) and the current offset of local time. GUI thread.
void setCrashRecordFields(const QString& account, const QString& server);

// The id of the dump this process would write.
QString crashDumpId();

}  // namespace CrashReport

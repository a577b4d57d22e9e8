#pragma once

#include <QString>

// The guard against crashing again and again at start-up: every crash adds
// one to "kdata/crashCount.log"; a start that finds four or more wipes the
// data folder, one to three are forgotten once the program stayed up for a
// while. Only the copy that holds the data folder reads or writes it.
namespace CrashReport {

QString crashCounterPath(const QString& workingFolder);

enum class CounterState {
    NoRecentCrash,  // no counter, 0 or not a number
    ResetLater,     // 1 to 3: the caller deletes the counter after the delay
    DataWiped,      // 4 or more: the data folder was emptied
};

// Reads the counter at start and wipes "kdata" for four or more. GUI thread,
// before the settings are read.
CounterState crashCounterCheck(const QString& workingFolder);

// Removes the visible entries of a folder tree and then the folder when it
// is empty. Hidden entries stay (the data folder's lock among them), and a
// link is removed, never followed.
void removeDirectoryTree(const QString& folder);

// Adds one to the counter file at path (created 0600 when missing) and
// rewrites it whole, so that no old digit or text stays behind. Made of
// async-signal-safe calls only: it runs inside the crash handler.
void bumpCrashCounter(const char* path);

}  // namespace CrashReport

/*
 * Stands between the Updater and the real system: most calls become lines of text in one list,
 * while their results come from fields the test sets before the run. Nothing is started, waited
 * for or shown, so a run ends at once and the test then reads what was asked for.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "updater/updater_shell.h"

// Records every call of the Updater to its system, in order, and answers
// the retry questions from a script (Cancel when it runs out).
class RecordingShell : public Updater::Shell {
public:
    void showError(const std::string& text, int code) override {
        calls.push_back("error: " + text + " (" + std::to_string(code) + ")");
    }
    Answer askRetry(const std::string& text) override {
        calls.push_back("ask: " + text);
        if (answers.empty()) {
            return Answer::Cancel;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void refreshUninstallEntry(const std::string& versionText) override {
        calls.push_back("uninstall entry: " + versionText);
    }
    bool startUnelevated(const std::string& program, const std::string& arguments,
                         const std::string& folder) override {
        // Logged before the answer, so a refused start leaves its line too.
        calls.push_back("start un-elevated: " + program + " [" + arguments + "] in " + folder);
        return unelevatedStarts;
    }
    bool startProgram(const std::string& program, const std::string& parameters) override {
        calls.push_back("start: " + program + " [" + parameters + "]");
        return true;
    }
    bool waitForDataFolder(const std::string& lockPath) override {
        calls.push_back("wait for " + lockPath);
        return true;
    }
    // Adds up the pauses without waiting: 29 pauses of 100 ms leave 2900.
    void sleepMs(int milliseconds) override { slept += milliseconds; }
    // Kept apart from calls: every copied file is synced.
    bool syncToDisk(const std::string& path) override {
        // A path is listed even when syncs is false and the caller is told that it failed.
        synced.push_back(path);
        return syncs;
    }

    std::vector<std::string> calls;
    std::deque<Answer> answers;
    bool unelevatedStarts = true;
    int slept = 0;
    std::vector<std::string> synced;
    bool syncs = true;
};

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What the process was started for, read once from its arguments. The
// single-instance guard forwards most of it to a running copy; the main
// window acts on the targets after login. GUI-thread values.
struct StartOptions {
    QString programFolder;  // absolute folder of the executable, ending in "/"
    QString programName;    // file name of the executable
    QString startToken;     // login token from a launcher; never log it, only its length
    bool testMode = false;
    bool fromAutostart = false;
    QStringList sendPaths;  // files to send
    QString workingFolder;  // from "-workdir"; the log start replaces it
    QString startUrl;       // link to open, from "--"
    QString pendingUserTarget;
    QString pendingGroupTarget;
    bool sendMessage = false;  // a user or group target came with the link
    bool share = false;
    QString shareData;  // compact JSON of the web page to share
};

// The process-wide options.
StartOptions& startOptions();

// Reads args (the process arguments, the program path first) into options.
// executablePath is the running program's absolute path. Writes one log line
// when a start token is taken (with its length only).
void parseStartArgs(const QList<QByteArray>& args, const QString& executablePath, StartOptions& options);

// The process form: fills startOptions() from main's arguments.
void parseStartArgs(int argc, char* argv[]);

// Hexadecimal digits to bytes, those as base64 to bytes, those as UTF-8
// JSON; anything that is not a JSON object gives an empty object. Invalid
// characters are skipped at each step.
QJsonObject decodeSchemeData(const QString& text);

// The stored share object: the known keys in their fixed order, values
// trimmed, the application name and icon always empty. Compact JSON.
QString shareDataText(const QJsonObject& received);

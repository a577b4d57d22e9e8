#pragma once

#include <QString>
#include <QStringList>

// Prints the last bytes of each file in the folder whose name matches one of
// the patterns, in name order, to standard error under "---- the end of
// <label> <file name> ----". A test's folders go with it: when it failed,
// what its programs logged is the one record left of what they saw.
void printLogTails(const QString &folder, const QStringList &patterns, const QString &label);

// The same once a test of the program has failed, and nothing otherwise.
void printLogTailsIfFailed(const QString &folder, const QStringList &patterns, const QString &label);

#pragma once

#include <QString>
#include <QStringList>

// Once a test of the program has failed, prints the last bytes of each file
// in the folder whose name matches one of the patterns, in name order, to
// standard error under "---- the end of <label> <file name> ----". A test's
// folders go with it: when it failed, what its programs logged is the one
// record left of what they saw.
void printLogTailsIfFailed(const QString &folder, const QStringList &patterns, const QString &label);

#pragma once

#include <QByteArray>
#include <QStringList>

// Runs the openssl command line, as an independent second implementation to
// cross-check our results against. Returns false when it fails or hangs.
bool runOpenssl(const QStringList &arguments, const QByteArray &input, QByteArray &output);

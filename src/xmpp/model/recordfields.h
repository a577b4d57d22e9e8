#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace Xmpp {

// Fields of the server's records: strings are UTF-8, bytes are taken whole.
inline QString recordText(const std::string &value) { return QString::fromStdString(value); }
inline QByteArray recordBytes(const std::string &value) { return QByteArray(value.data(), int(value.size())); }

}  // namespace Xmpp

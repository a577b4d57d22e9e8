#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace Xmpp {

// Fields of the server's records: strings are UTF-8, bytes are taken whole.
inline QString recordText(const std::string &value) { return QString::fromStdString(value); }
inline QByteArray recordBytes(const std::string &value) { return QByteArray(value.data(), int(value.size())); }
// Tags and focus lists travel as a JSON array of strings; any other text
// gives an empty list.
QStringList stringListFromJson(const QString &text);

}  // namespace Xmpp

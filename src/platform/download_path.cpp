#include "platform/download_path.h"

#include <QStandardPaths>

QString psDownloadPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/Tarnovelix Desktop/");
}

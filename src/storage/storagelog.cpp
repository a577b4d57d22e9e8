#include "storage/storagelog.h"

#include <QLoggingCategory>
#include <QMessageLogger>

namespace Local {
namespace {

Q_LOGGING_CATEGORY(storageDatabase, "DB")

}  // namespace

void writeLog(const char* file, int line, LogCategory category, LogLevel level,
              const QString& message) {
    QMessageLogger logger(file, line, nullptr,
                          category == LogCategory::Database ? storageDatabase().categoryName()
                                                            : "default");
    switch (level) {
    case LogLevel::Information: logger.info("%s", qUtf8Printable(message)); break;
    case LogLevel::Warning: logger.warning("%s", qUtf8Printable(message)); break;
    case LogLevel::Error: logger.critical("%s", qUtf8Printable(message)); break;
    }
}

}  // namespace Local

#pragma once

#include <QString>

// One log line of local storage. Storage lines carry no tag; the database code
// logs in its own category so that its lines stand out ("[DB]").
namespace Local {

enum class LogCategory { None = 0, Database = 5 };
enum class LogLevel { Information = 20, Warning = 30, Error = 40 };

void writeLog(const char* file, int line, LogCategory category, LogLevel level,
              const QString& message);

}  // namespace Local

#define STORAGE_LOG(level, message) \
    ::Local::writeLog(__FILE__, __LINE__, ::Local::LogCategory::None, ::Local::LogLevel::level, (message))
#define STORAGE_DB_LOG(level, message) \
    ::Local::writeLog(__FILE__, __LINE__, ::Local::LogCategory::Database, ::Local::LogLevel::level, (message))

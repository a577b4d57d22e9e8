/*
 * Sends an update's log lines to the settings' logError when one is set, else to the program's
 * log, and deletes the updates folder.
 */
#include "platform/updates/update_folder.h"

#include "platform/delete_path.h"
#include "platform/platform_log.h"
#include "platform/updates/update_settings.h"

namespace Platform {

void UpdateSettings::log(const QString& line) const {
    if (logError) {
        logError(line);
    } else {
        writeLog(LogLevel::Error, LogCategory::None, line);
    }
}

void clearUpdateFolder(const UpdateSettings& settings) {
    psDeletePath(settings.updatesFolder());
}

}  // namespace Platform

#include "storage/storagepaths.h"

namespace Local {
namespace {

QString workingDirValue;
QString basePathValue;
QString userBasePathValue;
bool running = false;

}  // namespace

QString workingDir() { return workingDirValue; }

void setWorkingDir(const QString& path) {
    workingDirValue = (path.isEmpty() || path.endsWith('/')) ? path : path + '/';
}

QString basePath() { return basePathValue; }
void setBasePath(const QString& path) { basePathValue = path; }
QString userBasePath() { return userBasePathValue; }
void setUserBasePath(const QString& path) { userBasePathValue = path; }

QString tempDownloadsPath() { return workingDirValue + QStringLiteral("kdata/kvld/"); }

bool isRunning() { return running; }
void setRunning(bool value) { running = value; }

bool isWorking(FileOptions options) {
    if (!running || basePathValue.isEmpty()) {
        return false;
    }
    return !options.testFlag(FileOption::User) || !userBasePathValue.isEmpty();
}

QString folderFor(FileOptions options) {
    return options.testFlag(FileOption::User) ? userBasePathValue : basePathValue;
}

QString diskName(const QString& name, FileOptions options, int copy) {
    return folderFor(options) + name + QChar(copy ? '1' : '0');
}

}  // namespace Local

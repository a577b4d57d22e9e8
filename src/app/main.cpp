#include <QApplication>
#include <QFile>
#include <QThread>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/deployment_file.h"
#include "app/interface_startup.h"
#include "app/main_window_factory.h"
#include "app/media_setup.h"
#include "app/program_hooks.h"
#include "core/quit_on_signal.h"
#include "app/quitting.h"
#include "app/update_download.h"
#include "app/update_restart.h"
#include "core/app_version.h"
#include "core/clock.h"
#include "core/instance_guard.h"
#include "core/logs.h"
#include "core/openssl_locks.h"
#include "core/start_options.h"
#include "core/working_folder.h"
#include "crashReport/crash_handler.h"
#include "crashReport/crash_report_service.h"
#include "intro/intro_hooks.h"
#include "platform/platform_log.h"
#include "platform/process_info.h"
#include "platform/shell_registration.h"
#include "storage/datafolderlock.h"
#include "storage/localstorage.h"
#include "storage/settingsfile.h"
#include "voip/audio_init.h"
#include "webbroswer/browser_link_seam.h"
#include "window/window_hooks.h"

namespace {

// "-fixprevious" and "-cleanup" are one-shot maintenance runs started by the
// installer: the first of them given registers the program with the desktop
// again or clears its registrations, and the process ends before anything
// else starts.
bool ranMaintenance(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        // What follows "--" is a link, never an option.
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        if (std::strcmp(argv[i], "-fixprevious") == 0) {
            psRunFixPrevious();
            return true;
        }
        if (std::strcmp(argv[i], "-cleanup") == 0) {
            psRunCleanup();
            return true;
        }
    }
    return false;
}

void logStart(int argc, char* argv[]) {
    const StartOptions& options = startOptions();
    LOG_INFO(QStringLiteral("Application Info: App started, version %1, exe dir: %2")
                 .arg(QLatin1String(Core::kAppVersion), options.programFolder));
    LOG_INFO(QStringLiteral("Application Info: started in debug mode"));
    for (int i = 0; i < argc; ++i) {
        const QString argument = Platform::local8BitCodec()->toUnicode(argv[i]);
        // The login token handed over by a launcher is a secret.
        const bool isToken = !options.startToken.isEmpty() && QString::fromUtf8(argv[i]) == options.startToken;
        LOG_INFO(QStringLiteral("Argument: %1")
                     .arg(isToken ? QStringLiteral("<start token, %1 characters>").arg(options.startToken.size())
                                  : argument));
    }
    LOG_INFO(QStringLiteral("Application Info: ideal thread count: %1").arg(QThread::idealThreadCount()));
}

}  // namespace

int main(int argc, char* argv[]) {
    initOpenSsl();
    parseStartArgs(argc, argv);
    if (ranMaintenance(argc, argv)) {
        return 0;
    }

    Logs::start();
    Logs::removeOldFiles();
    Platform::setLogSink([](Platform::LogLevel level, Platform::LogCategory category, const QString& tag,
                            const QString& text) {
        Logs::write(__FILE__, __LINE__, text, static_cast<LogCategory>(category), tag, static_cast<LogLevel>(level));
    });
    // One copy owns the data folder for its whole life; any other (another
    // user of this install, another session's runtime folder) reads and
    // writes nothing of it and only hands its command over.
    Local::DataFolderLock dataFolder;
    const Local::DataFolderLock::Outcome hold = dataFolder.take(workingFolder() + QStringLiteral("kdata"));
    if (hold == Local::DataFolderLock::Refused) {
        std::fprintf(stderr, "The data folder %s cannot be used safely; see the log.\n",
                     QFile::encodeName(workingFolder() + QStringLiteral("kdata")).constData());
        Logs::close();
        return 1;
    }
    // Before the settings file is read: four crashes in a row wipe the data.
    CrashReport::CrashReportService crashReport(workingFolder(), dataFolder.isHeld());
    App::services().crashReport = &crashReport;
    if (dataFolder.isHeld()) {
        CrashReport::installCrashHandler(workingFolder(), QLatin1String(Core::kAppVersion), QStringLiteral("linux"));
    }
    if (dataFolder.isHeld()) {
        Local::readSettings(workingFolder());
    }
    logStart(argc, argv);
    // Before anything reads the saved accounts or asks for the server.
    App::loadDeployment(startOptions().programFolder);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        std::printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }

    useShippedFontAliases(startOptions().programFolder);
    // The toolkit never sees the process's own options.
    int toolkitArgc = 2;
    char style[] = "-style=0";
    char* toolkitArgv[] = {argv[0], style, nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    QuitOnSignal quitOnSignal;
    App::fillProgramHooks();
    App::fillMainWindowFactory();
    App::fillUpdateDownloader();
    installBrowserLinkSeam();
    fillIntroHooks();
    fillWindowHooks();
    App::MediaHooks& media = App::mediaHooks();
    media.audioInit = [] { audioInit(); };
    media.audioRelease = [] { audioFinish(); };
    media.playerRecords = [] { return playerHeldRecords(); };
    int result = 0;
    {
        Application messenger(application,
                              instanceServerName(startOptions().programFolder, defaultInstanceGuid()),
                              dataFolder.isHeld());
        // A copy that handed over before the loop started ends here.
        result = App::quitting() ? 0 : application.exec();
    }

    Local::stop();
    freeOpenSslLocks();
    LOG_INFO(QStringLiteral("Application Info: VelkChat done, result: %1").arg(result));
    App::startUpdaterIfAsked();
    Logs::close();
    return result;
}

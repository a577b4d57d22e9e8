#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/launcher.h"
#include "platform/updater_start.h"
#include "updater/updater_options.h"

namespace {

// The messenger writes the install line as one text; the Updater reads the
// arguments that the Windows command-line rules cut from it. The program
// folder, in "/" form inside quotes, comes back whole in the native form,
// spaces and a trailing separator included.
TEST(UpdaterLaunchLine, TheWriteProtectedFolderRoundTrips) {
    const struct {
        const char* folder;
        char separator;
        const char* expected;
    } cases[] = {
        {"C:/Program Files (x86)/Tarnovelix/", '\\', "C:\\Program Files (x86)\\Tarnovelix\\"},
        {"/opt/tarnovelix app/", '/', "/opt/tarnovelix app/"},
    };
    for (const auto& c : cases) {
        UpdaterStartValues values;
        values.exeFolder = QString::fromUtf8(c.folder);
        values.writeProtectedInstall = true;
        values.startedByAutostart = true;
        const QStringList split = Platform::splitParameterText(updaterInstallParameters(values));
        std::vector<std::string> arguments{"Updater.exe"};
        for (const QString& argument : split) {
            arguments.push_back(argument.toStdString());
        }
        const Updater::Options options = Updater::parseOptions(arguments, c.separator);
        EXPECT_TRUE(options.update);
        EXPECT_TRUE(options.autostart);
        EXPECT_TRUE(options.debug);
        EXPECT_TRUE(options.writeProtected);
        EXPECT_EQ(options.writeProtectedFolder, c.expected);
    }
}

}  // namespace

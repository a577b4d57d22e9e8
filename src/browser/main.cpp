// VelkChatWebBroswer: the browser program the messenger starts from its
// "webview" folder and drives over the link. "test [address]" opens a page
// without the messenger.
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "browser/browser_style.h"
#include "browser/transport.h"
#include "browser/velk_chat_web_broswer.h"
#include "webbroswer/link/link_socket.h"

namespace {

const char kTestPage[] = "https://www.debian.org/";

// The messenger's font aliases sit in its folder, one above this program's,
// and give the interface family a free font; they must be in place before
// the toolkit reads the fonts.
void useMessengerFontAliases(const char* argv0) {
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty()) {
        program = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    }
    const QString aliases = QFileInfo(program).absolutePath() + QStringLiteral("/../fonts/tarnovelix-fonts.conf");
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") && QFileInfo::exists(aliases)) {
        qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(aliases).canonicalFilePath()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    useMessengerFontAliases(argv[0]);
    QApplication application(argc, argv);
    BrowserStyle::init();
    const QString socketName = BrowserLink::linkSocketName(QCoreApplication::applicationDirPath());
    const bool testMode = (argc == 2 || argc == 3) && qstrcmp(argv[1], "test") == 0;
    if (testMode) {
        VelkChatWebBroswer::showUrl(argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString::fromLatin1(kTestPage));
    } else {
        transport::instance()->connectToMainProgram(socketName);
    }
    return application.exec();
}

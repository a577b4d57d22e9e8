// kxmpp-probe --host H --port P --domain D --user U --password W --ca FILE
//             [--server-key KEY] [--resource R]
//
// Signs in with the messenger's password mechanism over STARTTLS, trusting
// the certificates in FILE, and prints "connected as <full JID>" (exit 0) or
// the reason it failed in one line (exit 1). "--password -" reads the
// password from the first line of standard input, keeping it out of the
// process list.

#include "probe_session.h"

#include "kxmpp/probe/probe_server_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

int usageError(const QString &reason)
{
    QTextStream(stderr) << "kxmpp-probe: " << reason << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs in to an XMPP server and prints the bound JID."));
    parser.addHelpOption();
    ProbeServerOptions server;
    server.addTo(parser);
    const QCommandLineOption resource(QStringLiteral("resource"), QStringLiteral("Resource to bind."),
                                      QStringLiteral("R"), QStringLiteral("probe"));
    parser.addOption(resource);
    parser.process(app);
    if (const QString problem = server.read(parser); !problem.isEmpty())
        return usageError(problem);

    KXmppConfiguration configuration;
    server.configure(configuration);
    configuration.setResource(parser.value(resource));
    configuration.setSendRosterRequest(false);

    ProbeSession session(configuration, 30000);
    QObject::connect(&session, &ProbeSession::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    session.start();
    return app.exec();
}

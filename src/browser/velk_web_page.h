#pragma once

#include <QWebEnginePage>

// The window's page. It keeps the engine's defaults for script dialogs,
// file choosing, new-window requests (handed to its view) and certificate
// errors, which cancel the load. Its navigation stays on web pages: the
// engine hands an address of a scheme it does not show itself to the
// system's handler on a click or a redirect, and only a mail address or
// the messenger's own link may go there, as from a message.
class VelkWebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit VelkWebEnginePage(QObject* parent = nullptr);
    VelkWebEnginePage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

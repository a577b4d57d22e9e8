#pragma once

#include <QWebEnginePage>

// The window's page. It keeps every default of the engine: script dialogs,
// file choosing, new-window requests (handed to its view), navigation and
// certificate errors, which cancel the load.
class VelkWebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit VelkWebEnginePage(QObject* parent = nullptr);
    VelkWebEnginePage(QWebEngineProfile* profile, QObject* parent);
};

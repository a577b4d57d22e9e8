#include "browser/velk_web_page.h"

VelkWebEnginePage::VelkWebEnginePage(QObject* parent) : QWebEnginePage(parent) {}

VelkWebEnginePage::VelkWebEnginePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

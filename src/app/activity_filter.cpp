#include "app/activity_filter.h"

#include <QEvent>

#include "app/app_registry.h"
#include "app/application.h"

bool EventFilterForKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseMove:
        case QEvent::Show:
            if (Application* application = App::app()) {
                application->onUserActivity();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

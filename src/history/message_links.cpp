#include "history/message_links.h"

#include "app/app_registry.h"
#include "app/services.h"

void PeerTextLink::onClick(Qt::MouseButton button) const {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (button == Qt::LeftButton && widget) {
        widget->showPeerProfile(peerName_);
    }
}

const QLatin1String& PeerTextLink::type() const {
    static const QLatin1String name("PeerLink");
    return name;
}

bool MessageActionLink::ready(Qt::MouseButton button) const {
    return button == Qt::LeftButton && !chatId_.isEmpty() && !messageId_.isEmpty() && App::mainWidget();
}

void FailedMsgResendLink::onClick(Qt::MouseButton button) const {
    if (ready(button)) {
        App::mainWidget()->confirmResend(chatId_, messageId_);
    }
}

const QLatin1String& FailedMsgResendLink::type() const {
    static const QLatin1String name("FailedMsgResendLink");
    return name;
}

void GroupReadStateLink::onClick(Qt::MouseButton button) const {
    if (ready(button)) {
        App::mainWidget()->fetchGroupMsgStatus(chatId_, messageId_);
    }
}

const QLatin1String& GroupReadStateLink::type() const {
    static const QLatin1String name("GroupReadStateLink");
    return name;
}

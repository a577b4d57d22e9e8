#include "app/interaction_slots.h"

namespace App {
namespace {

struct Slots {
    QString hover, press, hoverLink, pressLink, context, mouse;
};

Slots& slots() {
    static Slots value;
    return value;
}

}  // namespace

QString hoverItemId() {
    return slots().hover;
}
void setHoverItemId(const QString& id) {
    slots().hover = id;
}
QString pressItemId() {
    return slots().press;
}
void setPressItemId(const QString& id) {
    slots().press = id;
}
QString hoverLinkItemId() {
    return slots().hoverLink;
}
void setHoverLinkItemId(const QString& id) {
    slots().hoverLink = id;
}
QString pressLinkItemId() {
    return slots().pressLink;
}
void setPressLinkItemId(const QString& id) {
    slots().pressLink = id;
}
QString contextMessageId() {
    return slots().context;
}
void setContextMessageId(const QString& id) {
    slots().context = id;
}
QString mouseItemId() {
    return slots().mouse;
}
void setMouseItemId(const QString& id) {
    slots().mouse = id;
}

void replaceInteractionItem(const QString& oldId, const QString& newId) {
    Slots& s = slots();
    for (QString* slot : {&s.hover, &s.press, &s.hoverLink, &s.pressLink, &s.context, &s.mouse}) {
        if (*slot == oldId) {
            *slot = newId;
        }
    }
}

void clearInteractionSlots() {
    slots() = Slots();
}

void clearInteractionSlotsButMouse() {
    const QString mouse = slots().mouse;
    slots() = Slots();
    slots().mouse = mouse;
}

}  // namespace App

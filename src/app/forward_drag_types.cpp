#include "app/forward_drag_types.h"

#include <QMimeData>

namespace App {

const ForwardDragType forwardDragTypes[3] = {
    {"application/x-kd-forward-selected", ForwardWhat::SelectedMessages},
    {"application/x-kd-forward-pressed-link", ForwardWhat::PressedLinkMessage},
    {"application/x-kd-forward-pressed", ForwardWhat::PressedMessage},
};

QLatin1String forwardDragFormat(ForwardWhat what) {
    for (const ForwardDragType& type : forwardDragTypes) {
        if (type.what == what) {
            return QLatin1String(type.format);
        }
    }
    return QLatin1String();
}

bool carriesForward(const QMimeData* data, ForwardWhat* what) {
    if (!data) {
        return false;
    }
    for (const ForwardDragType& type : forwardDragTypes) {
        if (data->hasFormat(QLatin1String(type.format))) {
            if (what) {
                *what = type.what;
            }
            return true;
        }
    }
    return false;
}

}  // namespace App

/*
 * Classifies the data of a drag and copies it for the drop, telling the program's own drags from
 * foreign ones by whether the event has a source widget.
 */
#include "dialogs/dialogs_drop.h"

#include "app/forward_drag_types.h"

#include <QDropEvent>

namespace {

bool isForwardType(const QString& format) {
    for (const App::ForwardDragType& type : App::forwardDragTypes) {
        if (format == QLatin1String(type.format)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isForwardDrag(const QDropEvent& e) {
    // Qt names a source only for drags started in this process.
    return e.source() && App::carriesForward(e.mimeData());
}

bool canDropOnChat(const QMimeData* data) {
    return data && (data->hasUrls() || data->hasImage() || data->hasText());
}

// The formats are copied into a new object the caller owns, so it does not depend on the event's
// data; with no data the result is empty, not null.
std::unique_ptr<QMimeData> dropPayload(const QDropEvent& e) {
    auto payload = std::make_unique<QMimeData>();
    const QMimeData* data = e.mimeData();
    if (!data) {
        return payload;
    }
    const bool own = e.source() != nullptr;
    for (const QString& format : data->formats()) {
        if (own || !isForwardType(format)) {
            payload->setData(format, data->data(format));
        }
    }
    return payload;
}

#include "dialogs/dialogs_drop.h"

#include <QDropEvent>

const char* const kForwardMimeTypes[3] = {"application/x-kd-forward-selected", "application/x-kd-forward-pressed-link",
                                          "application/x-kd-forward-pressed"};

namespace {

bool isForwardType(const QString& format) {
    for (const char* type : kForwardMimeTypes) {
        if (format == QLatin1String(type)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isForwardDrag(const QDropEvent& e) {
    // Qt names a source only for drags started in this process.
    if (!e.source() || !e.mimeData()) {
        return false;
    }
    for (const char* type : kForwardMimeTypes) {
        if (e.mimeData()->hasFormat(QLatin1String(type))) {
            return true;
        }
    }
    return false;
}

bool canDropOnChat(const QMimeData* data) {
    return data && (data->hasUrls() || data->hasImage() || data->hasText());
}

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

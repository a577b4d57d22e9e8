// Arbitrary bytes as the data of a drop from another program onto the chat
// list or the chat: whatever forward formats it names, it is never a
// forward, what the drop hands on keeps every other format byte for byte,
// and the chat's checks read it without a crash.
#include "app/forward_drag_types.h"
#include "dialogs/dialogs_drop.h"
#include "fuzz_widget_app.h"
#include "historyUI/history_drag.h"

#include <QByteArray>
#include <QDropEvent>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kFormats[] = {"application/x-kd-forward-selected", "application/x-kd-forward-pressed-link",
                                "application/x-kd-forward-pressed", "text/uri-list", "text/plain", "text/html",
                                "image/png", "application/x-qt-image", "application/octet-stream"};

// Each entry: a format byte, a length byte, then that many bytes.
void fill(QMimeData& data, const uint8_t* bytes, size_t size) {
    size_t at = 0;
    while (at + 2 <= size) {
        const char* format = kFormats[bytes[at] % (sizeof(kFormats) / sizeof(kFormats[0]))];
        const size_t length = qMin<size_t>(bytes[at + 1], size - at - 2);
        data.setData(QString::fromLatin1(format), QByteArray(reinterpret_cast<const char*>(bytes + at + 2), int(length)));
        at += 2 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool started = (startFuzzWidgetApplication(), true);
    (void)started;
    QMimeData data;
    fill(data, bytes, size);
    bool named = false;
    for (const App::ForwardDragType& type : App::forwardDragTypes) {
        named = named || data.hasFormat(QLatin1String(type.format));
    }
    if (App::carriesForward(&data) != named) {
        __builtin_trap();
    }
    // Built here, the event has no source widget, as another program's drop.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, {});
    if (isForwardDrag(drop)) {
        __builtin_trap();
    }
    const std::unique_ptr<QMimeData> payload = dropPayload(drop);
    if (App::carriesForward(payload.get())) {
        __builtin_trap();
    }
    // Qt keeps an address list as the addresses it read, written anew.
    for (const QString& format : payload->formats()) {
        if (format != QLatin1String("text/uri-list") && payload->data(format) != data.data(format)) {
            __builtin_trap();
        }
    }
    canDropOnChat(payload.get());
    HistoryDrag::takesDrop(payload.get());
    return 0;
}

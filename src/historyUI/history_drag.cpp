/*
 * Sorts pressed links by how they are dragged, packs a drag's payload into MIME data and decides
 * which incoming data counts as a drop. The functions keep no state between calls.
 */
#include "historyUI/history_drag.h"

#include "app/forward_drag_types.h"

#include <QMimeData>
#include <QUrl>

namespace HistoryDrag {

LinkPress linkPressKind(const QLatin1String& typeName) {
    static const QLatin1String media[] = {
        QLatin1String("PhotoLink"),       QLatin1String("VideoOpenLink"),    QLatin1String("VideoSaveLink"),
        QLatin1String("AudioOpenLink"),   QLatin1String("AudioSaveLink"),    QLatin1String("DocumentOpenLink"),
        QLatin1String("DocumentSaveLink"), QLatin1String("DocumentSaveAsLink")};
    // Names are compared whole, so a link type missing from these lists falls through to Other and
    // is treated as text.
    for (const QLatin1String& name : media) {
        if (typeName == name) {
            return LinkPress::Media;
        }
    }
    if (typeName == QLatin1String("PeerLink")) {
        return LinkPress::Peer;
    }
    if (typeName == QLatin1String("GroupVoteOpenLink") || typeName == QLatin1String("GroupReviewOpenLink")) {
        return LinkPress::VoteOrReview;
    }
    return LinkPress::Other;
}

QMimeData* mimeData(const Payload& payload) {
    if (payload.kind == Payload::Nothing) {
        return nullptr;
    }
    auto* data = new QMimeData();
    switch (payload.kind) {
    case Payload::Selected:
        // The messages are not in the data: the value is the same for the three kinds, and the
        // format's name alone tells them apart.
        data->setData(App::forwardDragFormat(App::ForwardWhat::SelectedMessages), "1");
        break;
    case Payload::PressedLink:
        data->setData(App::forwardDragFormat(App::ForwardWhat::PressedLinkMessage), "1");
        break;
    case Payload::Pressed:
        data->setData(App::forwardDragFormat(App::ForwardWhat::PressedMessage), "1");
        break;
    // TextOnly ends here with no format of its own; if its text is empty too, the result is an
    // empty object, not null.
    default:
        break;
    }
    if (!payload.text.isEmpty()) {
        data->setText(payload.text);
    }
    return data;
}

bool takesDrop(const QMimeData* data) {
    if (!data) {
        return false;
    }
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QUrl& url : data->urls()) {
            // One local file among web addresses is enough; a file address without a path does not
            // count.
            if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace HistoryDrag

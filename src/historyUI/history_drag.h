#pragma once

#include <QLatin1String>
#include <QString>

class QMimeData;

// The drags the message list starts, and the drops the chat page takes.
namespace HistoryDrag {

// How a press on a link is treated, by the link's type name. A share link
// reports the vote link's name and goes with the votes.
enum class LinkPress {
    Media,         // a photo, video, voice or file link: the drag forwards its message
    Peer,          // a sender's link: the drag forwards the pressed message
    VoteOrReview,  // the drag forwards its message
    Other,         // a text link: the drag carries its text
};
LinkPress linkPressKind(const QLatin1String& typeName);

// What a drag out of the list carries.
struct Payload {
    enum Kind { Nothing, Selected, PressedLink, Pressed, TextOnly };
    Kind kind = Nothing;
    QString text;
};
// New data for the drag; null for Nothing.
QMimeData* mimeData(const Payload& payload);

// Whether the chat page takes the data as a drop: an address list that
// names at least one local file.
bool takesDrop(const QMimeData* data);

}  // namespace HistoryDrag

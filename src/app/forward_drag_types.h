#pragma once

#include "app/main_widget_parts.h"

#include <QLatin1String>

class QMimeData;

namespace App {

// The formats of a drag of chat messages to forward, each with what the drop
// forwards. Only this program's own drags may be read as one: another
// program can put the same formats on its drags.
struct ForwardDragType {
    const char* format;
    ForwardWhat what;
};
extern const ForwardDragType forwardDragTypes[3];

// The format that carries a forward of what; empty for a kind no drag has.
QLatin1String forwardDragFormat(ForwardWhat what);
// Whether the data carries one of the formats; *what, when given, is the
// first one's forward.
bool carriesForward(const QMimeData* data, ForwardWhat* what = nullptr);

}  // namespace App

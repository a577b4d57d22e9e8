#include "history/history_text_options.h"

#include "style/style_constants.h"

#include <QGuiApplication>

namespace {

HistoryTextOptions& options() {
    static HistoryTextOptions value;
    return value;
}

}  // namespace

const HistoryTextOptions& historyTextOptions() {
    return options();
}

void initHistoryTextOptions() {
    HistoryTextOptions& o = options();
    const int direction =
        QGuiApplication::layoutDirection() == Qt::RightToLeft ? DirectionRightToLeft : DirectionLeftToRight;
    o.service.direction = direction;
    o.preview.direction = direction;
    o.names.direction = direction;
    o.preview.maxWidth = 2 * int(historyDialogsMaxWidth);
    o.webPageDescription.maxWidth =
        int(historyMsgMaxWidth) - historyMsgPadding.left() - historyMsgPadding.right() - 10;
    o.webPageDescription.maxHeight = 2 * historyWebPageDescFont->height;
}

/*
 * Draws the day and file rows of the download tree and turns presses on their links into signals.
 * Painting and hit testing share the same helpers for the remove icon, the link text and the link
 * box, so what is drawn and what can be pressed stay in the same place. A press goes from the view
 * to the delegate's hit test, which makes a short-lived link object; that object hands an action
 * name and the file key to a callback, and the callback emits the matching signal. A move takes
 * the same path only to choose the cursor.
 */
#include "browser/download_row_view.h"

#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/download_model.h"

namespace {

const QColor kDayBackground(238, 238, 238);
const QColor kGrey(153, 153, 153);
const QColor kHovered(250, 250, 250);
const QColor kTrack(194, 194, 194);
const QColor kFill(108, 165, 209);
const QColor kSeparator(226, 226, 226);

// The size is set in pixels, not points, so text keeps its proportion to row lengths that are
// pixel counts too.
QFont sized(int pixels) {
    QFont font = BrowserStyle::appFont();
    font.setPixelSize(pixels);
    return font;
}

// A picture's size on screen: its pixels over its pixel ratio, truncated.
QSize logicalSize(const QPixmap& pixmap) {
    // A picture 49 pixels wide at ratio 2 counts as 24 wide, since the half is cut off.
    const double ratio = pixmap.devicePixelRatio();
    return QSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
}

// The cast holds only while the model stores ModelItemBase pointers in its indexes. An invalid
// index, such as the parent of a top-level row, gives null.
ModelItemBase* itemAt(const QModelIndex& index) {
    return index.isValid() ? static_cast<ModelItemBase*>(index.internalPointer()) : nullptr;
}

}  // namespace

// Other buttons and an empty callback are ignored. The action is plain Latin-1 text that
// TreeView::mousePressEvent compares, so both spellings must change together.
void ILink::fire(Qt::MouseButton button, const Callback& callback, const char* action) const {
    if (button == Qt::LeftButton && callback) {
        callback(QString::fromLatin1(action), key);
    }
}

void RemoveLink::trigger(Qt::MouseButton button, const Callback& callback) {
    fire(button, callback, "removedownloadfile");
}

void OpenInFolderLink::trigger(Qt::MouseButton button, const Callback& callback) {
    fire(button, callback, "openfilefolder");
}

void RedownloadLink::trigger(Qt::MouseButton button, const Callback& callback) {
    fire(button, callback, "redownloadfile");
}

// Members are initialised in the order the header declares them, so each font has to stay declared
// before the metrics built from it. The bar's round cap reaches half its thickness past the line's
// end, hence the second term of barGap: unscaled, 12 + 10 / 2 = 17 leaves 12 clear pixels before
// the percent text.
DownloadFileDelegate::DownloadFileDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      rowWidth(BrowserStyle::scaled(300)),
      dayRowHeight(BrowserStyle::scaled(30)),
      fileRowHeight(BrowserStyle::scaled(120)),
      dayFont(sized(BrowserStyle::scaled(12))),
      dayMetrics(dayFont),
      fileFont(sized(BrowserStyle::scaled(14))),
      fileMetrics(fileFont),
      marginH(BrowserStyle::scaled(58)),
      marginV(BrowserStyle::scaled(40)),
      barWidth(BrowserStyle::scaled(150)),
      barThickness(BrowserStyle::scaled(10)),
      barGap(BrowserStyle::scaled(12) + BrowserStyle::scaled(10) / 2),
      iconGap(BrowserStyle::scaled(10)),
      lineGap(BrowserStyle::scaled(16)),
      removeTop(BrowserStyle::scaled(14)),
      textInset(BrowserStyle::scaled(5)) {}

// Type 1 is a day row and type 2 a file row; anything else gets an invalid size.
QSize DownloadFileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const ModelItemBase* item = itemAt(index);
    if (item && item->type() == 1) {
        return QSize(rowWidth, dayRowHeight);
    }
    if (item && item->type() == 2) {
        return QSize(rowWidth, fileRowHeight);
    }
    return QSize();
}

void DownloadFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    ModelItemBase* item = itemAt(index);
    if (!item) {
        return;
    }
    if (item->type() == 1) {
        paintDay(painter, option.rect, item->time());
    } else if (item->type() == 2) {
        // This cast rests on type() being 2 for ModelItemFile objects alone.
        paintFile(painter, option, index, static_cast<ModelItemFile*>(item));
    }
}

void DownloadFileDelegate::paintDay(QPainter* painter, const QRect& rect, quint64 dayStart) const {
    painter->save();
    painter->fillRect(rect, kDayBackground);
    painter->setFont(dayFont);
    painter->setPen(kGrey);
    // The milliseconds are turned into local time, so the day shown follows the machine's time
    // zone.
    const QString text = QDateTime::fromMSecsSinceEpoch(qint64(dayStart)).toString(QStringLiteral("MM-dd"));
    const int top = rect.top() + (rect.height() - dayMetrics.height()) / 2;
    // drawText takes the baseline, not the top edge, so the ascent is added to the centred top.
    painter->drawText(rect.left() + marginH, top + dayMetrics.ascent(), text);
    painter->restore();
}

// Unscaled, a 120 pixel row keeps 120 - 2 * 40 = 40 pixels of content height.
QRect DownloadFileDelegate::contentRect(const QRect& row) const {
    return row.adjusted(marginH, marginV, -marginH, -marginV);
}

// The icon hangs from the row's top, above the content rectangle's first line, and lines up with
// the content's right edge.
QRect DownloadFileDelegate::removeIconRect(const QRect& row) const {
    const QSize size = logicalSize(BrowserPixmaps::instance().removeIcon());
    const int right = row.right() - marginH;
    return QRect(right - size.width(), row.top() + removeTop, size.width(), size.height());
}

// Widths are cached by text for the delegate's lifetime, which works because fileFont is not
// changed after construction.
QRect DownloadFileDelegate::linkRect(const QRect& content, const QString& text) const {
    // The few link texts are measured once each.
    auto known = linkWidths.constFind(text);
    if (known == linkWidths.constEnd()) {
        known = linkWidths.insert(text, fileMetrics.horizontalAdvance(text));
    }
    const int width = *known;
    const int right = content.right() - textInset;
    const int top = content.top() + (content.height() - fileMetrics.height()) / 2;
    return QRect(right - width, top, width, fileMetrics.height());
}

// An empty result means the row has no link: a running download, a file that is gone, or any other
// status. Both paintFile and hitTest depend on that.
QString DownloadFileDelegate::linkTextOf(const ModelItemFile* file) const {
    if (file->status() == 2 && file->fileExists()) {
        return BrowserStyle::webFileOpenInFolderText();
    }
    if (file->status() == 3) {
        return BrowserStyle::webFileRedownloadText();
    }
    return QString();
}

// The right side is laid out first, because the progress bar or link decides how much room is left
// for the name.
void DownloadFileDelegate::paintFile(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     ModelItemFile* file) const {
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, (option.state & QStyle::State_MouseOver) ? kHovered : QColor(Qt::white));
    const QRect c = contentRect(r);

    const QSize iconSize = logicalSize(file->icon());
    const int iconTop = c.top() + (c.height() - iconSize.height()) / 2;
    painter->drawPixmap(QRect(QPoint(c.left(), iconTop), iconSize), file->icon());
    const int textLeft = c.left() + iconSize.width() + iconGap;
    const QRect remove = removeIconRect(r);
    painter->drawPixmap(remove, BrowserPixmaps::instance().removeIcon());
    // Without a bar or link the name may run up to the remove icon.
    int textRight = remove.left();
    int separatorRight = c.right();

    painter->setFont(fileFont);
    if (file->status() == 1) {
        const int textWidth = fileMetrics.horizontalAdvance(file->percentText());
        // Laid out from right to left. With a content right edge of 500, a 30 pixel text and
        // unscaled lengths, the text starts at 465, the bar spans 298 to 448, and the name must
        // end at 298.
        const int textX = c.right() - textInset - textWidth;
        painter->setPen(kGrey);
        painter->drawText(textX, c.top() + (c.height() - fileMetrics.height()) / 2 + fileMetrics.ascent(),
                          file->percentText());
        const int barRight = textX - barGap;
        const int barLeft = barRight - barWidth;
        const int middle = c.top() + c.height() / 2;
        painter->setRenderHint(QPainter::Antialiasing);
        QPen bar(kTrack, barThickness, Qt::SolidLine, Qt::RoundCap);
        painter->setPen(bar);
        painter->drawLine(barLeft, middle, barRight, middle);
        bar.setColor(kFill);
        painter->setPen(bar);
        // At 40 percent of a 150 pixel bar the fill is 60 pixels long; dividing by 100.0 keeps
        // fractions of a pixel.
        painter->drawLine(QPointF(barLeft, middle), QPointF(barLeft + barWidth * file->percent() / 100.0, middle));
        // Switched off again because the separator below has half-pixel edges, which smoothing
        // would spread over two pixel rows.
        painter->setRenderHint(QPainter::Antialiasing, false);
        textRight = barLeft;
    } else {
        const QString link = linkTextOf(file);
        if (!link.isEmpty()) {
            const QRect box = linkRect(c, link);
            // The pointer is read at paint time, and linkAt requests a repaint on each move over a
            // row, so the underline follows the mouse. Without a widget a point outside the rows
            // stands in.
            const QPoint pointer = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
            QFont font = fileFont;
            font.setUnderline(box.contains(pointer));
            painter->setFont(font);
            painter->setPen(kGrey);
            painter->drawText(box.left(), box.top() + fileMetrics.ascent(), link);
            // Back to the plain font, or the name and second line would be underlined too.
            painter->setFont(fileFont);
            textRight = box.left();
            separatorRight = box.right();
        }
    }

    const bool missing = file->status() == 2 && !file->fileExists();
    painter->setPen(missing ? kGrey : QColor(Qt::black));
    const int textTop = iconTop;
    painter->drawText(textLeft, textTop + fileMetrics.ascent(), file->elidedName(textRight - textLeft, fileMetrics));
    // The second line starts one text height plus lineGap below the name: 18 + 16 = 34 pixels for
    // an 18 pixel font, unscaled.
    const int secondTop = textTop + fileMetrics.height() + lineGap;
    if (file->status() == 3) {
        painter->setPen(Qt::red);
        painter->drawText(textLeft, secondTop + fileMetrics.ascent(), BrowserStyle::webFileFailedText());
    } else if (missing) {
        painter->setPen(kGrey);
        painter->drawText(textLeft, secondTop + fileMetrics.ascent(), BrowserStyle::webFileMissedText());
    } else {
        painter->setPen(kGrey);
        painter->drawText(textLeft, secondTop + fileMetrics.ascent(), file->sizeText());
    }

    // No line between a day's last file and the next day's header; the very
    // last file keeps its line.
    const QModelIndex dayIndex = index.parent();
    // A file without a day, or a day without a root, counts as being in the last day and so keeps
    // its line. With two days of two files each, only the first day's second file goes without.
    auto* day = itemAt(dayIndex);
    auto* root = day ? qobject_cast<ModelItemBase*>(day->parent()) : nullptr;
    const bool lastOfDay = day && day->isLastChild(file);
    const bool lastDay = !root || root->isLastChild(day);
    if (!lastOfDay || lastDay) {
        // The pixels of a one-pixel line with square ends from the content's
        // left to separatorRight (the same at any pixel ratio), filled
        // rather than stroked.
        const int left = std::min(c.left(), separatorRight);
        // The smaller edge and the absolute width keep the rectangle valid in a very narrow row:
        // from 58 to 40 it starts at 40 and is 19 wide.
        painter->fillRect(QRectF(left - 0.5, r.bottom() - 0.5, qAbs(separatorRight - c.left()) + 1, 1.0),
                          kSeparator);
    }
    painter->restore();
}

// The link is written only on a hit, so the caller must pass it in as null.
void DownloadFileDelegate::hitTest(const QPoint& point, const QRect& rowRect, const QModelIndex& index,
                                   Qt::CursorShape& cursor, ILink*& link) const {
    ModelItemBase* item = itemAt(index);
    if (!item || item->type() != 2) {
        return;
    }
    auto* file = static_cast<ModelItemFile*>(item);
    if (removeIconRect(rowRect).contains(point)) {
        link = new RemoveLink(file->key());
        cursor = Qt::PointingHandCursor;
        return;
    }
    // Set before the link test, so each miss below leaves the arrow.
    cursor = Qt::ArrowCursor;
    // A missing file's row draws no link, so it has none to press either.
    const QString text = linkTextOf(file);
    if (text.isEmpty() || !linkRect(contentRect(rowRect), text).contains(point)) {
        return;
    }
    // A non-empty link text leaves only two cases: status 3, or status 2 with its file present.
    if (file->status() == 3) {
        link = new RedownloadLink(file->key());
    } else {
        link = new OpenInFolderLink(file->key());
    }
    cursor = Qt::PointingHandCursor;
}

// The shape starts as the current cursor, which is what day rows keep, as hitTest returns early
// for them.
ILink* TreeView::linkAt(const QPoint& pos, const QModelIndex& index, Qt::CursorShape& shape) {
    update(index);
    shape = cursor().shape();
    ILink* link = nullptr;
    if (auto* delegate = qobject_cast<DownloadFileDelegate*>(itemDelegate())) {
        delegate->hitTest(pos, visualRect(index), index, shape, link);
    }
    return link;
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    Qt::CursorShape shape;
    ILink* link = linkAt(event->pos(), index, shape);
    if (!link) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // The tree hands a double click's second press on here as a press, as
    // this view kept the first from it: only the first press acts.
    if (event->type() == QEvent::MouseButtonDblClick) {
        delete link;
        return;
    }
    // The callback runs before trigger returns, and its key refers to the link's own field, so the
    // link is deleted only afterwards. A press with another button emits nothing, yet still does
    // not reach the base view.
    link->trigger(event->button(), [this](const QString& action, const QString& key) {
        if (action == QLatin1String("openfilefolder")) {
            emit openFileFoler(key);
        } else if (action == QLatin1String("redownloadfile")) {
            emit redownloadFile(key);
        } else if (action == QLatin1String("removedownloadfile")) {
            emit removeDownloadFile(key);
        }
    });
    delete link;
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        return;
    }
    Qt::CursorShape shape;
    // The link is made only to learn the shape; deleting null when there is none is harmless.
    delete linkAt(event->pos(), index, shape);
    setCursor(shape);
}

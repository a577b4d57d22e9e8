/*
 * Shows the application's wallpapers as a grid of thumbnails and applies the one that is clicked.
 * BackgroundInner fills the shared wallpaper list if it is empty, paints it and turns a mouse
 * release into an index, which it hands to the box through a callback. The box then passes the
 * wallpaper to the main widget, tells an open settings page and closes. Painting and hit testing
 * both rely on BackgroundBox::tileRect, so what is seen and what can be clicked stay the same.
 */
#include "boxes/background_box.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "app/services.h"
#include "app/window_pages.h"
#include "gui/gui_media.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <functional>

namespace {

constexpr int kColumns = 3;

// Rounds up, so a partly filled row counts: 3 papers give 5 / 3 = 1 row, 4 give 6 / 3 = 2, and
// none give 0.
int rowsFor(int count) {
    return (count + kColumns - 1) / kColumns;
}

// The picture repeated over a thumbnail: both built-in backgrounds are
// tiles.
QPixmap thumbnailOf(const QImage &picture) {
    const QSize tile = boxBackgroundTileSize;
    // The pixmap is made in device pixels and then told its ratio, so the painter below works in
    // interface units and the tile rectangle fills it exactly.
    QPixmap thumb(tile * retinaFactor);
    thumb.setDevicePixelRatio(retinaFactor);
    // The fill also serves a picture that could not be loaded: tiling a null pixmap draws nothing,
    // which leaves a plain thumbnail.
    thumb.fill(windowBg.color());
    QPainter p(&thumb);
    p.drawTiledPixmap(QRect(QPoint(), tile), QPixmap::fromImage(picture));
    return thumb;
}

// The chooser shows the wallpapers the application holds; until it holds
// some, they are the built-in default and plain backgrounds.
void fillWallPapers() {
    // This is the application's own list, not a copy, so the built-in papers added here stay after
    // the box is gone and the next box finds the list filled.
    std::vector<std::unique_ptr<App::WallPaper>> &papers = App::wallPapers();
    if (!papers.empty()) {
        return;
    }
    const std::pair<qint32, QString> builtIn[] = {{App::kDefaultBackgroundId, styleBackgroundPath},
                                                  {App::kInitialBackgroundId, styleBackground0Path}};
    for (const auto &[id, path] : builtIn) {
        auto paper = std::make_unique<App::WallPaper>();
        paper->id = id;
        paper->thumb = thumbnailOf(QImage(path));
        papers.push_back(std::move(paper));
    }
}

// The thumbnails in rows of three; a release over one chooses it.
class BackgroundInner : public QWidget {
public:
    explicit BackgroundInner(std::function<void(int)> chosen) : chosen_(std::move(chosen)) {
        // Must come before the resize, which takes the number of rows from the list.
        fillWallPapers();
        setCursor(Qt::PointingHandCursor);
        const int padding = int(boxBackgroundPadding);
        const QSize tile = boxBackgroundTileSize;
        // Padding stands before each tile and once more after the last, both across and down.
        resize(kColumns * (tile.width() + padding) + padding,
               rowsFor(int(App::wallPapers().size())) * (tile.height() + padding) + padding);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        const int index = indexAt(e->pos());
        if (e->button() == Qt::LeftButton && index >= 0) {
            chosen_(index);
        }
    }
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.fillRect(e->rect(), windowBg.brush());
        const auto &papers = App::wallPapers();
        const QPixmap &sprite = guiMedia().sprite;
        // The sprite rectangle is in the picture's pixels; dividing by the ratio gives the size on
        // screen, so a 40 pixel tick at ratio 2 takes 20. A null sprite has no tick to draw and
        // just divides by 1.
        const QSize tick = boxBackgroundChosen.size() / (sprite.isNull() ? 1. : sprite.devicePixelRatio());
        for (int i = 0; i < int(papers.size()); ++i) {
            const QRect tile = BackgroundBox::tileRect(i);
            if (!tile.intersects(e->rect())) {
                continue;
            }
            // A thumbnail made at another interface scale still fills its place.
            p.drawPixmap(tile, papers[i]->thumb);
            if (papers[i]->id == App::chatBackground().id && !sprite.isNull()) {
                // QRect's right and bottom are the last pixels inside, hence the + 1 that puts the
                // tick flush into the tile's corner.
                p.drawPixmap(tile.right() + 1 - tick.width(), tile.bottom() + 1 - tick.height(), sprite,
                             boxBackgroundChosen.x(), boxBackgroundChosen.y(), boxBackgroundChosen.width(),
                             boxBackgroundChosen.height());
            }
        }
    }

private:
    // Gives -1 for the gaps, the margins and the empty places of the last row. With tiles of 100
    // and a padding of 10, x 115 gives column 105 / 110 = 0, but that tile ends at 109, so the
    // point misses.
    int indexAt(const QPoint &point) const {
        const int padding = int(boxBackgroundPadding);
        const QSize tile = boxBackgroundTileSize;
        // Needed before the divisions, which round towards zero and would put a slightly negative
        // offset into column or row 0.
        if (point.x() < padding || point.y() < padding) {
            return -1;
        }
        const int column = (point.x() - padding) / (tile.width() + padding);
        const int row = (point.y() - padding) / (tile.height() + padding);
        const int index = row * kColumns + column;
        const bool onTile = column < kColumns && BackgroundBox::tileRect(index).contains(point);
        return onTile && index < int(App::wallPapers().size()) ? index : -1;
    }

    std::function<void(int)> chosen_;
};

}  // namespace

BackgroundBox::BackgroundBox()
    : ItemListBox(int(baseBoxWideWidth) + int(boxBackgroundScroll.thickness), boxBackgroundScroll,
                  langText(lng_backgrounds_header), langText(lng_cancel), baseBoxCancelButton) {
    auto inner = std::make_unique<BackgroundInner>([this](int index) { onBackgroundChosen(index); });
    // The height of one row with its padding above and below, or the whole list if that is lower.
    const int firstRow = qMin(inner->height(), QSize(boxBackgroundTileSize).height() + 2 * int(boxBackgroundPadding));
    setList(std::move(inner), firstRow, int(boxMaxListHeight));
}

BackgroundBox::~BackgroundBox() = default;

// Index 4 lies in column 4 % 3 = 1 and row 4 / 3 = 1, the middle of the second row.
QRect BackgroundBox::tileRect(int index) {
    const int padding = int(boxBackgroundPadding);
    const QSize tile = boxBackgroundTileSize;
    return QRect(padding + (index % kColumns) * (tile.width() + padding),
                 padding + (index / kColumns) * (tile.height() + padding), tile.width(), tile.height());
}

// The main widget, the window and its settings page may each be absent and are then passed over.
// The box closes in any case, even for an index outside the list.
void BackgroundBox::onBackgroundChosen(int index) {
    const auto &papers = App::wallPapers();
    if (index >= 0 && index < int(papers.size())) {
        if (App::MainWidgetSeam *widget = App::mainWidget()) {
            widget->setChatBackground(*papers[size_t(index)]);
        }
        App::MainWindowSeam *window = App::mainWindow();
        if (App::WindowPage *settings = window ? window->settingsPage() : nullptr) {
            settings->backgroundChosen();
        }
    }
    emit closed();
}

/*
 * Shows the toolkit's buttons as a table, one row per kind and one column per state, beside a long
 * list, image variants and a popup menu. The constructor hands addStates() a small factory per
 * row; it makes six widgets, places them and lets applyState() send the events that bring each
 * into its look. The window is also the list's delegate and data source, so the list calls back
 * into it for the row count, the heights and the painting. The image variants are no widgets:
 * paintEvent() draws them from the picture made in the constructor.
 */
#include "gallery_window.h"

#include "gui/box_button.h"
#include "gui/flat_button.h"
#include "gui/flat_checkbox.h"
#include "gui/iconed_button.h"
#include "gui/image.h"
#include "gui/link_button.h"
#include "gui/gui_media.h"
#include "gui/image_button.h"
#include "gui/popup_menu.h"
#include "gui/radiobutton.h"
#include "gui/side_toggle_button.h"
#include "painting/scaled.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Both the list's length and the total written in each row's text.
constexpr int kRows = 10000;
// Indexed by the state number, so the order has to match the tests in applyState() and the count
// the loop in addStates().
const char *kStates[] = {"rest", "hover", "pressed", "disabled", "checked", "focused"};

// Puts a widget into a state by the events a user would cause.
void applyState(QWidget *w, int state) {
    // A widget that is not a Button keeps its rest look in all columns.
    Button *button = qobject_cast<Button *>(w);
    if (!button) {
        return;
    }
    const QPoint inside(2, 2);
    // A press is preceded by an enter event, as with a real mouse, so that the button is hovered
    // before it is pressed.
    if (state == 1 || state == 2) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w, &enter);
    }
    if (state == 2) {
        // No release follows, so the button stays down for as long as the window is shown.
        QMouseEvent press(QEvent::MouseButtonPress, inside, w->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    if (state == 3) {
        button->setDisabled(true);
    }
    if (state == 4) {
        // Only these two kinds are given a checked state here; other buttons look the same in this
        // column as at rest.
        if (auto *box = qobject_cast<FlatCheckbox *>(w)) {
            box->setChecked(true);
        } else if (auto *radio = qobject_cast<Radiobutton *>(w)) {
            radio->setChecked(true);
        }
    }
    if (state == 5) {
        w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus();
    }
}

// Works on a copy, so that historyFileButton itself keeps its width for its other users.
FlatButtonStyle galleryFlatStyle() {
    FlatButtonStyle st = historyFileButton;
    st.width = -App::scaled(24);
    return st;
}

} // namespace

GalleryWindow::GalleryWindow() {
    setWindowTitle(QStringLiteral("Toolkit gallery"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // Numbers the rows from 0 in the order of the calls. Row 0 also gets the column headings, so
    // one call has to use it.
    int row = 0;
    addStates(row++, "FlatButton", [](QWidget *p) { return new FlatButton(p, QStringLiteral("Send"), galleryFlatStyle()); });
    addStates(row++, "BoxButton", [](QWidget *p) { return new BoxButton(p, QStringLiteral("Save"), boxLabelsButton); });
    addStates(row++, "LinkButton",
              [](QWidget *p) { return new LinkButton(p, QStringLiteral("Open link"), dialogsAddressLink); });
    addStates(row++, "IconedButton", [](QWidget *p) { return new IconedButton(p, chatReplyCancelButton); });
    addStates(row++, "FlatCheckbox", [](QWidget *p) {
        return new FlatCheckbox(p, QStringLiteral("Notify"), false, defaultFlatCheckboxStyle);
    });
    // Gives each radio button a group of its own, so that checking one doesn't clear another: in
    // the first window gallery0 to gallery5, then galleryFlat6 to galleryFlat11. Being static, it
    // can be used in the lambdas without a capture.
    static int radioGroup = 0;
    addStates(row++, "Radiobutton", [](QWidget *p) {
        return new Radiobutton(p, QStringLiteral("gallery%1").arg(radioGroup++), 1, QStringLiteral("Choice"), false);
    });
    addStates(row++, "RadioVoteType", [](QWidget *p) { return new RadioVoteTypeBtn(p, QStringLiteral("Single")); });
    addStates(row++, "FlatRadiobutton", [](QWidget *p) {
        return new FlatRadiobutton(p, QStringLiteral("galleryFlat%1").arg(radioGroup++), 1, QStringLiteral("Option"),
                                   false, defaultFlatCheckboxStyle);
    });
    addStates(row++, "MaskedButton", [](QWidget *p) { return new MaskedButton(p, chatHistoryToEndButton); });
    addStates(row++, "ImageButton", [](QWidget *p) { return new ImageButton(p, guiMedia().checked); });
    addStates(row++, "PellidoraBGBtn", [](QWidget *p) {
        return new PellidoraBGBtn(p, QStringLiteral("Sign in"), galleryFlatStyle(), guiMedia().voteTypeSelected);
    });
    for (const int direction : {0, 2}) {
        auto *toggle = new SideToggleBtn(this, direction, QColor(136, 204, 243));
        toggle->setGeometry(App::scaled(direction ? 510 : 480), App::scaled(660), App::scaled(20), App::scaled(60));
    }

    // The window passes itself as parent, delegate and data source. The list may call back while
    // this constructor still runs, so itemCount() and setupItem() must not rely on picture_, which
    // is set further down.
    list_ = std::make_unique<ListView>(this, this, this);
    list_->setGeometry(App::scaled(760), App::scaled(20), App::scaled(300), App::scaled(620));
    list_->reload();
    // Index 3 is the row that paintItem() labels "Row 4".
    list_->select(3);

    QImage photo(App::scaled(96), App::scaled(96), QImage::Format_ARGB32_Premultiplied);
    {
        // A new QImage has undefined pixels, so the gradient has to cover it all. The block ends
        // the painter before the image is turned into a pixmap.
        QPainter p(&photo);
        QLinearGradient gradient(0, 0, photo.width(), photo.height());
        gradient.setColorAt(0, QColor(64, 160, 220));
        gradient.setColorAt(1, QColor(240, 120, 60));
        p.fillRect(photo.rect(), gradient);
    }
    picture_.reset(imageFromPixmap(QPixmap::fromImage(photo), "PNG"));
    resize(App::scaled(1100), App::scaled(780));
}

void GalleryWindow::addStates(int row, const char *title, const std::function<QWidget *(QWidget *)> &make) {
    // Rows are 56 apart and columns 104: unscaled, row 2 starts at 40 + 112 = 152 and state 3 at
    // 130 + 312 = 442.
    const int top = App::scaled(40) + row * App::scaled(56);
    QLabel *label = new QLabel(QString::fromLatin1(title), this);
    label->move(App::scaled(10), top);
    for (int state = 0; state < 6; ++state) {
        if (row == 0) {
            QLabel *head = new QLabel(QString::fromLatin1(kStates[state]), this);
            head->move(App::scaled(130) + state * App::scaled(104), App::scaled(12));
        }
        QWidget *w = make(this);
        w->move(App::scaled(130) + state * App::scaled(104), top);
        // Comes after the move, since the press event carries a global position worked out from
        // the widget's place.
        applyState(w, state);
    }
}

void GalleryWindow::showMenu() {
    // Depends on where the window is on the screen, so the window should be shown and placed
    // before.
    openMenuAt(mapToGlobal(QPoint(App::scaled(560), App::scaled(640))));
}

void GalleryWindow::contextMenuEvent(QContextMenuEvent *e) {
    openMenuAt(e->globalPos());
}

void GalleryWindow::openMenuAt(const QPoint &globalPos) {
    // The menu deletes itself once it hides.
    auto *menu = new PopupMenu(defaultPopupMenuStyle);
    // The text after the tab is shown as the shortcut. With neither receiver nor member, choosing
    // an entry triggers nothing in this window.
    menu->addAction(QStringLiteral("Copy\tCtrl+C"), nullptr, nullptr);
    menu->addAction(QStringLiteral("Paste\tCtrl+V"), nullptr, nullptr)->setEnabled(false);
    QAction *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    menu->addAction(QStringLiteral("Select all"), nullptr, nullptr);
    menu->popup(globalPos, nullptr, true);
}

void GalleryWindow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int size = App::scaled(72), top = App::scaled(660), skip = App::scaled(88);
    int x = App::scaled(10);
    p.drawPixmap(x, top, picture_->pix(size, size));
    // x moves on inside the argument, so the order of these calls sets the places: unscaled 10,
    // 98, 186, 274 and 362, with 16 between pictures 72 wide.
    p.drawPixmap(x += skip, top, picture_->pixRounded(size, size));
    p.drawPixmap(x += skip, top, picture_->pixCircled(size, size));
    p.drawPixmap(x += skip, top, picture_->pixBlurred(size));
    p.drawPixmap(x += skip, top, picture_->pixFitted(size / 2, size, size, size));
}

// Draws from (0, 0), so the painter has to arrive already moved to the row's corner.
void GalleryWindow::paintItem(QPainter &p, ListView *view, int index, int state) {
    const ListViewItem *item = view->inner().item(index);
    const QRect r(0, 0, item->width, item->height);
    // The state is a set of bits. A row both selected and hovered gets the selected colour, as
    // that is tested first.
    p.fillRect(r, (state & ItemStateSelected) ? QColor(0xED, 0xF2, 0xF5)
                  : (state & ItemStateHover)  ? QColor(0xF5, 0xF5, 0xF5)
                                              : QColor(Qt::white));
    p.setPen(Qt::black);
    p.setFont(baseFont->font);
    p.drawText(r.adjusted(App::scaled(12), 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Row %1 of %2").arg(index + 1).arg(kRows));
}

int GalleryWindow::itemCount(ListView *) {
    return kRows;
}

void GalleryWindow::setupItem(ListView *view, int index, int) {
    // Heights repeat as 28, 38 and 48, so a row's place can't be had by multiplying: index 4 gives
    // 4 % 3 = 1 and a height of 38.
    view->inner().item(index)->height = App::scaled(28 + (index % 3) * 10);
}

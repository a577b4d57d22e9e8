/*
 * Shows a list of QActions as a popup window with painted rows and nested child menus. The rows
 * live in parallel lists (actions, child menus, texts, shortcuts) that addAction and dropRow must
 * change together. Mouse and keyboard handlers move one selection, and activate either opens the
 * selected row's child or hides the menus and triggers the action. Open menus are linked both
 * ways, through parentMenu_ and childMenuIndex_, and hideMenu follows these links. A menu with
 * deleteOnHide_ set deletes itself once hidden.
 */
#include "gui/popup_menu.h"

#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "gui/painter_text.h"
#include "gui/repaint_hidden.h"
#include "platform/translucent_windows.h"
#include "style/style_aliases.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>

PopupMenu::PopupMenu(const PopupMenuStyle &st)
    : st_(&st), shadow_(st.shadowSprite), opacity_(1.),
      hideAnimation_(new AnimationFuncOwned<PopupMenu>(this, &PopupMenu::fadeStep)) {
    setUp();
}

// Takes over the QMenu, which the destructor deletes, and shows its actions without owning them.
PopupMenu::PopupMenu(QMenu *menu)
    : st_(&defaultPopupMenuStyle), menu_(menu), shadow_(defaultPopupMenuStyle.shadowSprite), opacity_(1.),
      hideAnimation_(new AnimationFuncOwned<PopupMenu>(this, &PopupMenu::fadeStep)) {
    setUp();
    // The menu of a text field belongs to the field: when the field goes
    // while the menu is up, the menu closes.
    connect(menu, &QObject::destroyed, this, [this] { hideMenu(true); });
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        addAction(action);
    }
}

PopupMenu::~PopupMenu() {
    // Rows are no longer dropped one by one as their actions go below.
    for (QAction *action : actions_) {
        disconnect(action, nullptr, this, nullptr);
    }
    if (menu_) {
        disconnect(menu_, nullptr, this, nullptr);
    }
    // Actions of other owners (a QMenu's, a caller's) stay theirs. They go
    // before the child menus, whose QMenus may take a row's action with them.
    for (QAction *action : actions_) {
        if (action->parent() == this) {
            delete action;
        }
    }
    for (PopupMenu *child : childMenus_) {
        delete child;
    }
    delete menu_.data();
}

void PopupMenu::setUp() {
    // Where the screen cannot show through, the shadow's margin would be a
    // black frame: a thin line in the separators' colour edges the body then.
    translucent_ = Platform::translucentWindowsSupported();
    const int s = shadow_.depth() / intRetinaFactor;
    const int o = int(st_->shadowOffset);
    // With a shadow depth of 12 and an offset of 2 this gives left 10, top 8, right 10 and bottom
    // 12, as the shadow lies lower than the body.
    bodyMargins_ = translucent_ ? QMargins(s - o, s - 2 * o, s - o, s) : QMargins(1, 1, 1, 1);
    itemHeight_ = (st_->itemFont.isNull() ? 0 : st_->itemFont->height) + st_->itemMargins.top() +
                  st_->itemMargins.bottom();
    separatorHeight_ = int(st_->separatorMargins.top() + st_->separatorThickness + st_->separatorMargins.bottom());
    // The height of a menu without rows; addAction adds one row to it, and dropRow counts it anew
    // with the same sum.
    resize(int(st_->minWidth), int(2 * st_->verticalSkip + bodyMargins_.top() + bodyMargins_.bottom()));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    setMouseTracking(true);
    hide();
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
}

// The new action is a child of this menu, so the destructor deletes it. `member` is a SLOT() or
// SIGNAL() string; without a receiver the caller can connect to the returned action.
QAction *PopupMenu::addAction(const QString &text, const QObject *receiver, const char *member) {
    QAction *action = new QAction(text, this);
    if (receiver && member) {
        connect(action, SIGNAL(triggered(bool)), receiver, member);
    }
    return addAction(action);
}

QAction *PopupMenu::addAction(QAction *action) {
    connect(action, &QAction::changed, this, &PopupMenu::actionChanged);
    connect(action, &QObject::destroyed, this, &PopupMenu::dropRow);
    actions_.push_back(action);
    PopupMenu *child = nullptr;
    if (action->menu()) {
        child = new PopupMenu(action->menu());
        // The parent keeps its child menus to open them again, so a child must not delete itself
        // when hidden.
        child->deleteOnHide_ = false;
    }
    childMenus_.push_back(child);
    texts_.append(QString());
    shortcutTexts_.append(QString());
    const int w = processAction(action, int(actions_.size()) - 1, width());
    resize(w, height() + (action->isSeparator() ? separatorHeight_ : itemHeight_));
    update();
    return action;
}

PopupMenu *PopupMenu::childMenu(int index) const {
    return (index >= 0 && index < int(childMenus_.size())) ? childMenus_[size_t(index)] : nullptr;
}

// "&Copy" becomes "Copy", "A && B" becomes "A & B" and "Undo(&U)" becomes "Undo"; a lone & at the
// end is dropped.
QString withoutMnemonic(const QString &text) {
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            shown += c;
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            shown += c;
            ++i;
        } else if (i > 0 && text.at(i - 1) == QLatin1Char('(') && i + 2 < text.size() &&
                   text.at(i + 2) == QLatin1Char(')')) {
            // "(&U)" after a translated text goes whole.
            shown.chop(1);
            i += 2;
        }
    }
    return shown;
}

// Stores the texts to paint for one row and returns the given width, widened if this row needs
// more, up to the style's maximum. actionChanged feeds the result of one row into the next.
int PopupMenu::processAction(QAction *action, int index, int width) {
    if (action->isSeparator() || action->text().isEmpty() || st_->itemFont.isNull()) {
        texts_[index] = shortcutTexts_[index] = QString();
        return width;
    }
    const QFont &font = st_->itemFont->font;
    const QStringList parts = action->text().split(QLatin1Char('\t'));
    const QString item = withoutMnemonic(parts.at(0));
    const QString shortcut = parts.size() > 1 ? parts.at(1) : QString();
    const int tw = App::textWidth(item, font);
    const QMargins &m = st_->itemMargins;
    int needed = bodyMargins_.left() + m.left() + tw + m.right() + bodyMargins_.right();
    if (childMenus_[size_t(index)]) {
        needed += m.left() + st_->submenuArrow.width() / intRetinaFactor;
    } else if (!shortcut.isEmpty()) {
        needed += m.left() + App::textWidth(shortcut, font);
    }
    QString shown = item;
    if (width <= needed) {
        if (needed <= int(st_->maxWidth)) {
            width = needed;
        } else {
            width = int(st_->maxWidth);
            // Only the item text gives way: a text 300 wide, 360 needed in all and a maximum of
            // 300 leave it 300 - 60 = 240.
            shown = st_->itemFont->metrics.elidedText(item, Qt::ElideRight, tw - (needed - width));
        }
    }
    texts_[index] = shown;
    shortcutTexts_[index] = shortcut;
    return width;
}

void PopupMenu::actionChanged() {
    // Starting from the minimum lets the menu shrink again, which addAction, starting from the
    // present width, does not.
    int w = int(st_->minWidth);
    for (size_t i = 0; i < actions_.size(); ++i) {
        w = processAction(actions_[i], int(i), w);
    }
    if (w != width()) {
        resize(w, height());
    }
    update();
}

void PopupMenu::dropRow(QObject *action) {
    // The action is half destroyed: it is only compared, never asked.
    const auto row = std::find(actions_.begin(), actions_.end(), action);
    if (row == actions_.end()) {
        return;
    }
    const int index = int(row - actions_.begin());
    if (PopupMenu *child = childMenus_[size_t(index)]) {
        // Hidden while parentMenu_ is still set, so that hideMenu can clear this menu's
        // childMenuIndex_. The pointer is cut afterwards because the child outlives this call.
        child->hideMenu(true);
        child->parentMenu_ = nullptr;
        // Later: its QMenu may be the one being destroyed, with this action.
        child->deleteLater();
    }
    // Indexes follow their rows: when row 2 goes, 2 becomes -1, 4 becomes 3 and 1 stays.
    for (int *state : {&selected_, &childMenuIndex_}) {
        *state = *state == index ? -1 : *state > index ? *state - 1 : *state;
    }
    actions_.erase(row);
    childMenus_.erase(childMenus_.begin() + index);
    texts_.removeAt(index);
    shortcutTexts_.removeAt(index);
    resize(width(), int(2 * st_->verticalSkip + bodyMargins_.top() + bodyMargins_.bottom()) + itemY(INT_MAX));
    actionChanged();
}

int PopupMenu::rowHeight(int index) const {
    return actions_[size_t(index)]->isSeparator() ? separatorHeight_ : itemHeight_;
}

int PopupMenu::itemY(int index) const {
    int y = 0;
    for (int i = 0; i < qMin(index, int(actions_.size())); ++i) {
        y += rowHeight(i);
    }
    return y;
}

QRect PopupMenu::rowRect(int index) const {
    return QRect(bodyMargins_.left(), int(bodyMargins_.top() + st_->verticalSkip + itemY(index)),
                 width() - bodyMargins_.left() - bodyMargins_.right(), rowHeight(index));
}

QRect PopupMenu::rowArea() const {
    const int skip = int(st_->verticalSkip);
    return inner_.marginsRemoved(QMargins(0, skip, 0, skip));
}

bool PopupMenu::isSelectable(int index) const {
    const QAction *action = actions_[size_t(index)];
    return action->isEnabled() && !action->isSeparator();
}

void PopupMenu::setSelected(int index) {
    if (index >= int(actions_.size())) {
        index = -1;
    }
    if (index == selected_) {
        return;
    }
    if (selected_ >= 0) {
        update(rowRect(selected_));
    }
    selected_ = index;
    // Hovering opens a child at once, while the keyboard waits for activate. selected_ is set
    // first because openChildMenu reads it.
    if (mouseSelection_) {
        openChildMenu(false);
    }
    if (selected_ >= 0) {
        update(rowRect(selected_));
    }
}

void PopupMenu::selectFromMouse() {
    if (!mouseSelection_) {
        return;
    }
    const int y = mapFromGlobal(mousePos_).y() - int(bodyMargins_.top() + st_->verticalSkip);
    int row = -1;
    // With rows 30, 7 and 30 high, y 36 lies past the first bottom, 30, but not the second, 37:
    // row 1, or none if that is a separator.
    if (y >= 0) {
        int bottom = 0;
        for (int i = 0; i < int(actions_.size()); ++i) {
            bottom += rowHeight(i);
            if (bottom > y) {
                row = isSelectable(i) ? i : -1;
                break;
            }
        }
    }
    setSelected(row);
}

void PopupMenu::clearMouseSelection() {
    // While a child is open its row stays selected, so the pointer can travel over to the child.
    if (mouseSelection_ && childMenuIndex_ < 0) {
        mouseSelection_ = false;
        setSelected(-1);
    }
}

void PopupMenu::mouseMoveEvent(QMouseEvent *e) {
    // Events handed up from a child carry that child's local position, so the global one is mapped
    // into this menu.
    if (rowArea().contains(mapFromGlobal(e->globalPos()))) {
        mouseSelection_ = true;
        mousePos_ = e->globalPos();
        selectFromMouse();
    } else {
        clearMouseSelection();
        if (parentMenu_) {
            parentMenu_->mouseMoveEvent(e);
        }
    }
}

void PopupMenu::mousePressEvent(QMouseEvent *e) {
    mouseMoveEvent(e);
    if (inner_.contains(mapFromGlobal(e->globalPos()))) {
        activate(false);
    } else if (parentMenu_) {
        parentMenu_->mousePressEvent(e);
    } else {
        hideMenu(false);
    }
}

void PopupMenu::enterEvent(QEvent *e) {
    if (!rowArea().contains(mapFromGlobal(QCursor::pos()))) {
        clearMouseSelection();
    }
    KWidget::enterEvent(e);
}

void PopupMenu::leaveEvent(QEvent *e) {
    clearMouseSelection();
    KWidget::leaveEvent(e);
}

void PopupMenu::keyPressEvent(QKeyEvent *e) {
    // Keys go down the chain of open children to the last one.
    if (PopupMenu *child = childMenu(childMenuIndex_)) {
        child->keyPressEvent(e);
        return;
    }
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        activate(true);
        return;
    }
    if (key == Qt::Key_Escape) {
        // A child closes alone and at once, as the fast form does not climb to the parent.
        hideMenu(parentMenu_ != nullptr);
        return;
    }
    const int count = int(actions_.size());
    if (key == Qt::Key_Right) {
        if (childMenu(selected_)) {
            activate(true);
        } else if (selected_ < 0 && parentMenu_ && count) {
            mouseSelection_ = false;
            setSelected(0);
        }
    } else if (key == Qt::Key_Left) {
        if (parentMenu_) {
            hideMenu(true);
        }
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && count) {
        const int delta = key == Qt::Key_Down ? 1 : -1;
        // With nothing selected, Down starts from the last row and Up from the first, so one step
        // wraps round: of 3 rows, (2 + 1 + 3) % 3 = 0 and (0 - 1 + 3) % 3 = 2. The loop ends after
        // one full round when no other row can be selected.
        const int start = (selected_ >= 0 && selected_ < count) ? selected_ : (delta > 0 ? count - 1 : 0);
        int row = start;
        do {
            row = (row + delta + count) % count;
        } while (row != start && !isSelectable(row));
        if (isSelectable(row)) {
            mouseSelection_ = false;
            setSelected(row);
        }
    }
}

void PopupMenu::activate(bool byKeyboard) {
    if (!byKeyboard && !mouseSelection_) {
        return;
    }
    if (selected_ < 0 || selected_ >= int(actions_.size()) || !actions_[size_t(selected_)]->isEnabled()) {
        return;
    }
    if (PopupMenu *child = childMenu(selected_)) {
        if (childMenuIndex_ == selected_ && child->isVisible()) {
            child->hideMenu(true);
        } else {
            openChildMenu(byKeyboard);
        }
        return;
    }
    QAction *action = actions_[size_t(selected_)];
    hideMenu(false);
    // A slot may run its own event loop, in which the fade can end and hide this menu. hideEvent
    // then only sets deleteLaterPending_, and the deletion is asked for below, once the action has
    // returned.
    triggering_ = true;
    action->activate(QAction::Trigger);
    triggering_ = false;
    if (deleteLaterPending_) {
        deleteLaterPending_ = false;
        deleteLater();
    }
}

void PopupMenu::openChildMenu(bool byKeyboard) {
    if (PopupMenu *open = childMenu(childMenuIndex_)) {
        open->hideMenu(true);
    }
    childMenuIndex_ = -1;
    PopupMenu *child = childMenu(selected_);
    if (!child) {
        return;
    }
    // The child's window starts one left margin before this body's right edge, so that the bodies
    // touch: a window at 100 with margins of 10 and a body 200 wide gives 300, and the child's
    // body begins at 310.
    const QPoint at((inner_.width() - bodyMargins_.left()) + inner_.left() + x(),
                    y() + int(inner_.top() + st_->verticalSkip + itemY(selected_)));
    childMenuIndex_ = selected_;
    child->popup(at, this, byKeyboard);
}

void PopupMenu::popup(const QPoint &p, PopupMenu *parentMenu, bool byKeyboard) {
    parentMenu_ = parentMenu;
    int x = p.x(), y = p.y() - bodyMargins_.top();
    QScreen *screen = QGuiApplication::screenAt(p);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect r = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const int w = width(), h = height();
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    if (x + w - bodyMargins_.right() > right) {
        // A child menu opens at the left of its parent when that fits.
        const int flipped =
            parentMenu ? x - w - parentMenu->width() + 2 * (bodyMargins_.left() + bodyMargins_.right()) : r.x() - 1;
        // A top menu's flipped value is one short of the screen, so it is pushed back instead:
        // right edge 1920, width 220 and margin 10 give 1710, where the body ends at 1920. A child
        // at 1790, with both menus 220 wide and margins of 10, flips to 1790 - 440 + 40 = 1390,
        // and its body ends at 1600, where the parent's begins.
        x = flipped >= r.x() ? flipped : right - w + bodyMargins_.right();
    }
    if (y + h - bodyMargins_.bottom() > bottom) {
        // A child slides up until its body fits, while a top menu opens upwards from the point.
        // The clamp after this keeps the top edge on the screen.
        y = parentMenu ? bottom - h + bodyMargins_.bottom() : p.y() - h + bodyMargins_.bottom();
    }
    y = qMax(y, r.y());
    move(x, y);

    // Set before setSelected, which opens child menus only in mouse mode.
    mouseSelection_ = !byKeyboard;
    setSelected((byKeyboard && !actions_.empty()) ? 0 : -1);

    psForceRepaintHidden(this);
    show();
    raise();
    activateWindow();

    // Reopened during a fade: left running, the animation would hide the menu again at its end,
    // and until then paintEvent would draw the cached picture.
    if (hideAnimation_.animating()) {
        animationStop(&hideAnimation_);
        cache_ = QPixmap();
    }
    opacity_ = anim::fvalue(1.);
}

// Works down the chain of open children and, unless `fast`, also up through the parents. The
// parent's link to this menu is cut first, so the parent's own walk does not come back down into
// it.
void PopupMenu::hideMenu(bool fast) {
    for (PopupMenu *menu = this; menu && !menu->isHidden();) {
        PopupMenu *parent = menu->parentMenu_;
        if (parent && !menu->hideAnimation_.animating() && parent->childMenu(parent->childMenuIndex_) == menu) {
            parent->childMenuIndex_ = -1;
        }
        // An opaque menu would fade to black, not to what lies under it.
        if (fast || !menu->translucent_) {
            if (menu->hideAnimation_.animating()) {
                animationStop(&menu->hideAnimation_);
            }
            menu->opacity_ = anim::fvalue(0.);
            menu->hide();
        } else {
            if (!menu->hideAnimation_.animating()) {
                // The picture is taken before the animation starts, because from then on
                // paintEvent draws cache_ and no rows.
                menu->cache_ = grabWidget(menu);
                menu->opacity_.start(0.);
                animationStart(&menu->hideAnimation_);
            }
        }
        // A row chosen in a child menu closes the menus it was opened from,
        // whether they fade or go at once.
        if (!fast && parent && !parent->hideAnimation_.animating()) {
            parent->hideMenu(false);
        }
        menu = menu->childMenu(menu->childMenuIndex_);
    }
}

bool PopupMenu::fadeStep(double ms) {
    const bool running = stepValues(ms, st_->hideDuration, easeLinear, opacity_);
    if (!running) {
        hide();
    }
    update();
    return running;
}

void PopupMenu::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    const QRect clip = e->rect();
    p.setClipRect(clip);
    const QPainter::CompositionMode previous = p.compositionMode();
    // Source mode replaces the pixels including their alpha; blending would pile each repaint onto
    // the last, as no background is cleared.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (hideAnimation_.animating()) {
        p.setOpacity(opacity_.current);
        p.drawPixmap(0, 0, cache_);
        return;
    }
    if (translucent_) {
        p.fillRect(clip, QColor(255, 255, 255, 13));
        p.setCompositionMode(previous);
        shadow_.paint(p, inner_, int(st_->shadowOffset), SpriteShadow::All);
    } else {
        // The whole clip takes the line colour; the strips and rows painted next leave 1 pixel of
        // it round the body.
        p.fillRect(clip, st_->separatorColor.brush());
        p.setCompositionMode(previous);
    }

    const int skip = int(st_->verticalSkip);
    const QRect topStrip(bodyMargins_.left(), bodyMargins_.top(), inner_.width(), skip);
    const QRect bottomStrip(bodyMargins_.left(), int(height() - bodyMargins_.bottom() - st_->verticalSkip),
                            inner_.width(), skip);
    for (const QRect &strip : {topStrip, bottomStrip}) {
        if (strip.intersects(clip)) {
            p.fillRect(strip.intersected(clip), st_->itemBgColor.brush());
        }
    }

    if (st_->itemFont.isNull()) {
        return;
    }
    const int originY = int(bodyMargins_.top() + st_->verticalSkip);
    p.translate(bodyMargins_.left(), originY);
    p.setFont(st_->itemFont->font);
    const QRect rowsClip = clip.translated(-bodyMargins_.left(), -originY);
    const QMargins &m = st_->itemMargins;
    int top = 0;
    // The painter's origin moves down with the rows, so a row is drawn from y 0. Rows above the
    // clip only move it, and the loop ends at the first row below.
    for (int i = 0; i < int(actions_.size()) && top < rowsClip.bottom() + 1; ++i) {
        const int h = rowHeight(i);
        const QAction *action = actions_[size_t(i)];
        if (top + h > rowsClip.top()) {
            if (action->isSeparator()) {
                p.fillRect(0, 0, inner_.width(), h, st_->itemBgColor.brush());
                p.fillRect(st_->separatorMargins.left(), st_->separatorMargins.top(),
                           inner_.width() - st_->separatorMargins.left() - st_->separatorMargins.right(),
                           int(st_->separatorThickness), st_->separatorColor.brush());
            } else {
                const bool enabled = action->isEnabled();
                const bool selected = i == selected_ && enabled;
                p.fillRect(0, 0, inner_.width(), h,
                           (selected ? st_->itemBgSelectedColor : st_->itemBgColor).brush());
                p.setPen((selected ? st_->itemTextSelectedColor
                                   : enabled ? st_->itemTextColor : st_->itemTextDisabledColor)
                             .pen());
                p.drawText(m.left(), m.top() + st_->itemFont->ascent, texts_.at(i));
                if (childMenus_[size_t(i)]) {
                    const SpriteRect &arrow = st_->submenuArrow;
                    placePixmapFromRight(p, m.right(), (itemHeight_ - arrow.height() / intRetinaFactor) / 2,
                                         inner_.width(), guiMedia().sprite, arrow);
                } else if (!shortcutTexts_.at(i).isEmpty()) {
                    p.setPen((selected ? st_->shortcutTextSelectedColor
                                       : enabled ? st_->shortcutTextColor : st_->shortcutTextDisabledColor)
                                 .pen());
                    paintTextFromRight(p, m.right(), m.top(), inner_.width(), shortcutTexts_.at(i));
                }
            }
        }
        p.translate(0, h);
        top += h;
    }
}

void PopupMenu::resizeEvent(QResizeEvent *e) {
    // Qt holds this event back while a widget is hidden, so inner_ follows a size change in a
    // hidden menu only when it is shown.
    inner_ = QRect(bodyMargins_.left(), bodyMargins_.top(), width() - bodyMargins_.left() - bodyMargins_.right(),
                   height() - bodyMargins_.top() - bodyMargins_.bottom());
    KWidget::resizeEvent(e);
}

void PopupMenu::focusOutEvent(QFocusEvent *) {
    hideMenu(false);
}

void PopupMenu::hideEvent(QHideEvent *) {
    // A child has deleteOnHide_ off and stays for its parent to reopen. While an action's slots
    // run, the deletion is left to activate.
    if (deleteOnHide_) {
        if (triggering_) {
            deleteLaterPending_ = true;
        } else {
            deleteLater();
        }
    }
}

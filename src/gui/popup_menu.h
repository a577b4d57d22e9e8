#pragma once

#include "gui/animation.h"
#include "gui/kwidget.h"
#include "gui/sprite_shadow.h"
#include "style/style_records.h"

#include <QPointer>
#include <QStringList>
#include <vector>

class QAction;
class QMenu;

// An action's text as a menu row shows it: the mnemonic marker "&" is
// dropped, "&&" stands for one "&", and a "(&X)" after the text goes whole,
// as the toolkit's own menus draw them.
QString withoutMnemonic(const QString &text);

// The toolkit's context menu: a frameless translucent popup listing actions
// as rows (text, a right-aligned shortcut after a tab, separators, rows that
// open a child menu), with its own shadow, mouse and arrow-key selection and
// a fade-out. A top-level menu deletes itself once hidden; child menus belong
// to their parent.
class PopupMenu : public KWidget {
    Q_OBJECT

public:
    // Reads the style in place; it must outlive the menu.
    explicit PopupMenu(const PopupMenuStyle &st);
    // Shows the actions of `menu` in the toolkit's look and owns the menu.
    explicit PopupMenu(QMenu *menu);
    ~PopupMenu() override;

    // A new action owned by the menu, its triggered(bool) connected to the
    // receiver's member.
    QAction *addAction(const QString &text, const QObject *receiver, const char *member);
    // Adds a row for an action; the menu deletes it later only when it is the
    // action's parent.
    QAction *addAction(QAction *action);

    void popup(const QPoint &globalPos, PopupMenu *parentMenu = nullptr, bool byKeyboard = false);
    // Off: a top-level menu that is shown again and again (the tray's) stays
    // when it hides.
    void setDeleteOnHide(bool on) { deleteOnHide_ = on; }
    void hideMenu(bool fast = false);

    int selectedIndex() const { return selected_; }
    int childMenuIndex() const { return childMenuIndex_; }
    PopupMenu *childMenu(int index) const;
    QString rowText(int index) const { return texts_.value(index); }
    QString rowShortcut(int index) const { return shortcutTexts_.value(index); }
    QMargins bodyMargins() const { return bodyMargins_; }
    bool fading() const { return hideAnimation_.animating(); }
    double opacity() const { return opacity_.current; }
    int itemHeight() const { return itemHeight_; }
    int separatorHeight() const { return separatorHeight_; }

public slots:
    void actionChanged();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void setUp();
    int processAction(QAction *action, int index, int width);
    // An action that goes takes its row along.
    void dropRow(QObject *action);
    int rowHeight(int index) const;
    int itemY(int index) const;
    QRect rowRect(int index) const;
    QRect rowArea() const;
    void setSelected(int index);
    void selectFromMouse();
    void clearMouseSelection();
    void activate(bool byKeyboard);
    void openChildMenu(bool byKeyboard);
    bool isSelectable(int index) const;
    bool fadeStep(double ms);

    const PopupMenuStyle *st_;
    QPointer<QMenu> menu_;
    std::vector<QAction *> actions_;
    std::vector<PopupMenu *> childMenus_;
    PopupMenu *parentMenu_ = nullptr;
    QStringList texts_, shortcutTexts_;
    int itemHeight_ = 0;
    int separatorHeight_ = 0;
    QRect inner_;
    QMargins bodyMargins_;
    // The screen shows through the shadow around the body.
    bool translucent_ = true;
    QPoint mousePos_;
    bool mouseSelection_ = false;
    SpriteShadow shadow_;
    int selected_ = -1;
    int childMenuIndex_ = -1;
    QPixmap cache_;
    anim::fvalue opacity_;
    Animation hideAnimation_;
    bool deleteOnHide_ = true;
    bool triggering_ = false;
    bool deleteLaterPending_ = false;
};

#pragma once

#include "app/window_pages.h"
#include "gui/animation.h"
#include "gui/kwidget.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

class FlatButton;
class IconedButton;
class ImageButton;
class KWindow;
class LayeredWidget;
class LockBtn;
class SysBtn;
class UpdateBtn;
class WindowButton;

// Dims the title right of the chat list while a forward target is chosen;
// a press on it cancels the choice.
class TitleHider : public QWidget {
    Q_OBJECT

public:
    explicit TitleHider(QWidget* parent);
    void setLevel(double level);
    double level() const { return level_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    double level_ = 0.;
};

// The main window's own title bar: the security-mode toggle, the menu, the
// signed-in user's name, the lock, update and information buttons and the
// window buttons. Its empty parts drag the window (hitTest).
class TitleWidget : public KWidget, public App::WindowTitle, public Animated {
    Q_OBJECT

public:
    explicit TitleWidget(KWindow* window);
    ~TitleWidget() override;

    // App::WindowTitle
    QWidget* titleWidget() override { return this; }
    // 0 none, 1 the window's own area, 2 a system button, 4 the caption.
    int hitTest(const QPoint& point) const override;
    void updateButtons() override;
    void updateUnreadBadge() override;

    void setDimLevel(double level);
    void setMaximized(bool maximized, bool force = false);
    // The information button's text: a running conference, pending
    // subscriptions and group applications; empty for none.
    static QString informsText();
    bool step(double ms) override;

    // Read by the tests and the screenshots.
    bool nameShown() const { return nameShown_; }
    int nameTextWidth() const { return nameWidth_; }
    QRect nameBox() const { return QRect(nameLeft_, nameTop_, nameRight_ - nameLeft_, 0); }
    const QPixmap& unreadBadge() const { return badge_; }
    TitleHider* hider() const { return hider_; }
    SysBtn* updateButton() const;
    SysBtn* informButton() const;
    SysBtn* lockButton() const;
    QWidget* closeButton() const;
    QWidget* brandButton() const;

signals:
    void hiderClicked();
    void velkClicked();

public slots:
    void stateChanged(Qt::WindowState state);
    void onContactsUpdated() { update(); }
    void showUpdateBtn();
    void onBack();
    void onSettings();
    void onContacts();
    void onGroups();
    void onChannels();
    void onBots();
    void onChannelTopArticle();
    void onWorkspace();
    void onAbout();
    void onInformClicked();
    void onVelkClicked();
    void velkAuthed();
    void onVerifyPasscode();
    void checkApplicationInfo();
    void onLogin();
    void onLogout();
    void onChangedTestMode() { update(); }
    void serverSupportWorkspaceChange(bool supported);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent*) override { layoutButtons(); }
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent*) override {}

private:
    void connectSources();
    void layoutButtons();
    void placeBadge();
    // The menu entries, in their order.
    QVector<FlatButton*> menuEntries() const;
    void hideMenu();
    // Brings a hidden window back; false when nobody is signed in.
    bool prepareMenuAction();
    void showBox(LayeredWidget* box);
    bool chooserShownInOneColumn() const;
    bool updateOffered() const;
    // The update box, once for each reason there is to update, and only
    // when no other box is open.
    void offerUpgrade(const QString& reason);
    void applyWindowButtons();

    KWindow* window_;
    double dimLevel_ = 0.;
    TitleHider* hider_ = nullptr;

    IconedButton* back_;
    ImageButton* brand_;
    FlatButton* cancel_;
    FlatButton* settings_;
    FlatButton* contacts_;
    FlatButton* groups_;
    FlatButton* channel_;
    FlatButton* bot_;
    FlatButton* topArticle_;
    FlatButton* workspace_;
    FlatButton* about_;
    LockBtn* lock_;
    UpdateBtn* update_;
    SysBtn* inform_;
    WindowButton* minimize_;
    WindowButton* maximize_;
    WindowButton* restore_;
    WindowButton* close_;

    bool maximized_ = false;
    bool nameShown_ = false;
    QString nameText_;
    int nameLeft_ = 0, nameTop_ = 0, nameRight_ = 0, nameWidth_ = 0;
    QPixmap badge_;
    QLabel* badgeView_;
    qint64 brandSpriteKey_ = 0;
    // The reason the update box was last offered for.
    QString offeredUpgrade_;
};

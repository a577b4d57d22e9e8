#pragma once

#include "app/window_pages.h"
#include "gui/animation.h"
#include "gui/kwidget.h"

#include <QPixmap>

class FlatButton;
class KWindow;
class LinkButton;
class PasswordFlatInput;

// The lock screen below the title bar: the local passcode's field, a submit
// button and the "Log out" link, slid in over a picture of what the window
// showed. Before sign-in the right passcode opens the local data and the
// login screens follow; a lock raised while signed in is lifted by the
// passcode matching the pass key in memory, and the hidden page comes back.
// Wrong passcodes are counted process-wide and, from the third, answered
// with a growing wait.
class PasscodeWidget : public KWidget, public App::WindowPage {
    Q_OBJECT

public:
    explicit PasscodeWidget(KWindow *window);
    ~PasscodeWidget() override;

    // App::WindowPage
    QWidget *pageWidget() override { return this; }
    void slideIn(const QPixmap &previous, bool back) override;
    void stopAnimation() override;
    void setInnerFocus() override;
    void submit() override { onSubmit(); }

    QString errorText() const { return error_; }
    PasswordFlatInput *field() const { return field_; }
    FlatButton *submitButton() const { return submit_; }
    LinkButton *logoutLink() const { return logout_; }

public slots:
    void onParentResize(const QSize &size);
    void onError();
    void onChanged();
    void onSubmit();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool slideStep(double ms);
    void finishSlide();
    void showControls(bool shown);
    void showErrorText(const QString &text);

    KWindow *window_;
    Animation slideAnimation_;
    QPixmap slideUnder_, slideOver_;
    anim::ivalue underOffset_, overOffset_;
    anim::fvalue shadow_;
    PasswordFlatInput *field_;
    FlatButton *submit_;
    LinkButton *logout_;
    QString error_;
};

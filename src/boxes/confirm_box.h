#pragma once

#include "boxes/abstract_box.h"
#include "style/style_constants.h"

#include <functional>

class BoxButton;
class FlatLabel;

// Asks the user to confirm something. An empty text takes the box's own
// ("OK" and "Cancel"). Confirming runs the confirm action, emits confirmed
// and closes the box; cancelling, or the box going away any other way
// (Escape, a click beside it, a new layer), runs the cancel action and emits
// cancelled. Each happens at most once.
class ConfirmBox : public AbstractBox {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit ConfirmBox(const QString &text, const QString &confirmText = QString(),
                        const BoxButtonStyle &confirmStyle = baseBoxButton, const QString &cancelText = QString(),
                        const BoxButtonStyle &cancelStyle = baseBoxCancelButton, Action confirmAction = Action(),
                        Action cancelAction = Action());
    ~ConfirmBox() override;

    void beginHiding() override;
    void focusContent() override;

    BoxButton *confirmButton() const { return confirm_; }
    // Null in the one-button forms.
    BoxButton *cancelButton() const { return cancel_; }

public slots:
    void onConfirm();
    void onCancel();
    void onCloseRequested() override;

signals:
    void confirmed();
    void cancelled();

protected:
    // The one-button forms: a text (under a title band when a title is
    // given) and a button that confirms.
    ConfirmBox(const QString &text, const QString &title, const QString &doneText);

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build(const QString &text, const QString &confirmText, const BoxButtonStyle &confirmStyle,
               const QString *cancelText, const BoxButtonStyle &cancelStyle);
    int titleHeight() const;
    // Runs the answer's action and signal once; close also closes the box.
    void answer(bool confirm, bool close);

    QString title_;
    FlatLabel *label_ = nullptr;
    BoxButton *confirm_ = nullptr;
    BoxButton *cancel_ = nullptr;
    Action confirmAction_, cancelAction_;
    bool answered_ = false;
};

// A notice with one OK button that closes it; shown modal by its callers.
class InformBox : public ConfirmBox {
    Q_OBJECT

public:
    explicit InformBox(const QString &text, const QString &doneText = QString());
};

// A tip under the program's title band, with one button that closes it.
class TipsMessageBox : public ConfirmBox {
    Q_OBJECT

public:
    explicit TipsMessageBox(const QString &text, const QString &title = QString(),
                            const QString &doneText = QString());
};

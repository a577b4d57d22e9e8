#pragma once

#include <QLabel>
#include <QWidget>

#include <functional>

#include "browser/browser_buttons.h"

// The browser program's message and confirmation box: a white child widget
// with its text at the top left and one or two text buttons at the bottom
// right. It never closes itself; the functions its maker passes decide what
// each button does.
class InformBox : public QWidget
{
    Q_OBJECT

public:
    using Callback = std::function<void(QWidget*)>;

    // An empty cancel text gives a box with the confirm button only.
    InformBox(QWidget* parent, const QString& text, const QString& confirmText, Callback onConfirm,
              const QString& cancelText, Callback onCancel);
    ~InformBox() override;

    TextButton* confirm() { return &confirmButton; }
    TextButton* cancel() { return &cancelButton; }
    QLabel* textLabel() { return &label; }

public slots:
    void onConfirm();
    void onCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel label;
    TextButton confirmButton;
    TextButton cancelButton;
    Callback onConfirmCallback;
    Callback onCancelCallback;
};

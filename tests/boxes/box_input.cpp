#include "box_input.h"

#include "gui/flat_input.h"
#include "gui_test_support.h"

#include <QTest>

void typeInto(FlatInput *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void pressEnter(QWidget *w) {
    QTest::keyClick(w, Qt::Key_Return);
}

void clickOn(QWidget *button) {
    const QPoint centre(button->width() / 2, button->height() / 2);
    Pointer::enter(button);
    Pointer::press(button, centre);
    Pointer::release(button, centre);
}

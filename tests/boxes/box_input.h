#pragma once

#include <QString>

class QWidget;
class FlatInput;

// What a user does: types into a field (replacing its text), presses Enter,
// clicks a button.
void typeInto(FlatInput *field, const QString &text);
void pressEnter(QWidget *w);
void clickOn(QWidget *button);

#pragma once

#include <QString>

class QWidget;
class FlatInput;

// What a user does: types into a field (replacing its text), presses Enter,
// clicks a button.
void typeInto(FlatInput *field, const QString &text);
void pressEnter(QWidget *w);
void clickOn(QWidget *button);

// Answers the next modal file dialog: accepts the path (a folder dialog in
// that folder, a save dialog with that file), or cancels when it is empty.
// The name the dialog proposed goes to *proposed when given.
void answerFileDialog(const QString &path, QString *proposed = nullptr);

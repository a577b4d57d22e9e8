#pragma once

#include <QString>

class AbstractBox;
class FlatInput;
class QWidget;

// What a user does: types into a field (replacing its text), presses Enter,
// clicks a button.
void typeInto(FlatInput *field, const QString &text);
void pressEnter(QWidget *w);
void clickOn(QWidget *button);

// Answers the next modal file dialog: accepts the path (a folder dialog in
// that folder, a save dialog with that file), or cancels when it is empty.
// The name the dialog proposed goes to *proposed when given; *answered
// turns true once it was answered.
void answerFileDialog(const QString &path, QString *proposed = nullptr, bool *answered = nullptr);

// The box as its layer shows it: appeared, its children shown.
void appear(AbstractBox &box);

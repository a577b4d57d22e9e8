/*
 * Turns what a user does into Qt events for the box tests: key events for a field, pointer events
 * for a button, and a prepared answer for a modal file dialog. Typing, Enter and clicks act at
 * once on the widget given, while the dialog answer must be set up before the code that opens the
 * dialog runs.
 */
#include "box_input.h"

#include "boxes/abstract_box.h"
#include "gui/flat_input.h"
#include "gui_test_support.h"
#include "support/modal_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

void typeInto(FlatInput *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    // With an empty text the loop sends nothing, so this Backspace on the selection is what
    // empties the field.
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(field, ch.toLatin1());
            continue;
        }
        // Keys beyond ASCII arrive as their text, as an input method gives them.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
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

void answerFileDialog(const QString &path, QString *proposed, bool *answered) {
    whenDialogShown<QFileDialog>([path, proposed, answered](QFileDialog *dialog) {
        if (proposed) {
            *proposed = dialog->selectedFiles().value(0);
        }
        if (answered) {
            *answered = true;
        }
        // Both outputs are already written here, so a cancelled dialog still reports its proposed
        // name.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        if (dialog->fileMode() == QFileDialog::Directory) {
            dialog->setDirectory(path);
        } else {
            // What a user types into the name field, as a full path.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "the file dialog has no name field";
                dialog->reject();
                return;
            }
            name->setText(path);
        }
        // Called by name because QFileDialog makes accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

void appear(AbstractBox &box) {
    box.show();
    box.stepAppearance(1.);
}

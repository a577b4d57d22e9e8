#pragma once

#include "window/passcode_widget.h"
#include "window_fixture.h"

#include <QByteArray>
#include <QTemporaryDir>

// A window whose lock screen is the real one, over local storage in a fresh
// folder, with the flood guard on a clock the test sets.
class LockTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The real lock screen in place of the recording page (start sets that).
    void usePasscodeScreen();
    // Writes a map whose local key only the passcode opens, in place of any
    // user folder there was, then forgets
    // every key as a new process would.
    void writePasscodeMap(const QByteArray &passcode);
    // Deletes the user folder, which must lie inside the test's own folder.
    void removeUserFolder();
    // The map file on disk, whichever copy holds it.
    QString mapPath() const;
    PasscodeWidget *lock() const;
    // Types the text into the lock screen's field and presses Enter.
    void type(const QString &text);

    QTemporaryDir dir_;
    quint64 now_ = 100000;
};

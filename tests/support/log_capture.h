#pragma once

#include <QString>

// The process log written since the capture was made. The first capture in
// a test program opens the log in a scratch folder when nothing opened it.
class LogCapture {
public:
    LogCapture();

    QString text() const;
    bool contains(const QString& text) const;

    // Every log file of the process, oldest first, read as one text.
    static QString allText();

private:
    int start_ = 0;
};

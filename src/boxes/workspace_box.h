#pragma once

#include <QString>
#include <QUrl>
#include <QVector>
#include <QWidget>

// The organisation's workspace: a window of its own (no parent) with the
// application kinds on the left and the chosen kind's applications on the
// right, as the server lists them for this platform. A click on an
// application opens its address.
class WorkspaceBox : public QWidget {
    Q_OBJECT

public:
    struct Application {
        QString name;
        QString description;
        QUrl address;
    };
    struct Kind {
        QString name;
        QVector<Application> applications;
    };

    explicit WorkspaceBox(const QString &title);

    const QVector<Kind> &kinds() const { return kinds_; }
    int chosenKind() const { return chosen_; }
    void chooseKind(int index);
    // Whether the server's answer came (an empty list too).
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_; }
    // The rectangles a user clicks, for the kind and the application rows.
    QRect kindRect(int index) const;
    QRect applicationRect(int index) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void onReceived(const QString &id, const QByteArray &answer);
    void onFailed(const QString &id);

    QString title_;
    QString requestId_;
    QVector<Kind> kinds_;
    int chosen_ = 0;
    bool loaded_ = false;
    bool failed_ = false;
};

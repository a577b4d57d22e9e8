#pragma once

#include "boxes/abstract_box.h"

#include <QString>
#include <QVector>

#include <memory>

class BoxButton;
class LinkButton;
class ScrollArea;

// The applications waiting for the signed-in user: friend requests and
// applications to join the groups the user runs, each with its text and an
// accept and a refuse link. An answered row leaves the list; the box stays
// until its button closes it.
class ApplicationInformBox : public AbstractBox {
    Q_OBJECT

public:
    struct Application {
        QString user;
        // Empty for a friend request.
        QString group;
        QString text;
    };

    ApplicationInformBox();
    ~ApplicationInformBox() override;

    const QVector<Application> &applications() const { return applications_; }
    LinkButton *acceptLink(int row) const;
    LinkButton *refuseLink(int row) const;
    BoxButton *doneButton() const { return done_; }
    // Why the last answer did not go out; empty once one did.
    QString errorText() const { return error_; }

public slots:
    void answer(int row, bool accept);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void collect();
    void rebuildRows();

    QVector<Application> applications_;
    ScrollArea *scroll_;
    // The scroll area leaves its inner widget to its owner.
    std::unique_ptr<QWidget> rows_;
    BoxButton *done_;
    QString error_;
};

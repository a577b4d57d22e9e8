#pragma once

#include "boxes/abstract_box.h"

#include <QStringList>

#include <memory>

class BoxButton;
class ScrollArea;

// Who of a group read (or, for a self-destroying message, burnt) a message
// and who did not: two columns of member names under their counts, the
// longer one scrolling, and an OK button.
class MembersReadGroupMessageBox : public AbstractBox {
    Q_OBJECT

public:
    MembersReadGroupMessageBox(const QString &groupName, int burnType, const QStringList &unreadMembers,
                               const QStringList &readMembers);
    ~MembersReadGroupMessageBox() override;

    // The column heads as shown: "Read (n)" or "Burnt (n)", and the other.
    QString doneTitle() const { return doneTitle_; }
    QString notDoneTitle() const { return notDoneTitle_; }
    // The names shown in each column, in the order given.
    QStringList doneNames() const { return done_; }
    QStringList notDoneNames() const { return notDone_; }
    BoxButton *okButton() const { return ok_; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QString groupName_;
    QString doneTitle_, notDoneTitle_;
    QStringList done_, notDone_;
    ScrollArea *scroll_;
    // The scroll area leaves its inner widget to its owner.
    std::unique_ptr<QWidget> columns_;
    BoxButton *ok_;
};

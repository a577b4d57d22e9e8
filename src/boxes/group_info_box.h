#pragma once

#include "boxes/fields_box.h"

#include <QImage>
#include <QStringList>

// A new id for a group the signed-in user creates: the server takes ids of
// the owner's name, an underscore and digits.
QString newOwnGroupId();

// Hands a new group's picture to the application's avatar upload, when an
// application runs.
void uploadGroupPhoto(const QImage &photo, const QString &groupId);

// A new group of the signed-in user: its name (1 to 15 characters, the
// subject its members see), the members the caller chose and an optional
// picture.
// The box sends the creation itself; once the server made the group, the
// picture goes up as the group's photo through the application (when one
// runs) and the box closes. Kind 2, a channel, has no creation request on the server and
// is refused.
class GroupInfoBox : public FieldsBox {
    Q_OBJECT

public:
    enum Kind { GroupKind = 1, ChannelKind = 2 };

    explicit GroupInfoBox(int kind, const QStringList &members = QStringList());

    void setPhoto(const QImage &photo) { photo_ = photo; }
    // The new group's id once the creation went out.
    QString groupId() const { return groupId_; }

signals:
    void groupCreated(const QString &groupId);

public slots:
    void onSubmit() override;

private:
    void onCreated(const QString &requestId, int result);

    int kind_;
    QStringList members_;
    QImage photo_;
    QString requestId_;
    QString groupId_;
};

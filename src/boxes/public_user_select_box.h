#pragma once

#include "boxes/fields_box.h"

#include <QImage>
#include <QStringList>
#include <QTimer>

#include <functional>

class PublicUserBoxInner;

// People of the organisation's public directory, picked under a filter to
// create a group with them (CreateGroup) or to invite them into a group
// (InviteToGroup). The names given beforehand start picked; a click picks or
// drops a row. The creation's id, shown name and picture come from the
// caller; the picture goes up once the server made the group.
class PublicUserSelectBox : public FieldsBox {
    Q_OBJECT

public:
    enum Mode { CreateGroup = 1, InviteToGroup = 2 };
    static constexpr int filterDelayMs = 900;
    static constexpr int nameLimit = 15;

    explicit PublicUserSelectBox(Mode mode);

    void setSelectedNames(const QStringList &names);
    // The new group's id; a fresh one of the account's when empty.
    void setCreateName(const QString &name) { createName_ = name; }
    // The new group's name as its members see it.
    void setCreateSubject(const QString &subject) { createSubject_ = subject; }
    void setCreatePhoto(const QImage &photo) { createPhoto_ = photo; }
    void setGroup(const QString &groupName) { groupName_ = groupName; }

    Mode mode() const { return mode_; }
    QStringList selectedNames() const { return selected_; }
    PublicUserBoxInner *list() const { return list_; }

    // Where a new group's picture goes; the application's avatar upload by
    // default.
    std::function<void(const QImage &photo, const QString &groupId)> uploadPhoto;

signals:
    void groupCreated(const QString &groupId);

public slots:
    void onSubmit() override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void toggle(const QString &name);
    void onCreated(const QString &requestId, int result);
    void create();
    void invite();

    const Mode mode_;
    PublicUserBoxInner *list_;
    QTimer filterTimer_;
    QStringList selected_;
    QString createName_, createSubject_, groupName_;
    QImage createPhoto_;
    QString requestId_;
};

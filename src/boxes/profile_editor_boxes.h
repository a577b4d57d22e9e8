#pragma once

#include "boxes/property_set_box.h"

#include <functional>

// The alias the signed-in user gives a contact. The box waits for the
// server's answer and closes once it took the alias.
class SetUserAliasBox : public PropertySetBox {
    Q_OBJECT

public:
    SetUserAliasBox(const QString &userName, const QString &alias);

protected:
    bool checkText(const QString &text) override;

private:
    void onResult(bool ok, const QString &userName, const QString &alias);

    QString userName_;
};

// The signed-in user's own nickname; it goes out unanswered and the box
// closes once it was sent.
class ChangeSelfNicknameBox : public PropertySetBox {
    Q_OBJECT

public:
    ChangeSelfNicknameBox(const QString &nickname, const QString &accountName);

protected:
    bool checkText(const QString &text) override;

private:
    QString accountName_;
};

// An application to join a group, with a short comment to its owner; the
// box closes once the server took it.
class JoinGroupBox : public PropertySetBox {
    Q_OBJECT

public:
    explicit JoinGroupBox(const QString &group);

    QString group() const { return group_; }

signals:
    void applicationSent(const QString &group);

protected:
    bool checkText(const QString &text) override;

private:
    QString group_;
};

// A contact request to a user, with a comment that introduces the sender;
// the box closes once the request went out.
class SubscribeUserBox : public PropertySetBox {
    Q_OBJECT

public:
    explicit SubscribeUserBox(const QString &user);

    QString user() const { return user_; }

signals:
    void requestSent(const QString &user);

protected:
    bool checkText(const QString &text) override;

private:
    QString user_;
};

// The signed-in user's own department group. The box waits for the
// server's answer, then hands the new text to its caller and closes.
class SetDepartmentGroupBox : public PropertySetBox {
    Q_OBJECT

public:
    using Done = std::function<void(const QString &departmentGroup)>;

    SetDepartmentGroupBox(const QString &departmentGroup, Done done);

protected:
    bool checkText(const QString &text) override;

private:
    void onResult(bool ok, const QString &departmentGroup, const QString &info);

    Done done_;
    QString sent_;
};

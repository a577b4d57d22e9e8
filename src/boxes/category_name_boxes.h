#pragma once

#include "boxes/property_set_box.h"

#include <QMap>

#include <functional>

// A cloud-notebook category's name, 1 to 45 characters, that the caller's
// name test accepts (no other category holds it). The box sends the
// request itself; once the server took it the done action gets
// "categoryName" and "categoryId" (decimal) and the box closes.
class CategoryNameBox : public PropertySetBox {
    Q_OBJECT

public:
    using NameTest = std::function<bool(const QString &name)>;
    using Done = std::function<void(const QMap<QString, QString> &category)>;

protected:
    CategoryNameBox(const QString &title, const QString &name, NameTest test, Done done);

    bool checkText(const QString &text) override;
    // Sends the request for the name; the request's id, empty when not taken.
    virtual QString send(const QString &name) = 0;
    // The server's answer: the category's id on success, else its text.
    void answer(bool ok, quint64 id, const QString &info);

private:
    NameTest test_;
    Done done_;
    QString name_;
    QString requestId_;
};

class CreateVelkCloudCategoryBox : public CategoryNameBox {
    Q_OBJECT

public:
    CreateVelkCloudCategoryBox(NameTest test, Done done);

protected:
    QString send(const QString &name) override;
};

class RenameVelkCloudCategoryBox : public CategoryNameBox {
    Q_OBJECT

public:
    RenameVelkCloudCategoryBox(const QString &name, quint64 id, NameTest test, Done done);

protected:
    QString send(const QString &name) override;

private:
    quint64 id_;
};

#pragma once

#include <QList>
#include <QPair>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

class QDomElement;
class QXmlStreamWriter;
class KXmppDataFormPrivate;
class KXmppDataFormFieldPrivate;
class KXmppDataFormMediaPrivate;

// A XEP-0004 data form ("jabber:x:data") whose fields may carry a XEP-0221
// media element. Implicitly shared value. A form of type None is "absent":
// it writes nothing, and discovery and group chat treat it as no form.
class KXmppDataForm
{
public:
    enum Type {
        None = 0,
        Form,
        Submit,
        Cancel,
        Result,
    };

    // Media attached to a field; width and height are -1 when unknown.
    class Media
    {
    public:
        Media();
        Media(const Media &other);
        Media &operator=(const Media &other);
        ~Media();

        int width() const;
        void setWidth(int width);
        int height() const;
        void setHeight(int height);
        // (MIME type, URI) pairs in document order.
        QList<QPair<QString, QString>> uris() const;
        void setUris(const QList<QPair<QString, QString>> &uris);

        // True without any URI; such a media is not written.
        bool isNull() const;

    private:
        QSharedDataPointer<KXmppDataFormMediaPrivate> d;
    };

    class Field
    {
    public:
        enum Type {
            BooleanField = 0,
            FixedField,
            HiddenField,
            JidMultiField,
            JidSingleField,
            ListMultiField,
            ListSingleField,
            TextMultiField,
            TextPrivateField,
            TextSingleField,
        };

        Field();
        Field(const Field &other);
        Field &operator=(const Field &other);
        ~Field();

        QString description() const;
        void setDescription(const QString &description);
        // The "var" attribute.
        QString key() const;
        void setKey(const QString &key);
        QString label() const;
        void setLabel(const QString &label);
        Media media() const;
        void setMedia(const Media &media);
        // (label, value) pairs; only list fields read and write them.
        QList<QPair<QString, QString>> options() const;
        void setOptions(const QList<QPair<QString, QString>> &options);
        bool isRequired() const;
        void setRequired(bool required);
        Type type() const;
        void setType(Type type);
        // A bool for boolean fields, a string list for the multi fields, a
        // string otherwise; null until set or read.
        QVariant value() const;
        void setValue(const QVariant &value);

        static QString typeToString(Type type);

    private:
        QSharedDataPointer<KXmppDataFormFieldPrivate> d;
    };

    KXmppDataForm();
    KXmppDataForm(const KXmppDataForm &other);
    KXmppDataForm &operator=(const KXmppDataForm &other);
    ~KXmppDataForm();

    QString instructions() const;
    void setInstructions(const QString &instructions);
    QList<Field> fields() const;
    void setFields(const QList<Field> &fields);
    QString title() const;
    void setTitle(const QString &title);
    Type type() const;
    void setType(Type type);

    bool isNull() const;

    // Reads the "x" element itself; the caller found it, so neither its tag
    // nor its namespace is checked. An unknown form type is logged and stops
    // the reading, leaving the form as it was.
    void parse(const QDomElement &element);
    void toXml(QXmlStreamWriter *writer) const;

private:
    QSharedDataPointer<KXmppDataFormPrivate> d;
};

/*
 * Converts data forms between their XML element and shared value objects. KXmppDataForm::parse
 * settles the form type first and then hands each field element to readField, which also reads
 * media and options; toXml walks the same structure the other way through writeField and
 * writeMedia. Two text tables indexed by the enums serve both directions, so a type is read and
 * written with one spelling. Forms hold fields, and fields hold media, by value; a copy gets its
 * own data only when it is modified.
 */
#include "kxmpp/kxmppdataform.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QSharedData>
#include <QStringList>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace {

using KXmppXmlWriting::writeOptionalAttribute;
using KXmppXmlWriting::writeOptionalTextElement;

const char ns_data[] = "jabber:x:data";
const char ns_media[] = "urn:xmpp:media-element";

// Indexed by KXmppDataForm::Type, so the order must follow the enum: "submit" at index 2 is
// Submit. Index 0 belongs to None.
const char *const formTypes[] = {"", "form", "submit", "cancel", "result"};

// Indexed by Field::Type in the order of that enum, for instance "list-multi" at index 5 for
// ListMultiField. A type inserted in one place only would shift those after it, and the loop in
// readField takes TextSingleField as the last index.
const char *const fieldTypes[] = {
    "boolean", "fixed", "hidden", "jid-multi", "jid-single",
    "list-multi", "list-single", "text-multi", "text-private", "text-single",
};

// Decides whether the value is a string list, with one value element per entry, or a single value.
// Reading and writing must agree on this, so both ask here.
bool isMultiValued(KXmppDataForm::Field::Type type)
{
    return type == KXmppDataForm::Field::JidMultiField
        || type == KXmppDataForm::Field::ListMultiField
        || type == KXmppDataForm::Field::TextMultiField;
}

// Not the same set as isMultiValued: list-single offers several options but holds one value, while
// text-multi holds several values and offers no options.
bool hasOptions(KXmppDataForm::Field::Type type)
{
    return type == KXmppDataForm::Field::ListMultiField
        || type == KXmppDataForm::Field::ListSingleField;
}

// Returns -1 for a missing attribute, the same mark a new Media starts with. Text that is not a
// number gives 0 through toInt; writeMedia leaves out both.
int sizeAttribute(const QDomElement &element, const QString &name)
{
    if (!element.hasAttribute(name))
        return -1;
    return element.attribute(name).toInt();
}

KXmppDataForm::Media readMedia(const QDomElement &element)
{
    KXmppDataForm::Media media;
    media.setHeight(sizeAttribute(element, QStringLiteral("height")));
    media.setWidth(sizeAttribute(element, QStringLiteral("width")));
    QList<QPair<QString, QString>> uris;
    for (QDomElement uri = element.firstChildElement(QStringLiteral("uri")); !uri.isNull();
         uri = uri.nextSiblingElement(QStringLiteral("uri")))
        uris.append(qMakePair(uri.attribute(QStringLiteral("type")), uri.text()));
    media.setUris(uris);
    return media;
}

KXmppDataForm::Field readField(const QDomElement &element)
{
    using Field = KXmppDataForm::Field;
    Field field;
    const QString typeText = element.attribute(QStringLiteral("type"));
    // An unknown or missing type matches nothing and leaves the TextSingleField that a new Field
    // starts with, which is also the default of XEP-0004. The type has to be settled before the
    // value and options below, since it decides how they are read.
    for (int i = 0; i <= Field::TextSingleField; ++i) {
        if (typeText == QLatin1String(fieldTypes[i])) {
            field.setType(Field::Type(i));
            break;
        }
    }
    field.setLabel(element.attribute(QStringLiteral("label")));
    field.setKey(element.attribute(QStringLiteral("var")));

    // firstChildElement looks at direct children only, so the value inside an option is not
    // mistaken for the field's own. Without a value element this is a null element, whose text()
    // is empty.
    const QDomElement firstValue = element.firstChildElement(QStringLiteral("value"));
    if (field.type() == Field::BooleanField) {
        const QString text = firstValue.text();
        // The comparison is exact, so "0", "false", "TRUE" and a missing value all become false.
        // "true" is accepted here but comes out of writeField as "1".
        field.setValue(text == QLatin1String("1") || text == QLatin1String("true"));
    } else if (isMultiValued(field.type())) {
        QStringList values;
        for (QDomElement value = firstValue; !value.isNull();
             value = value.nextSiblingElement(QStringLiteral("value")))
            values.append(value.text());
        field.setValue(values);
    } else {
        // Further value elements of a single-valued field are ignored.
        field.setValue(firstValue.text());
    }

    // A media without uri children is stored with its sizes, yet isNull holds for it, so
    // writeField drops it again.
    const QDomElement media = element.firstChildElement(QStringLiteral("media"));
    if (!media.isNull())
        field.setMedia(readMedia(media));

    if (hasOptions(field.type())) {
        QList<QPair<QString, QString>> options;
        for (QDomElement option = element.firstChildElement(QStringLiteral("option")); !option.isNull();
             option = option.nextSiblingElement(QStringLiteral("option")))
            options.append(qMakePair(option.attribute(QStringLiteral("label")),
                                     option.firstChildElement(QStringLiteral("value")).text()));
        field.setOptions(options);
    }

    field.setDescription(element.firstChildElement(QStringLiteral("description")).text());
    field.setRequired(!element.firstChildElement(QStringLiteral("required")).isNull());
    return field;
}

void writeMedia(QXmlStreamWriter *writer, const KXmppDataForm::Media &media)
{
    writer->writeStartElement(QStringLiteral("media"));
    // Written as a plain attribute, xmlns becomes the default namespace of the uri children too;
    // it ends with the closing tag, so the rest of the field stays in the form's namespace.
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_media));
    if (media.height() > 0)
        writer->writeAttribute(QStringLiteral("height"), QString::number(media.height()));
    if (media.width() > 0)
        writer->writeAttribute(QStringLiteral("width"), QString::number(media.width()));
    // Iterating over a const copy keeps the range-for from detaching, and so copying, the shared
    // list.
    const auto uris = media.uris();
    for (const auto &uri : uris) {
        writer->writeStartElement(QStringLiteral("uri"));
        writeOptionalAttribute(writer, QStringLiteral("type"), uri.first);
        writer->writeCharacters(uri.second);
        writer->writeEndElement();
    }
    writer->writeEndElement();
}

void writeField(QXmlStreamWriter *writer, const KXmppDataForm::Field &field)
{
    using Field = KXmppDataForm::Field;
    writer->writeStartElement(QStringLiteral("field"));
    writer->writeAttribute(QStringLiteral("type"), Field::typeToString(field.type()));
    writeOptionalAttribute(writer, QStringLiteral("label"), field.label());
    writeOptionalAttribute(writer, QStringLiteral("var"), field.key());

    const QVariant value = field.value();
    // A boolean field writes a value even when none was set: an invalid QVariant converts to false
    // and gives "0". A single-valued field of another type writes no value element in that case.
    if (field.type() == Field::BooleanField) {
        writer->writeTextElement(QStringLiteral("value"), value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (isMultiValued(field.type())) {
        // toStringList turns a plain string into a one-entry list, so a single string stored in a
        // multi field still gives one value element.
        const QStringList values = value.toStringList();
        for (const QString &text : values)
            writer->writeTextElement(QStringLiteral("value"), text);
    } else if (!value.isNull()) {
        writer->writeTextElement(QStringLiteral("value"), value.toString());
    }

    if (!field.media().isNull())
        writeMedia(writer, field.media());

    if (hasOptions(field.type())) {
        const auto options = field.options();
        for (const auto &option : options) {
            writer->writeStartElement(QStringLiteral("option"));
            writeOptionalAttribute(writer, QStringLiteral("label"), option.first);
            writer->writeTextElement(QStringLiteral("value"), option.second);
            writer->writeEndElement();
        }
    }

    writeOptionalTextElement(writer, QStringLiteral("description"), field.description());
    if (field.isRequired())
        writer->writeEmptyElement(QStringLiteral("required"));
    writer->writeEndElement();
}

} // namespace

class KXmppDataFormMediaPrivate : public QSharedData
{
public:
    int width = -1;
    int height = -1;
    QList<QPair<QString, QString>> uris;
};

KXmppDataForm::Media::Media() : d(new KXmppDataFormMediaPrivate) {}
KXmppDataForm::Media::Media(const Media &other) = default;
KXmppDataForm::Media &KXmppDataForm::Media::operator=(const Media &other) = default;
KXmppDataForm::Media::~Media() = default;
int KXmppDataForm::Media::width() const { return d->width; }
void KXmppDataForm::Media::setWidth(int width) { d->width = width; }
int KXmppDataForm::Media::height() const { return d->height; }
void KXmppDataForm::Media::setHeight(int height) { d->height = height; }
QList<QPair<QString, QString>> KXmppDataForm::Media::uris() const { return d->uris; }
void KXmppDataForm::Media::setUris(const QList<QPair<QString, QString>> &uris) { d->uris = uris; }
bool KXmppDataForm::Media::isNull() const { return d->uris.isEmpty(); }

class KXmppDataFormFieldPrivate : public QSharedData
{
public:
    QString description;
    QString key;
    QString label;
    KXmppDataForm::Media media;
    QList<QPair<QString, QString>> options;
    bool required = false;
    KXmppDataForm::Field::Type type = KXmppDataForm::Field::TextSingleField;
    QVariant value;
};

KXmppDataForm::Field::Field() : d(new KXmppDataFormFieldPrivate) {}
KXmppDataForm::Field::Field(const Field &other) = default;
KXmppDataForm::Field &KXmppDataForm::Field::operator=(const Field &other) = default;
KXmppDataForm::Field::~Field() = default;
QString KXmppDataForm::Field::description() const { return d->description; }
void KXmppDataForm::Field::setDescription(const QString &description) { d->description = description; }
QString KXmppDataForm::Field::key() const { return d->key; }
void KXmppDataForm::Field::setKey(const QString &key) { d->key = key; }
QString KXmppDataForm::Field::label() const { return d->label; }
void KXmppDataForm::Field::setLabel(const QString &label) { d->label = label; }
KXmppDataForm::Media KXmppDataForm::Field::media() const { return d->media; }
void KXmppDataForm::Field::setMedia(const Media &media) { d->media = media; }
QList<QPair<QString, QString>> KXmppDataForm::Field::options() const { return d->options; }
void KXmppDataForm::Field::setOptions(const QList<QPair<QString, QString>> &options) { d->options = options; }
bool KXmppDataForm::Field::isRequired() const { return d->required; }
void KXmppDataForm::Field::setRequired(bool required) { d->required = required; }
KXmppDataForm::Field::Type KXmppDataForm::Field::type() const { return d->type; }
void KXmppDataForm::Field::setType(Type type) { d->type = type; }
QVariant KXmppDataForm::Field::value() const { return d->value; }
void KXmppDataForm::Field::setValue(const QVariant &value) { d->value = value; }

QString KXmppDataForm::Field::typeToString(Type type)
{
    // Guards the table: a Type cast from an out-of-range number, such as 10, would read past its
    // ten entries.
    if (type < BooleanField || type > TextSingleField)
        return QString();
    return QLatin1String(fieldTypes[type]);
}

class KXmppDataFormPrivate : public QSharedData
{
public:
    QString instructions;
    QList<KXmppDataForm::Field> fields;
    QString title;
    KXmppDataForm::Type type = KXmppDataForm::None;
};

KXmppDataForm::KXmppDataForm() : d(new KXmppDataFormPrivate) {}
KXmppDataForm::KXmppDataForm(const KXmppDataForm &other) = default;
KXmppDataForm &KXmppDataForm::operator=(const KXmppDataForm &other) = default;
KXmppDataForm::~KXmppDataForm() = default;
QString KXmppDataForm::instructions() const { return d->instructions; }
void KXmppDataForm::setInstructions(const QString &instructions) { d->instructions = instructions; }
// The list is a copy, so changing a field in it does not change the form until setFields puts it
// back; the same holds for a field's media and setMedia.
QList<KXmppDataForm::Field> KXmppDataForm::fields() const { return d->fields; }
void KXmppDataForm::setFields(const QList<Field> &fields) { d->fields = fields; }
QString KXmppDataForm::title() const { return d->title; }
void KXmppDataForm::setTitle(const QString &title) { d->title = title; }
KXmppDataForm::Type KXmppDataForm::type() const { return d->type; }
void KXmppDataForm::setType(Type type) { d->type = type; }
bool KXmppDataForm::isNull() const { return d->type == None; }

void KXmppDataForm::parse(const QDomElement &element)
{
    if (element.isNull())
        return;
    const QString typeText = element.attribute(QStringLiteral("type"));
    Type type = None;
    // Starts after None, whose entry is the empty text. A missing type attribute matches nothing,
    // leaves None and ends in the warning below.
    for (int i = Form; i <= Result; ++i) {
        if (typeText == QLatin1String(formTypes[i]))
            type = Type(i);
    }
    if (type == None) {
        qWarning() << "Unknown form type" << typeText;
        return;
    }
    // Nothing in the form changes before this point, so a rejected element has no effect. From
    // here type, title and instructions are replaced, but fields are appended to those already
    // present, so parse expects a form without fields.
    d->type = type;
    d->title = element.firstChildElement(QStringLiteral("title")).text();
    d->instructions = element.firstChildElement(QStringLiteral("instructions")).text();
    for (QDomElement field = element.firstChildElement(QStringLiteral("field")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("field")))
        d->fields.append(readField(field));
}

void KXmppDataForm::toXml(QXmlStreamWriter *writer) const
{
    // Returning here also keeps the empty text at index 0 of formTypes from being written as a
    // type.
    if (isNull())
        return;
    writer->writeStartElement(QStringLiteral("x"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_data));
    writer->writeAttribute(QStringLiteral("type"), QLatin1String(formTypes[d->type]));
    writeOptionalTextElement(writer, QStringLiteral("title"), d->title);
    writeOptionalTextElement(writer, QStringLiteral("instructions"), d->instructions);
    for (const Field &field : d->fields)
        writeField(writer, field);
    writer->writeEndElement();
}

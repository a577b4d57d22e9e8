#include "kxmpp/kxmppdataform.h"
#include "xml_test_helpers.h"

#include <gtest/gtest.h>

using Field = KXmppDataForm::Field;

namespace {

KXmppDataForm read(const QString &fields, const QString &type = QStringLiteral("form"))
{
    KXmppDataForm form;
    form.parse(XmlTest::parse(QStringLiteral("<x xmlns='jabber:x:data' type='%1'>%2</x>").arg(type, fields)));
    return form;
}

}  // namespace

TEST(DataForm, MissingOrUnknownTypeGivesNullFormThatWritesNothing)
{
    for (const QString &type : {QString(), QStringLiteral("FORM"), QStringLiteral("other")}) {
        KXmppDataForm form;
        form.parse(XmlTest::parse(QStringLiteral("<x xmlns='jabber:x:data' %1><title>t</title></x>")
                                      .arg(type.isNull() ? QString() : QStringLiteral("type='%1'").arg(type))));
        EXPECT_TRUE(form.isNull());
        EXPECT_TRUE(form.title().isEmpty());
        EXPECT_TRUE(XmlTest::write(form).isEmpty());
    }
}

TEST(DataForm, ValuesFollowTheFieldType)
{
    const KXmppDataForm form = read(QStringLiteral(
        "<field type='boolean' var='b1'><value>1</value></field>"
        "<field type='boolean' var='b2'><value>true</value></field>"
        "<field type='boolean' var='b3'><value>TRUE</value></field>"
        "<field type='boolean' var='b4'><value>yes</value></field>"
        "<field type='list-multi' var='lm'><value>a</value><value>b</value><value>c</value></field>"
        "<field type='text-single' var='ts'><value>a</value><value>b</value><value>c</value></field>"
        "<field var='untyped' label='L'><value>v</value></field>"
        "<field type='nonsense' var='odd'/>"));
    const QList<Field> fields = form.fields();
    ASSERT_EQ(fields.size(), 8);
    EXPECT_EQ(fields[0].value(), QVariant(true));
    EXPECT_EQ(fields[1].value(), QVariant(true));
    EXPECT_EQ(fields[2].value(), QVariant(false));
    EXPECT_EQ(fields[3].value(), QVariant(false));
    EXPECT_EQ(fields[4].value().toStringList(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(fields[5].value(), QVariant(QStringLiteral("a")));
    EXPECT_EQ(fields[6].type(), Field::TextSingleField);
    EXPECT_EQ(fields[7].type(), Field::TextSingleField);

    const QString xml = XmlTest::write(form);
    EXPECT_TRUE(xml.contains("<field type=\"boolean\" var=\"b3\"><value>0</value></field>"));
    EXPECT_TRUE(xml.contains("<field type=\"boolean\" var=\"b2\"><value>1</value></field>"));
    EXPECT_TRUE(xml.contains("<field type=\"list-multi\" var=\"lm\"><value>a</value><value>b</value><value>c</value></field>"));
    EXPECT_TRUE(xml.contains("<field type=\"text-single\" label=\"L\" var=\"untyped\"><value>v</value></field>"));
    EXPECT_TRUE(xml.contains("<field type=\"text-single\" var=\"odd\"/>"));
}

TEST(DataForm, MediaOptionsDescriptionAndRequired)
{
    const KXmppDataForm form = read(QStringLiteral(
        "<field type='list-single' var='ls'><option label='One'><value>1</value></option>"
        "<option><value>2</value></option><required/><description>pick</description></field>"
        "<field type='text-single' var='t'><option label='x'><value>y</value></option></field>"
        "<field var='m1'><media xmlns='urn:xmpp:media-element'/></field>"
        "<field var='m2'><media xmlns='urn:xmpp:media-element' width='80' height='60'>"
        "<uri type='image/png'>http://example.org/a.png</uri></media></field>"));
    const QList<Field> fields = form.fields();
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0].options().size(), 2);
    EXPECT_EQ(fields[0].options()[0], qMakePair(QStringLiteral("One"), QStringLiteral("1")));
    EXPECT_TRUE(fields[0].isRequired());
    EXPECT_EQ(fields[0].description(), QStringLiteral("pick"));
    EXPECT_TRUE(fields[1].options().isEmpty());
    EXPECT_EQ(fields[2].media().width(), -1);
    EXPECT_EQ(fields[2].media().height(), -1);
    EXPECT_TRUE(fields[2].media().isNull());
    EXPECT_EQ(fields[3].media().width(), 80);

    const QString xml = XmlTest::write(form);
    EXPECT_TRUE(xml.contains("<option label=\"One\"><value>1</value></option><option><value>2</value></option>"
                             "<description>pick</description><required/>"));
    EXPECT_FALSE(xml.contains("<option label=\"x\""));
    EXPECT_EQ(xml.count("<media"), 1);
    EXPECT_TRUE(xml.contains("<media xmlns=\"urn:xmpp:media-element\" height=\"60\" width=\"80\">"
                             "<uri type=\"image/png\">http://example.org/a.png</uri></media>"));
}

TEST(DataForm, BuiltFormWithoutValueWritesNoValue)
{
    KXmppDataForm form;
    form.setType(KXmppDataForm::Submit);
    form.setTitle(QStringLiteral("T"));
    Field fixed;
    fixed.setType(Field::FixedField);
    form.setFields({fixed});
    EXPECT_EQ(XmlTest::write(form),
              QStringLiteral("<x xmlns=\"jabber:x:data\" type=\"submit\"><title>T</title><field type=\"fixed\"/></x>"));
}

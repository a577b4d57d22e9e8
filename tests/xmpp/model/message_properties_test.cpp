#include "model_fixture.h"

#include "xmpp/model/messageproperties.h"

using Xmpp::MessageProperties;
using Xmpp::MessageProperty;

namespace {

MessageProperties parsed(const QString &xml)
{
    MessageProperties properties;
    EXPECT_TRUE(properties.parse(KXmppElement(elementOf(xml))));
    return properties;
}

}  // namespace

TEST(MessagePropertiesTest, WireFormOfTheExtension)
{
    MessageProperty first;
    first.setNameValue(QStringLiteral("k"), QStringLiteral("old"));
    first.setNameValue(QStringLiteral("k"), QStringLiteral("v"));  // rebuilt, not doubled
    MessageProperty second;
    second.setNameValue(QStringLiteral("message.prop.id"), QStringLiteral("a<b"));
    MessageProperties properties;
    properties.add(first);
    properties.add(second);
    EXPECT_EQ(xmlOf(properties.element()),
              "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
              "<property><name>k</name><value type=\"string\">v</value></property>"
              "<property><name>message.prop.id</name><value type=\"string\">a&lt;b</value></property>"
              "</properties>");
    EXPECT_EQ(first.element().childCount(), 2);
    EXPECT_EQ(properties.property(QStringLiteral("k")).value(), "v");
    EXPECT_TRUE(properties.property(QStringLiteral("absent")).name().isEmpty());
}

TEST(MessagePropertiesTest, ReadingReceivedProperties)
{
    struct Case {
        const char *what;
        const char *children;
        const char *name;
        const char *expected;  // null: no such property
    };
    const Case cases[] = {
        {"the value type is not looked at", "<property><name>a</name><value type=\"integer\">5</value></property>", "a", "5"},
        {"value before name is skipped", "<property><value>1</value><name>a</name></property>", "a", nullptr},
        {"a name without value is skipped", "<property><name>a</name></property>", "a", nullptr},
        {"the first of two names is kept", "<property><name>a</name><value>1</value></property>"
                                           "<property><name>a</name><value>2</value></property>", "a", "1"},
        {"other children are skipped", "<junk/><property><name>b</name><value>x</value><extra/></property>", "b", "x"},
        {"an empty value is kept", "<property><name>c</name><value/></property>", "c", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MessageProperties properties = parsed(
            QStringLiteral("<properties xmlns=\"urn:other\">%1</properties>").arg(QLatin1String(c.children)));
        const MessageProperty property = properties.property(QLatin1String(c.name));
        if (c.expected) {
            EXPECT_EQ(property.name(), c.name);
            EXPECT_EQ(property.value(), c.expected);
        } else {
            EXPECT_TRUE(property.name().isEmpty());
        }
    }
    MessageProperties wrongTag;
    EXPECT_FALSE(wrongTag.parse(KXmppElement(elementOf(QStringLiteral("<props><property><name>a</name><value>1</value></property></props>")))));
    EXPECT_TRUE(wrongTag.property(QStringLiteral("a")).name().isEmpty());
}

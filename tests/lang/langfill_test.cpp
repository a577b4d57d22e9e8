// Tag filling, plural choice, the per-key text functions and server errors.
#include "builtin_texts.h"

#include "lang/langfill.h"
#include "lang/langfunctions.h"

#include <limits>

namespace {

// Unit 0x10 both opens and closes a command. placeholder() wraps its tag in the same unit, so
// filling has to walk over whole commands to tell a placeholder from the inside of something else.
const QString kOpen = QString(QChar(0x10));

// Builds a link command: opener, code 8, the length in one unit, the text, closer. "ab" becomes
// 0x10, 8, 2, 'a', 'b', 0x10. The length has to fit one 16-bit unit.
QString linkCommand(const QString &linkText) {
    return kOpen + QChar(8) + QChar(linkText.size()) + linkText + kOpen;
}

TEST(LangFill, FillTag) {
    // Four units: 0x10, 0x20, 0x20 plus the tag number, 0x10. With count as tag 8 the third unit
    // is 0x28.
    const QString count = placeholder(lt_count);
    const QString user = placeholder(lt_user);
    struct Case {
        const char *what;
        QString text;
        QString expected;
    };
    // The rows differ in where a command ends. In opener, x, placeholder, the placeholder's own
    // opener closes the command x, so what is left of it is text and nothing is filled. In opener,
    // x, y, placeholder, no closer follows x, so the opener is plain text and the placeholder
    // after it is found. Arguments out of range, or a link length of 40 in a shorter text,
    // likewise make the opener plain text.
    const Case cases[] = {
        {"no placeholder", QStringLiteral("plain"), QStringLiteral("plain")},
        {"empty text", QString(), QString()},
        {"only the first is replaced", count + QStringLiteral(" and ") + count, QStringLiteral("V and ") + count},
        {"another tag before is passed over", user + count, user + QStringLiteral("V")},
        {"inside a link it is not a placeholder", linkCommand(count) + count,
         linkCommand(count) + QStringLiteral("V")},
        {"a lone opener at the end", QStringLiteral("a") + kOpen, QStringLiteral("a") + kOpen},
        {"a cut placeholder", QStringLiteral("a") + count.left(3), QStringLiteral("a") + count.left(3)},
        {"an opener that starts no command is text", kOpen + QStringLiteral("xy") + count,
         kOpen + QStringLiteral("xyV")},
        {"a command without arguments is passed over whole", kOpen + QStringLiteral("x") + count,
         kOpen + QStringLiteral("x") + count},
        {"a colour command is passed over", kOpen + QChar(7) + QChar(5) + kOpen + count,
         kOpen + QChar(7) + QChar(5) + kOpen + QStringLiteral("V")},
        {"a colour above 0x7FFF is no command", kOpen + QChar(7) + QChar(0x8000) + kOpen + count,
         kOpen + QChar(7) + QChar(0x8000) + kOpen + QStringLiteral("V")},
        {"a two-unit command hides what it holds", kOpen + QChar(11) + count.mid(1, 2) + kOpen + count,
         kOpen + QChar(11) + count.mid(1, 2) + kOpen + QStringLiteral("V")},
        {"four byte arguments", kOpen + QChar(9) + QStringLiteral("abcd") + kOpen + count,
         kOpen + QChar(9) + QStringLiteral("abcd") + kOpen + QStringLiteral("V")},
        {"a byte argument of 256 is no command", kOpen + QChar(9) + QChar(256) + QStringLiteral("bcd") + count,
         kOpen + QChar(9) + QChar(256) + QStringLiteral("bcdV")},
        {"a link longer than the text is no command", kOpen + QChar(8) + QChar(40) + count,
         kOpen + QChar(8) + QChar(40) + QStringLiteral("V")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langFillTag(c.text, lt_count, QStringLiteral("V")), c.expected) << c.what;
    }
}

TEST(LangFill, UnchangedTextIsSharedNotCopied) {
    const QString text = QStringLiteral("nothing to fill");
    const QString result = langFillTag(text, lt_count, QStringLiteral("5"));
    // Equal pointers mean both strings share one buffer. constData() is needed here, since a
    // non-const data() would detach and give each string its own copy.
    EXPECT_EQ(result.constData(), text.constData());
}

// A value from a peer (a nickname, a message) must show as plain text: it may
// neither carry text commands into the result nor be taken for a placeholder
// of a later tag.
TEST(LangFill, FilledValuesCannotInjectCommandsOrPlaceholders) {
    const QString link = linkCommand(QStringLiteral("https://evil"));
    const QString text = placeholder(lt_user) + QStringLiteral(": ") + placeholder(lt_count);
    // The value for the first tag carries a placeholder of the second. Put in raw, it would stand
    // before the real count placeholder and take the 5 in its place; the ending ": 5" shows that
    // the real one got it.
    const QString forged = placeholder(lt_count) + link;
    const QString result = langFillTags(text, {{lt_user, forged}, {lt_count, QStringLiteral("5")}});
    // No 0x10 is left at all: the real placeholders are filled and the forged commands have lost
    // their openers. The address itself stays readable as plain text.
    EXPECT_FALSE(result.contains(kOpen));
    EXPECT_TRUE(result.endsWith(QStringLiteral(": 5")));
    EXPECT_TRUE(result.contains(QStringLiteral("https://evil")));

    // The same rule through a per-key function: the forged name must not swallow the message,
    // which still has to end the text.
    const QString viaFunction = lng_message_with_from(lt_from_tag, forged, lt_message_tag, QStringLiteral("hi"));
    EXPECT_FALSE(viaFunction.contains(kOpen));
    EXPECT_TRUE(viaFunction.endsWith(QStringLiteral(" hi")));
}

TEST(LangFill, PluralOfBuiltinForms) {
    struct Case {
        double number;
        QString expected;
    };
    // Exactly 0 and 1 have forms of their own; everything else, -1, 2.5 and NaN included, takes
    // the last form. Whole numbers that fit a 32-bit int are written in full, the rest with six
    // significant digits: 2147483647 stays as it is, while 2147483648 becomes 2.14748e+09.
    const Case cases[] = {
        {0, QStringLiteral("no members")},
        {1, QStringLiteral("1 member")},
        {7, QStringLiteral("7 members")},
        {5, QStringLiteral("5 members")},
        {-3, QStringLiteral("-3 members")},
        {-1, QStringLiteral("-1 members")},
        {2.5, QStringLiteral("2.5 members")},
        {1.0 / 3, QStringLiteral("0.333333 members")},
        {2147483647.0, QStringLiteral("2147483647 members")},
        {-2147483648.0, QStringLiteral("-2147483648 members")},
        {2147483648.0, QStringLiteral("2.14748e+09 members")},
        {1e300, QStringLiteral("1e+300 members")},
        {-1e300, QStringLiteral("-1e+300 members")},
        {std::numeric_limits<double>::infinity(), QStringLiteral("inf members")},
        {-std::numeric_limits<double>::infinity(), QStringLiteral("-inf members")},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("nan members")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lng_chat_status_members(lt_count_tag, c.number), c.expected) << c.number;
    }
}

TEST(LangFill, PerKeyFunctionsWithBuiltinTexts) {
    struct Case {
        QString result;
        QString expected;
    };
    // The calls run while this array is built, so each row holds a finished text. A form need not
    // show its number: 1 forwarded message gives just "Forwarded message", and 0 seconds gives
    // "Send". With two counted tags each number picks its own form, 5 giving "5 members" and 2
    // giving "2 online". A value of %1 passes through unchanged, so the result can still serve as
    // a pattern for QString::arg().
    const Case cases[] = {
        {lng_box_title_members(lt_count_tag, 0), QStringLiteral(" ")},
        {lng_box_title_members(lt_count_tag, 3), QStringLiteral("(3 members)")},
        {lng_box_title_groups(lt_count_tag, 1), QStringLiteral("(1)")},
        {lng_box_title_groups(lt_count_tag, 4), QStringLiteral("(4)")},
        {lng_intro_sign_up_phone_code_send(lt_second_tag, 0), QStringLiteral("Send")},
        {lng_intro_sign_up_phone_code_send(lt_second_tag, 1), QStringLiteral("Resend(1)")},
        {lng_intro_sign_up_phone_code_send(lt_second_tag, 60), QStringLiteral("Resend(60)")},
        {lng_forward_messages(lt_count_tag, 1), QStringLiteral("Forwarded message")},
        {lng_forwarding_from(lt_user_tag, QStringLiteral("Ann"), lt_count_tag, 2),
         QStringLiteral("Ann and 2 others")},
        {lng_month_day_year(lt_month_tag, QStringLiteral("May"), lt_day_tag, QStringLiteral("1"), lt_year_tag,
                            QStringLiteral("2018")),
         QStringLiteral("May 1th, 2018")},
        {lng_velk_cloud_capacity(lt_current_tag, QStringLiteral("1 MB"), lt_max_tag, QStringLiteral("2 GB")),
         QStringLiteral("Capacity: 1 MB / 2 GB")},
        {lng_public_peer_select_and_current_and_all(lt_selected_number_tag, QStringLiteral("1"),
                                                    lt_current_index_tag, QStringLiteral("2"),
                                                    lt_total_members_tag, QStringLiteral("3")),
         QStringLiteral("selected: 1 / current: 2 / total: 3")},
        {lng_chat_status_members_online(lt_count_tag, 5, lt_count_online_tag, 2),
         QStringLiteral("5 members, 2 online")},
        {lng_mac_menu_hide_ostrevin(lt_ostrevin_tag, QStringLiteral("%1")), QStringLiteral("Hide %1")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
    // langPlural is given the key of the zero form and picks the form from the number: 0 reads
    // that key itself, 5 a later one, with the number filled in.
    EXPECT_EQ(langPlural(lng_reconnecting__count0, lt_count, 0), QStringLiteral("now"));
    EXPECT_EQ(langPlural(lng_reconnecting__count0, lt_count, 5), QStringLiteral("in 5 s"));
    // A zero form that holds any text is used as it stands; only an empty form makes the choice
    // fall back, as the next test shows.
    EXPECT_EQ(langPlural(lng_status_lastseen_minutes__count0, lt_count, 0), QStringLiteral("_not_used_"));
}

// These tests empty forms in the shared table, so they need the base class to put the built-in
// texts back; with a plain TEST the empty forms would reach later tests.
class LangPluralFallback : public BuiltinTextsTest {};

TEST_F(LangPluralFallback, EmptyFormsFallBackToLowerOnes) {
    // The steps build on each other, emptying one more form each time. Here form 2 is gone, so 5
    // reads the singular form but still has its number filled in.
    langFeedValue(lng_chat_status_members__count2, QString());
    EXPECT_EQ(lng_chat_status_members(lt_count_tag, 5), QStringLiteral("5 member"));
    // With forms 2 and 1 empty the zero form answers even for 5, and it has no place for the
    // number.
    langFeedValue(lng_chat_status_members__count1, QString());
    EXPECT_EQ(lng_chat_status_members(lt_count_tag, 5), QStringLiteral("no members"));
    // When all three forms are empty there is nothing left to fall back to and the result is
    // empty.
    langFeedValue(lng_chat_status_members__count0, QString());
    EXPECT_EQ(lng_chat_status_members(lt_count_tag, 5), QString());
}

TEST(LangFill, ServerErrorText) {
    struct Case {
        int first;
        int second;
        LanguageKey key;
    };
    // Both numbers and their order count: -2 with -1 is the timeout, while -1 with -2 is unknown.
    // A pair without a meaning of its own, 0 and 0 included, gets the unknown text.
    const Case cases[] = {
        {-2, -1, lng_velk_error_server_tiemout},
        {-1, -1, lng_velk_error_server_error},
        {-1, -2, lng_velk_error_server_unknow},
        {0, 0, lng_velk_error_server_unknow},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(serverErrorText(c.first, c.second), langText(c.key)) << c.first << " " << c.second;
    }
    // The loop compares with the table only, so this line pins the words themselves.
    EXPECT_EQ(serverErrorText(-1, -1), QStringLiteral("Server error, please try later."));
}

}  // namespace

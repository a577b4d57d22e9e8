// Key and tag lookups by name, the tags each key takes and the plural forms.
#include "builtin_texts.h"

namespace {

TEST(LangLookup, KeyByName) {
    struct Case {
        QByteArray name;
        int key;
    };
    // lngkeys_cnt, one past the last key, is the answer for "not found". Matching is exact in case
    // and length. The 13-byte name is the 12 letters of lng_app_name and a zero byte; given its
    // length it keeps that byte, and a lookup that stopped at the zero would wrongly find key 2.
    const Case cases[] = {
        {"", lngkeys_cnt},
        {"lng_", lngkeys_cnt},
        {"lng_a", lngkeys_cnt},
        {"lng_app_name", 2},
        {"LNG_APP_NAME", lngkeys_cnt},
        {"lng_App_name", lngkeys_cnt},
        {"lng_app_nam", lngkeys_cnt},
        {"lng_app_names", lngkeys_cnt},
        {"lng_app_name_", lngkeys_cnt},
        {QByteArray("lng_app_name\0", 13), lngkeys_cnt},
        {"lng_reconnecting", 99},
        {"lng_reconnecting__tagged", lngkeys_cnt},
        {"lng_reconnecting__count0", lngkeys_cnt},
        {"lng_reconnecting_try_now", 103},
        {"lng_reconnecting_try_no", lngkeys_cnt},
        {"lng_reconnecting_try_now_and_then_some_more", lngkeys_cnt},
        {"lng_selected_count", 1271},
        {"lng_selected_count__tagged", lngkeys_cnt},
        {"lng_selected_count__count1", lngkeys_cnt},
        {"lng_contact_not_joined", 1253},
        {"lng_file_save_as_suffix_info", 1688},
        {"xng_app_name", lngkeys_cnt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langKeyByName(c.name), c.key) << c.name.constData();
    }
}

TEST(LangLookup, EveryFileNameFindsItsKeyAndNoFormHasOne) {
    for (int key = 0; key < lngkeys_cnt; ++key) {
        QByteArray name(langKeyName(key));
        // A tagged key is known to language files without its suffix: lng_reconnecting finds key
        // 99, whose table name is lng_reconnecting__tagged.
        const bool tagged = name.endsWith("__tagged");
        if (tagged) {
            name.chop(int(qstrlen("__tagged")));
        }
        // Any other name with a double underscore is a plural form. Files set forms through the
        // counted tag of their key, so a form's own name must find nothing.
        if (!tagged && name.contains("__")) {
            EXPECT_EQ(langKeyByName(name), lngkeys_cnt) << name.constData();
            continue;
        }
        EXPECT_EQ(langKeyByName(name), key) << name.constData();
        EXPECT_EQ(langKeyByName(name + "x"), lngkeys_cnt) << name.constData();
        // The shortened name may happen to be another key, so the check asks only that it does not
        // find this one.
        const QByteArray shorter = name.left(name.size() - 1);
        const int shorterKey = langKeyByName(shorter);
        EXPECT_TRUE(shorterKey == lngkeys_cnt || shorterKey != key) << name.constData();
    }
}

TEST(LangLookup, TagByName) {
    struct Case {
        QByteArray name;
        int tag;
    };
    // Several names begin with another one, such as cur, current and current_index, so a lookup
    // that took the first matching prefix would fail here. lngtags_cnt means "not found".
    const Case cases[] = {
        {"", lngtags_cnt},
        {"count", 8},
        {"count_online", 15},
        {"cur", 28},
        {"current", 0},
        {"current_index", 4},
        {"n", 58},
        {"mb", 45},
        {"bot", 76},
        {"Count", lngtags_cnt},
        {"count_", lngtags_cnt},
        {"cou", lngtags_cnt},
        {"second_user", 44},
        {"seconds", 20},
        {"file_size", 47},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langTagByName(c.name), c.tag) << c.name.constData();
    }
    // The round trip over all tags also proves that their names differ: of two tags with one name,
    // one would get the other's number.
    for (int tag = 0; tag < lngtags_cnt; ++tag) {
        EXPECT_EQ(langTagByName(langTagName(tag)), tag) << langTagName(tag);
    }
}

TEST(LangLookup, KeyTakesTag) {
    struct Case {
        int key;
        int tag;
        bool takes;
    };
    // Tags belong to the tagged key, not to its forms: 99 takes count, its form 100 does not. Keys
    // and tags outside their ranges give false.
    const Case cases[] = {
        {99, 8, true},
        {100, 8, false},
        {lngkeys_cnt, 8, false},
        {-1, 8, false},
        {99, lngtags_cnt, false},
        {99, 1000, false},
        {1361, 60, true},
        {lng_velk_cloud_capacity__tagged, lt_current, true},
        {lng_velk_cloud_capacity__tagged, lt_max, true},
        {lng_velk_cloud_capacity__tagged, lt_cur, false},
        {lng_phone_notreg__tagged, lt_signup_start, true},
        {lng_phone_notreg__tagged, lt_signup_end, true},
        {lng_notification_from_somebody__tagged, lt_bot, false},
        {lng_bot_sure_unsubscribe__tagged, lt_bot, true},
        {lng_app_name, lt_count, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langKeyTakesTag(c.key, c.tag), c.takes) << c.key << " " << c.tag;
    }
}

TEST(LangLookup, PluralSubKeys) {
    struct Case {
        int key;
        int tag;
        unsigned short index;
        int form;
    };
    // Each counted tag has three forms in a row, and index 0 to 2 picks one. Key 165 has two such
    // tags: count starts at 166, so index 1 is 167, and count_online follows at 169. Index 3, a
    // form, a plain key and a tag that is not counted all give lngkeys_cnt.
    const Case cases[] = {
        {99, 8, 0, 100},
        {99, 8, 2, 102},
        {165, 8, 1, 167},
        {165, 15, 0, 169},
        {221, 16, 2, 224},
        {1334, 8, 0, 1335},
        {100, 8, 0, lngkeys_cnt},
        {9, 0, 0, lngkeys_cnt},
        {1689, 8, 0, lngkeys_cnt},
        {lng_public_accept_group_member_count__tagged, lt_count, 0, lngkeys_cnt},
        {99, 8, 3, lngkeys_cnt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langPluralSubKey(c.key, c.tag, c.index), c.form) << c.key << " " << c.tag;
    }
}

TEST(LangLookup, ThereAreThirtyThreeCountedPairs) {
    int pairs = 0;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        for (int tag = 0; tag < lngtags_cnt; ++tag) {
            // Asking for the first form is enough to tell whether the pair is counted.
            const int first = langPluralSubKey(key, tag, 0);
            if (first == lngkeys_cnt) {
                continue;
            }
            ++pairs;
            EXPECT_TRUE(langKeyTakesTag(key, tag));
            const QByteArray name = QByteArray(langKeyName(first));
            EXPECT_TRUE(name.endsWith(QByteArray("__") + langTagName(tag) + "0")) << name.constData();
        }
    }
    // Three forms for each of the 33 pairs make the 99 form names that the table test counts.
    EXPECT_EQ(pairs, 33);
}

}  // namespace

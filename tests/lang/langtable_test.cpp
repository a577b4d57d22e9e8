// The key table as built: numbering anchors, names and built-in texts. This
// program never loads a language file, so current texts are built-in texts.
#include "builtin_texts.h"

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(LangTable, KeysSitAtTheirFixedValues) {
    struct Anchor {
        int value;
        const char *name;
    };
    // The anchors are spread over the table because an entry added or removed shifts every key
    // after it. The first anchor that fails narrows down where that happened. Forms take numbers
    // too: 100 and 169 are the first forms of their tags.
    const Anchor anchors[] = {
        {0, "lng_app_link_name"},
        {2, "lng_app_name"},
        {9, "lng_velk_cloud_capacity__tagged"},
        {99, "lng_reconnecting__tagged"},
        {100, "lng_reconnecting__count0"},
        {103, "lng_reconnecting_try_now"},
        {169, "lng_chat_status_members_online__count_online0"},
        {224, "lng_intro_sign_up_phone_code_send__second2"},
        {402, "lng_voip_kick_member_confirm"},
        {403, "lng_settings_save"},
        {826, "lng_added_contact"},
        {827, "lng_subscribe_user_title"},
        {1064, "lng_empty_history"},
        {1236, "lng_msg_doc_save_as"},
        {1237, "lng_contact_phone"},
        {1361, "lng_new_authorization__tagged"},
        {1404, "lng_mac_menu_show"},
        {1411, "lng_group_vote"},
        {1493, "lng_group_review"},
        {1611, "lng_channel_nickname"},
        {1655, "lng_bot_subscribe_succeed__tagged"},
        {1688, "lng_file_save_as_suffix_info"},
    };
    for (const Anchor &anchor : anchors) {
        EXPECT_STREQ(langKeyName(anchor.value), anchor.name) << anchor.value;
    }
    EXPECT_EQ(lngkeys_cnt, 1695);
    EXPECT_EQ(lngtags_cnt, 77);
    // Outside the table a name is a null pointer, on both sides of the range, and not an empty
    // string.
    EXPECT_EQ(langKeyName(lngkeys_cnt), nullptr);
    EXPECT_EQ(langKeyName(-1), nullptr);
}

TEST(LangTable, NeighbouringKeysKeepTheirOffsets) {
    struct Offset {
        int key;
        int base;
        int distance;
    };
    // Distances hold even where absolute values are not pinned. An entry put between lng_weekday1
    // and lng_weekday7 would turn their 6 into 7, and code that steps from one key to its
    // neighbour by adding an offset would land on the wrong text.
    const Offset offsets[] = {
        {lng_weekday7, lng_weekday1, 6},
        {lng_enable_notifications_from_tray, lng_disable_notifications_from_tray, 1},
        {lng_minimize_to_tray, lng_open_from_tray, 1},
        {lng_burn_message_members, lng_read_message_members, 4},
        {lng_not_burn_message_members, lng_unread_message_members, 4},
        {lng_no_groups, lng_no_contacts, 2},
        {lng_no_public_groups, lng_no_public_contacts, 2},
        {lng_groups_not_found, lng_contacts_not_found, 1},
        {lng_voip_new_video_conference, lng_voip_new_voice_conference, 1},
        {lng_voip_voice_conf_in_call_title, lng_voip_voice_in_call_title, 2},
        {lng_voip_status_conference_calling, lng_voip_status_calling, 2},
        {lng_voip_status_incoming_conference, lng_voip_status_incoming_call, 1},
    };
    for (const Offset &offset : offsets) {
        EXPECT_EQ(offset.key - offset.base, offset.distance) << langKeyName(offset.key);
    }
}

TEST(LangTable, NamesAreUniqueAndOfTheThreeKinds) {
    QSet<QByteArray> names;
    int plain = 0, tagged = 0, forms = 0;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        const QByteArray name(langKeyName(key));
        EXPECT_TRUE(name.startsWith("lng_")) << name.constData();
        EXPECT_LE(name.size(), 61) << name.constData();
        names.insert(name);
        // The suffix has to be tested first, because tagged names contain a double underscore as
        // well and would otherwise be counted as forms.
        if (name.endsWith("__tagged")) {
            ++tagged;
        } else if (name.contains("__")) {
            ++forms;
        } else {
            ++plain;
        }
    }
    // The set drops duplicates, so its size equals the number of keys only if all names differ.
    EXPECT_EQ(names.size(), lngkeys_cnt);
    // The three kinds add up to the whole table: 1369 + 227 + 99 = 1695. A new key changes one of
    // these numbers as well as lngkeys_cnt.
    EXPECT_EQ(plain, 1369);
    EXPECT_EQ(tagged, 227);
    EXPECT_EQ(forms, 99);
}

TEST(LangTable, TextsOutsideTheTableAreEmpty) {
    // The cast gives all values of the list one type, which the range-based loop needs to deduce
    // it.
    for (int key : {-1, -1000, int(lngkeys_cnt), 5000}) {
        EXPECT_TRUE(langText(key).isEmpty()) << key;
        EXPECT_TRUE(langBuiltinText(key).isEmpty()) << key;
    }
    EXPECT_EQ(langText(1688), langText(lng_file_save_as_suffix_info));
    EXPECT_FALSE(langText(1688).isEmpty());
}

TEST(LangTable, EveryBuiltinTextIsTheCurrentOneAndOnlyOneIsEmpty) {
    // Holds the one key with an empty text, or -1 until it is met. A second empty text finds it
    // already set and fails under its own name.
    int empty = -1;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        EXPECT_EQ(langBuiltinText(key), langText(key)) << langKeyName(key);
        EXPECT_NE(langText(key), QStringLiteral("{}")) << langKeyName(key);
        if (langText(key).isEmpty()) {
            EXPECT_EQ(empty, -1) << langKeyName(key);
            empty = key;
        }
    }
    EXPECT_EQ(empty, int(lng_empty_history));
}

TEST(LangTable, BuiltinTextsAreExact) {
    struct Case {
        LanguageKey key;
        QString text;
    };
    // Spaces and line feeds at the ends are part of the texts, as in "Store " and " to ", and must
    // survive edits of the table. Characters outside ASCII are spelled as UTF-8 bytes, so the
    // check does not depend on how this source file is encoded.
    const Case cases[] = {
        {lng_app_link_name, QStringLiteral("VelkChat")},
        {lng_app_title, QStringLiteral("VelkChat")},
        {lng_box_ok, QStringLiteral("OK")},
        {lng_velk_cloud_capacity__tagged,
         QStringLiteral("Capacity: ") + placeholder(lt_current) + QStringLiteral(" / ") + placeholder(lt_max)},
        {lng_reconnecting__tagged, QStringLiteral("Reconnect ") + placeholder(lt_count) + QStringLiteral("..")},
        {lng_reconnecting__count1, QStringLiteral("in ") + placeholder(lt_count) + QStringLiteral(" s")},
        {lng_velk_cloud_store_content_tips, QStringLiteral("Store ")},
        {lng_velk_cloud_store_category_tips, QStringLiteral(" to ")},
        {lng_status_lastseen_minutes__count0, QStringLiteral("_not_used_")},
        {lng_participant_invite_sorry__count0, QStringLiteral("_not_used")},
        {lng_box_title_members__count0, QStringLiteral(" ")},
        {lng_group_review_score_unit, QStringLiteral(" ")},
        {lng_bot_id_text, QStringLiteral("ID: ")},
        {lng_settings_change_lang, QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87")},
        {lng_channel_members_link__tagged, placeholder(lt_count) + QString::fromUtf8(" \xc2\xbb")},
        {lng_intro_sign_up_error_invalidnickname,
         QStringLiteral("Nickname can not contains  /\\:*?\"<>|@#\\% ")},
        {lng_overview_type_add_new_name_invalid, QStringLiteral("Type Name can not contains  /\\:*?\"<>| ")},
        {lng_set_velkid_failed, QStringLiteral("Set velk ID failed!\n")},
        {lng_mac_menu_delete, QStringLiteral("Delete")},
        {lng_box_delete, QStringLiteral("Delete")},
        {lng_wnd_menu_undo, QStringLiteral("Undo")},
        {lng_linux_menu_redo, QStringLiteral("Redo")},
        {lng_velk_error_server_unknow, QStringLiteral("Unknow Error")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(langText(c.key), c.text) << langKeyName(c.key);
    }
    // Sizes count UTF-16 units, a placeholder being four: "Capacity: " 10, placeholder 4, " / " 3,
    // placeholder 4, together 21.
    EXPECT_EQ(langText(lng_velk_cloud_capacity__tagged).size(), 21);
    EXPECT_EQ(langText(lng_intro_sign_up_error_invalidnickname).size(), 41);
    EXPECT_EQ(langText(lng_overview_type_add_new_name_invalid).size(), 38);
}

TEST(LangTable, ThreeConfirmationsUseTheFullWidthQuestionMark) {
    // U+FF1F is a different character from the ASCII question mark, though the two look alike in
    // an editor.
    const QChar fullWidth(0xFF1F);
    for (LanguageKey key : {lng_sure_destroy_history__tagged, lng_sure_delete_my_velk_cloud,
                            lng_sure_destroy_group_history__tagged}) {
        EXPECT_TRUE(langText(key).contains(fullWidth)) << langKeyName(key);
    }
    // The counterpart: a closely related question keeps the ASCII mark, so replacing one by the
    // other throughout the table fails here.
    EXPECT_TRUE(langText(lng_sure_delete_history__tagged).contains(QLatin1Char('?')));
    EXPECT_FALSE(langText(lng_sure_delete_history__tagged).contains(fullWidth));
}

// Texts with links are laid out through the bracket tags, which know a link
// only by its quoted address: [a href="url"]text[/a].
TEST(LangTable, LinksInBuiltinTextsUseTheQuotedAddress) {
    // Matches a complete link: an address in quotes that is not empty, then a text without an
    // opening bracket, then the end tag.
    const QRegularExpression link(QStringLiteral("\\[a +href=\"[^\"]+\"\\][^\\[]+\\[/a\\]"));
    int links = 0;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        const QString text = langText(key);
        // Counts every link opener, well-formed or not. A link without quotes or without its end
        // tag adds to this number but not to the matches, so the two differ.
        const int openers = text.count(QStringLiteral("[a "));
        EXPECT_EQ(text.count(link), openers) << langKeyName(key);
        links += openers;
    }
    // Without a fixed total the loop would also pass on a table that has no links at all, as 0
    // equals 0.
    EXPECT_EQ(links, 6);
    EXPECT_TRUE(langText(lng_intro).startsWith(
        QStringLiteral("Welcome to the official [a href=\"https://www.velkchat.com\"]VelkChat[/a]")));
}

TEST(LangTable, ChangingAReturnedTextLeavesTheTable) {
    QString text = langText(lng_box_ok);
    // Both an append and a write through operator[] are tried; each has to act on the local string
    // alone, although QString shares its buffer until a write.
    text.append(QStringLiteral("!"));
    text[0] = QLatin1Char('x');
    EXPECT_EQ(langText(lng_box_ok), QStringLiteral("OK"));
}

}  // namespace

/*
 * Checks the requests that change a user's own information or a group's properties, and those that
 * look up users and groups. An enumeration value picks which field a setter fills, so the tables
 * go through the properties one by one and compare each result with protoc's encoding. A field's
 * presence carries meaning here: false, 0 and empty text must reach the wire as values, because a
 * missing field would say that nothing changes.
 */
#include "codec_cases.h"
#include "xmpp/codec/usercodecs.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

// Each property request writes its one property and nothing else: no user
// name, no version, whatever else the caller holds.
TEST(UserCodecs, OwnInformationWritesExactlyOneProperty)
{
    // The accented letters take more than one byte each in UTF-8, so a builder that converted the
    // text as Latin-1 would give other bytes than protoc.
    const QString text = QStringLiteral("Ünï");
    // The same builder name serves texts and switches; the enumeration type of the first argument
    // selects the overload. The avatar builder takes the full-size address first, though the text
    // form lists the thumbnail first. Both arguments are strings, so swapping them would compile
    // and only this case would show it. Field names need not follow the enumeration: PublicId
    // fills velkid and DepartmentGroup fills group.
    expectEncodedAsProtocDoes({
        {"nickname", buildUserPublicSetRequest(OwnTextField::Nickname, text), "UserPublicSetRequest",
         R"(nickname: "Ünï")"},
        {"public id", buildUserPublicSetRequest(OwnTextField::PublicId, text), "UserPublicSetRequest",
         R"(velkid: "Ünï")"},
        {"department group", buildUserPublicSetRequest(OwnTextField::DepartmentGroup, text),
         "UserPublicSetRequest", R"(group: "Ünï")"},
        {"duty", buildUserPublicSetRequest(OwnTextField::Duty, text), "UserPublicSetRequest",
         R"(duty: "Ünï")"},
        {"label", buildUserPublicSetRequest(OwnTextField::Label, text), "UserPublicSetRequest",
         R"(label: "Ünï")"},
        {"show phone off", buildUserPublicSetRequest(OwnSwitch::ShowPhone, false), "UserPublicSetRequest",
         "show_phone_switch: false"},
        {"screenshot switch", buildUserPublicSetRequest(OwnSwitch::ScreenshotPunish, true),
         "UserPublicSetRequest", "screenshot_punish: true"},
        {"avatar, full size first", buildUserPublicAvatarRequest(QStringLiteral("big"), QStringLiteral("small")),
         "UserPublicSetRequest", R"(photo_thumb_url: "small" photo_original_url: "big")"},
        {"department 0 is sent", buildUserPublicDepartmentRequest(0), "UserPublicSetRequest", "departmentId: 0"},
    });
    // An empty nickname is present and empty, not left out.
    EXPECT_EQ(wireHex(buildUserPublicSetRequest(OwnTextField::Nickname, QString())), "1a 00");
}

// A group request always needs the group's name beside the property, unlike the requests for one's
// own information, which name nobody.
TEST(UserCodecs, GroupPropertiesNameTheGroupAndOneProperty)
{
    const QString group = QStringLiteral("u1_5");
    // A repeated field has no presence of its own, so an empty manager list would look the same as
    // a request that does not mention managers. The flag emptyMucroomManagers settles this: true
    // for no entries, false otherwise. It follows the number of entries and not their content, so
    // a list holding one empty name gives false and still writes that name.
    expectEncodedAsProtocDoes({
        {"subject", buildMucRoomSetPropertiesRequest(group, GroupTextProperty::Subject, QStringLiteral("Plan")),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" subject: "Plan")"},
        {"public id", buildMucRoomSetPropertiesRequest(group, GroupTextProperty::PublicId, QString()),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" velkid: "")"},
        {"owner only", buildMucRoomSetPropertiesRequest(group, GroupSwitch::OwnerOnlySpeaking, true),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" only_owner_voice: true)"},
        {"audio only", buildMucRoomSetPropertiesRequest(group, GroupSwitch::AudioOnly, false),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" only_audio: false)"},
        {"screenshot", buildMucRoomSetPropertiesRequest(group, GroupSwitch::ScreenshotPunish, true),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" screenshot_punish: true)"},
        {"members pin", buildMucRoomSetPropertiesRequest(group, GroupSwitch::MembersMayPin, true),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" memberSendTopMessage: true)"},
        {"auto approval", buildMucRoomSetPropertiesRequest(group, GroupSwitch::AutoApproveJoin, false),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" autoRequestAgree: false)"},
        {"hidden members", buildMucRoomSetPropertiesRequest(group, GroupSwitch::HiddenMembers, true),
         "MucRoomSetPropertiesRequest", R"(mucroommname: "u1_5" memberHide: true)"},
        {"no managers, said so", buildMucRoomManagersRequest(group, {}), "MucRoomSetPropertiesRequest",
         R"(mucroommname: "u1_5" emptyMucroomManagers: true)"},
        {"one empty manager", buildMucRoomManagersRequest(group, {QString()}), "MucRoomSetPropertiesRequest",
         R"(mucroommname: "u1_5" emptyMucroomManagers: false mucroomManagers: "")"},
        {"managers in order", buildMucRoomManagersRequest(group, {QStringLiteral("u9"), QStringLiteral("u2")}),
         "MucRoomSetPropertiesRequest",
         R"(mucroommname: "u1_5" emptyMucroomManagers: false mucroomManagers: "u9" mucroomManagers: "u2")"},
    });
}

TEST(UserCodecs, LookupsCarryTheirPagesAndFixedValues)
{
    // Some values are fixed by the builder. Listing public groups sets checkPublicSwitch to true,
    // while the group search sets it to false and asks for index 1 with length 1000 whatever the
    // filter. The public-user lookup instead takes the switch from its caller. The department
    // lookup adds needDepartmentId itself, and its id is unsigned 64-bit, so the maximum must
    // arrive unchanged.
    expectEncodedAsProtocDoes({
        {"add friend", buildAddFriendRequest(QStringLiteral("u7")), "AddFriendRequest", R"(username: "u7")"},
        {"security-key data", buildOfVskeyDataRequestForQR(QStringLiteral("u7")), "OfVskeyDataRequestForQR",
         R"(username: "u7")"},
        {"public groups", buildPublicMucGetRequest(0, 30, QStringLiteral("dev")), "PublicMucGetRequest",
         R"(index: 0 len: 30 filter: "dev" checkPublicSwitch: true)"},
        {"group search starts at 1", buildPublicMucSearchRequest(QString()), "PublicMucGetRequest",
         R"(index: 1 len: 1000 filter: "" checkPublicSwitch: false)"},
        {"public users", buildPublicUserGetRequest(20, 10, QStringLiteral("ann"), false), "PublicUserGetRequest",
         R"(index: 20 len: 10 filter: "ann" checkPublicSwitch: false)"},
        {"department members", buildPublicUserDepartmentRequest(18446744073709551615u, 0, 50),
         "PublicUserDepartmentRequest",
         "departmentId: 18446744073709551615 needDepartmentId: true index: 0 len: 50"},
    });
}

}  // namespace

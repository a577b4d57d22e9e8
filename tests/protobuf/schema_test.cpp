// The schema as the process sees it after start-up, and the conventions of the
// generated classes that the request builders and readers rely on.
#include "hexbytes.h"
#include "protobuf/registration.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Looks the file up among the descriptors linked into the program. The result is null when nothing
// is registered under that name, and the callers dereference it without a check.
const FileDescriptor* schemaFile()
{
    return google::protobuf::DescriptorPool::generated_pool()->FindFileByName(Protobuf::schemaFileName);
}

TEST(Schema, RegisteredBeforeMainWithEveryMessage)
{
    // ASSERT rather than EXPECT, so the test ends here instead of going on to dereference a null
    // file.
    ASSERT_TRUE(Protobuf::isSchemaRegistered());
    const FileDescriptor* file = schemaFile();
    EXPECT_EQ(file->package(), "");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_EQ(file->message_type_count(), 224);
    EXPECT_EQ(file->enum_type_count(), 20);
    EXPECT_EQ(file->options().java_package(), "quelsap.druv.common.utils");
    EXPECT_EQ(file->options().java_outer_classname(), "Velkchat");
    EXPECT_FALSE(file->options().has_optimize_for());

    // Declaration order fixes each message's index; spot the seams between groups.
    const std::pair<int, const char*> indexes[] = {
        {0, "OpBaseResult"}, {15, "FriendsSyncResponse"}, {16, "MucMemberInfo"}, {70, "ChatSessionInfo"},
        {71, "UserStorageInfo"}, {193, "McuInviteResponse"}, {194, "McuInviteListRequest"},
        {208, "E2EIDKey"}, {214, "E2EKeysPublicBundle"}, {223, "E2EMessage"}};
    for (const auto& [index, name] : indexes)
        EXPECT_EQ(file->message_type(index)->name(), name);
    EXPECT_EQ(file->enum_type(0)->name(), "Sex");
    EXPECT_EQ(file->enum_type(19)->name(), "VisiblePersonnel");
}

TEST(Schema, FlatMessagesWithPlainFields)
{
    const FileDescriptor* file = schemaFile();
    for (int m = 0; m < file->message_type_count(); ++m) {
        const auto* type = file->message_type(m);
        SCOPED_TRACE(type->name());
        // No count can be negative, so a sum of 0 means that each of them is 0.
        EXPECT_EQ(type->nested_type_count() + type->enum_type_count() + type->extension_range_count()
                      + type->oneof_decl_count(), 0);
        for (int f = 0; f < type->field_count(); ++f) {
            const FieldDescriptor* field = type->field(f);
            // With no explicit default, an absent enumeration field reads as the first value
            // declared, which AbsentFieldsReadAsDefaults below depends on.
            EXPECT_FALSE(field->has_default_value()) << field->name();
            // Unpacked repeated numbers go out with a key before every value. Turning packing on
            // would change the bytes sent, although a parser accepts both forms.
            EXPECT_FALSE(field->is_packed()) << field->name();
            EXPECT_NE(field->type(), FieldDescriptor::TYPE_GROUP) << field->name();
            EXPECT_FALSE(field->is_repeated() && field->type() == FieldDescriptor::TYPE_ENUM) << field->name();
        }
    }
}

// Numbers that a message leaves out must stay out: a peer that still sends
// the old field must land in the unknown fields, not in a new one.
TEST(Schema, FieldNumberGapsStayGaps)
{
    // Each list holds the field numbers in declaration order, so moving a field within its message
    // fails the test as well as renumbering it. AllSyncRequest, for example, goes from 5 straight
    // to 7.
    const std::pair<const char*, std::vector<int>> numbered[] = {
        {"AllSyncRequest", {1, 2, 3, 4, 5, 7, 8}},
        {"UserPublicSyncResponse", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24}},
        {"UserPrivateSyncResponse", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 23}},
        {"MucMemberUpdateInfo", {2, 3, 4}},
        {"StrangerInfo", {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}},
        {"AllSyncResponse", {1, 2, 3, 4, 5, 6, 8, 9}},
        {"UserPublicSetRequest", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23}},
        {"CapacityManagementGetRequest", {1, 2, 3, 4, 6, 7}},
    };
    for (const auto& [name, numbers] : numbered) {
        SCOPED_TRACE(name);
        const auto* type = schemaFile()->FindMessageTypeByName(name);
        // A failed ASSERT leaves the whole test, so the messages after a missing one are not
        // checked.
        ASSERT_NE(type, nullptr);
        std::vector<int> declared;
        for (int f = 0; f < type->field_count(); ++f)
            declared.push_back(type->field(f)->number());
        EXPECT_EQ(declared, numbers);
    }
}

// Checks only the ends of each range: 0 and the maximum are valid, their outer neighbours are not.
// A gap between them would go unnoticed.
TEST(Schema, EnumerationBoundsAndValidity)
{
    struct Bounds {
        bool (*isValid)(int);
        int max;
        int arraySize;
    };
    const Bounds bounds[] = {
        {Sex_IsValid, Sex_MAX, Sex_ARRAYSIZE},
        {AppPlt_IsValid, AppPlt_MAX, AppPlt_ARRAYSIZE},
        {MessageContentType_IsValid, MessageContentType_MAX, MessageContentType_ARRAYSIZE},
        {MessageStatus_IsValid, MessageStatus_MAX, MessageStatus_ARRAYSIZE},
        {ChatType_IsValid, ChatType_MAX, ChatType_ARRAYSIZE},
        {VisiblePersonnel_IsValid, VisiblePersonnel_MAX, VisiblePersonnel_ARRAYSIZE},
        {E2EType_IsValid, E2EType_MAX, E2EType_ARRAYSIZE},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.max);
        EXPECT_FALSE(b.isValid(-1));
        EXPECT_TRUE(b.isValid(0));
        EXPECT_TRUE(b.isValid(b.max));
        EXPECT_FALSE(b.isValid(b.max + 1));
        // The array size is for tables indexed by value, so it must be one more than the largest
        // value: a maximum of 4 needs 5 slots.
        EXPECT_EQ(b.arraySize, b.max + 1);
    }
    // Names the last value of four enumerations, so a larger one added later fails here until the
    // test is updated.
    EXPECT_EQ(AppPlt_MAX, Linux);
    EXPECT_EQ(MessageContentType_MAX, WebPage);
    EXPECT_EQ(MessageStatus_MAX, Confirmed);
    EXPECT_EQ(VisiblePersonnel_MAX, ALL);
}

TEST(GeneratedClasses, AbsentFieldsReadAsDefaults)
{
    UserPublicSyncResponse user;
    EXPECT_EQ(user.sex(), Male);
    EXPECT_EQ(user.app_plt(), Android);
    EXPECT_FALSE(user.has_sex());
    // The addresses are compared because an absent sub-message reads as the one shared default
    // instance. Reading it neither creates a bundle nor marks the field present, as the next line
    // confirms.
    EXPECT_EQ(&user.publickeybundle(), &E2EKeysPublicBundle::default_instance());
    EXPECT_FALSE(user.has_publickeybundle());
    MucVoteInfo vote;
    EXPECT_EQ(vote.status(), Running);
    EXPECT_EQ(vote.visible_personnel(), ONESELF);
}

// Taking the mutable pointer is enough to set presence, even if nothing is written through it. A
// builder must therefore not call mutable_ just to look at a field, or an empty one is sent.
TEST(GeneratedClasses, MutableAccessMakesAFieldPresent)
{
    OpBaseResult result;
    result.mutable_description();
    EXPECT_TRUE(result.has_description());
    // Key 12 is field 2 with a length, and 00 is that length. The absent return_code does not keep
    // the rest from being written.
    EXPECT_EQ(Protobuf::serializeToBytes(result), hexBytes("12 00"));

    UserPublicSyncResponse user;
    user.mutable_publickeybundle();
    EXPECT_TRUE(user.has_publickeybundle());
    // The key takes two bytes because field numbers above 15 do not fit in one: 22 << 3 | 2 is
    // 178, written as B2 01. The 00 after it is the length of the empty bundle.
    EXPECT_EQ(Protobuf::serializeToBytes(user), hexBytes("B2 01 00"));
    EXPECT_FALSE(user.IsInitialized());  // the present bundle lacks its required keys
}

// CopyFrom clears the target before merging the source into it, so without its check for the same
// object a self-copy would wipe the reply.
TEST(GeneratedClasses, CopyFromItselfChangesNothing)
{
    AllSyncResponse reply;
    reply.mutable_result()->set_return_code(0);
    reply.mutable_friendssyncresponse()->add_deletefriends("u7");
    // The partial form serialises without insisting on required fields, and the result here has no
    // description set.
    const std::string before = reply.SerializePartialAsString();
    reply.CopyFrom(reply);
    EXPECT_EQ(reply.SerializePartialAsString(), before);
}

TEST(GeneratedClasses, BundlesNeedEveryKeyToBeInitialised)
{
    E2EKeysPrivateBundle bundle;
    bundle.mutable_identitykey()->set_publickey("p");
    bundle.mutable_identitykey()->set_privatekey("s");
    bundle.mutable_signedkey()->set_publickey("p");
    bundle.mutable_signedkey()->set_privatekey("s");
    EXPECT_TRUE(bundle.IsInitialized());
    // The check goes down into repeated elements, so a single one-time key without its private
    // half makes the whole bundle uninitialised.
    bundle.add_onetimeprekeys()->set_publickey("p");
    EXPECT_FALSE(bundle.IsInitialized());

    MucRoomInfo room;
    room.set_mucroommname("u1_2");
    room.set_versioncode(1);
    room.set_subject("s");
    room.set_owner("u1");
    *room.mutable_privatekeybundle() = bundle;
    MucRoomInfo parsed;
    // The gap lies two levels down, in a key inside the bundle, and still decides the status of
    // the whole room. The incomplete key is kept, as the count below shows.
    EXPECT_EQ(Protobuf::parseFromBytes(Protobuf::serializeToBytes(room), &parsed),
              Protobuf::ParseStatus::MissingRequiredFields);
    EXPECT_EQ(parsed.privatekeybundle().onetimeprekeys_size(), 1);
}

// Emptying a string through its mutable pointer leaves the field present, while clear_ on the
// message removes the field itself. Only the second makes a required field missing.
TEST(GeneratedClasses, RequiredMeansPresentNotNonEmpty)
{
    VKWebShare share;
    // The mutable_ calls in this list are what set the fields; clear() then only makes sure that
    // the text is empty.
    for (auto* text : {share.mutable_weburl(), share.mutable_title(), share.mutable_description(),
                       share.mutable_weblogourl(), share.mutable_appid(), share.mutable_appname(),
                       share.mutable_appsmallicon()})
        text->clear();
    EXPECT_TRUE(share.IsInitialized());
    share.clear_appsmallicon();
    EXPECT_FALSE(share.IsInitialized());

    Article article;
    for (auto* text : {article.mutable_article_id(), article.mutable_channel_inner_id(), article.mutable_title(),
                       article.mutable_digest(), article.mutable_title_img_key()})
        text->clear();
    EXPECT_TRUE(article.IsInitialized());

    E2EKeysPublicBundle bundle;
    bundle.mutable_identitykey()->set_publickey("p");
    bundle.mutable_signedkey()->set_publickey("p");
    EXPECT_TRUE(bundle.IsInitialized());  // no one-time keys is a whole bundle
}

TEST(GeneratedClasses, AKeyBundleReplyMissingAKeyStillReadsWhatCame)
{
    // result {0, ""}, then a bundle with its identity key and no signed key
    FriendE2EKeyBundleQueryResponse reply;
    // All lengths add up: 12 05 holds the bundle, 0A 03 its identity key and 0A 01 4B the text
    // "K". The bytes are therefore not malformed, only short of a required field.
    EXPECT_EQ(Protobuf::parseFromBytes(hexBytes("0A 04 08 00 12 00 12 05 0A 03 0A 01 4B"), &reply),
              Protobuf::ParseStatus::MissingRequiredFields);
    ASSERT_TRUE(reply.has_keybundle());
    EXPECT_EQ(reply.keybundle().identitykey().publickey(), "K");
    // A reader has to ask for the signed key before using it, since the getter would return an
    // empty default instead of failing.
    EXPECT_FALSE(reply.keybundle().has_signedkey());
    EXPECT_EQ(reply.keybundle().onetimeprekeys_size(), 0);
}

}  // namespace

/*
 * Holds one user's record and writes what is set through to storage. Plain setters assign the
 * field and then persist it under its property name; searchable texts go through setSearchableText
 * together with their pinyin field. updateFrom and the two record parsers are batches of these
 * setters: they note the old avatar key, open a batch, apply the values, commit, and then refresh
 * the avatar. The label methods join department, duty and group on demand, and the static
 * functions at the end turn enums into words and back.
 */
#include "xmpp/model/user.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/e2e/publishedbundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/peerseams.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/sessioncontext.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Xmpp {

// Text that is not a JSON array gives an empty list. An element that is not a string becomes an
// empty string and keeps its place: ["a",1] gives "a" and "".
QStringList stringListFromJson(const QString &text)
{
    QStringList result;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &value : document.array())
        result.append(value.toString());
    return result;
}

namespace {

// Dropping empty parts first avoids doubled separators: "Sales", "" and "East" give "Sales -
// East".
QString joinedNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(QStringLiteral(" - "));
}

}  // namespace

User::User(const QString &id) : Peer(id, QStringLiteral("user:%1:%2")) {}

QString User::fullName() const { return organizationLabel() + displayName(); }

// The enum is stored as its number, here and in the other enum setters, so renumbering the
// enumerators would change what stored entries mean.
void User::setType(UserType type)
{
    m_type = type;
    persistProperty("type", int(type));
}

void User::setAlias(const QString &alias)
{
    setSearchableText("alias", m_alias, m_aliasPinyin, alias, true);
}

void User::setGender(Gender gender)
{
    m_gender = gender;
    persistProperty("gender", int(gender));
}

void User::setRemark(const QString &remark)
{
    setSearchableText("remark", m_remark, m_remarkPinyin, remark, false);
}

void User::setLocation(const QString &location)
{
    setSearchableText("location", m_location, m_locationPinyin, location, false);
}

void User::setAvatarThumb(const QString &key)
{
    m_avatarThumb = key;
    persistProperty("avatarThumb", key);
}

void User::setAvatarSrc(const QString &key)
{
    m_avatarSrc = key;
    persistProperty("avatarSrc", key);
}

void User::setPublicKey(const QString &key)
{
    m_publicKey = key;
    persistProperty("publicKey", key);
}

void User::setBindingId(const QString &bindingId)
{
    // Trimmed before the comparison, so an id that differs in outer white space alone counts as
    // unchanged and is neither logged nor written.
    const QString trimmed = bindingId.trimmed();
    if (trimmed == m_bindingId)
        return;
    m_bindingId = trimmed;
    // With persist off the id changes in memory alone, without a log line.
    if (persist) {
        // The peer's client picks it, of any length.
        LOG_INFO(QStringLiteral("user binding id changed:%1").arg(Logs::peerText(trimmed)));
        persistProperty("bindingId", trimmed);
    }
}

void User::setPasscode(bool on)
{
    m_passcode = on;
    persistProperty("passcode", on);
}

void User::setAppVer(const QString &version)
{
    m_appVer = version;
    persistProperty("appVer", version);
}

void User::setAppPlt(Platform platform)
{
    m_appPlt = platform;
    persistProperty("appPlt", int(platform));
}

void User::setShowPhone(Switch value)
{
    m_showPhone = value;
    persistProperty("showPhone", int(value));
}

void User::setScreenshotPunish(Switch value)
{
    m_screenshotPunish = value;
    persistProperty("screenshotPunish", int(value));
}

void User::setPublicSwitch(bool on)
{
    m_publicSwitch = on;
    persistProperty("publicSwitch", on);
}

void User::setDepartment(const QString &department)
{
    setSearchableText("department", m_department, m_departmentPinyin, department, false);
}

// For callers that already hold the pinyin: it is passed on along with the text.
void User::setDepartment(const QString &department, const QString &lowerPinyin)
{
    setSearchableText("department", m_department, m_departmentPinyin, department, lowerPinyin, false);
}

void User::setDepartmentGroup(const QString &group)
{
    setSearchableText("departmentGroup", m_departmentGroup, m_departmentGroupPinyin, group, false);
}

void User::setDepartmentID(quint64 id)
{
    m_departmentID = id;
    persistProperty("departmentID", id);
}

void User::setSortNumber(float number)
{
    m_sortNumber = number;
    persistProperty("sortNumber", number);
}

void User::setDuty(const QString &duty)
{
    m_duty = duty;
    persistProperty("duty", duty);
}

void User::setLabels(const QStringList &labels)
{
    m_labels = labels;
    persistProperty("labels", labels);
}

void User::setKeyBundle(const QByteArray &bundle)
{
    // Keys go under the bare address, as the messages' chains do. A bundle
    // the store refuses is not kept over the one in use: the next start
    // hands the stored one to the store again.
    if (bundle != m_keyBundle && !bundle.isEmpty()
        && !storePublishedBundle(Session::keyStore(), e2eAddressOf(name()), bundle)) {
        LOG_WARNING(QStringLiteral("key bundle of user %1 refused; the earlier keys stay").arg(name()));
        return;
    }
    // Reached by an accepted bundle, an unchanged one and an empty one. The last two skip the key
    // store, so an empty bundle clears the field and its entry without a call to the store. A
    // refused bundle has returned above, leaving field and entry as they were.
    m_keyBundle = bundle;
    persistProperty("keyBundle", bundle);
}

QString User::departmentNameOfId() const
{
    // Id 0 stands for no department. The name is looked up by id on each call; m_department is not
    // consulted.
    return m_departmentID == 0 ? QString() : PeerServices::departmentName(qint64(m_departmentID));
}

// Built from the back: the group first, then the department put before it. Department "Sales" and
// group "East" give "Sales - East - ". The trailing separator is kept because fullName() appends
// the display name directly; with neither part set the label is empty.
QString User::organizationLabel() const
{
    QString label;
    if (!m_departmentGroup.isEmpty())
        label = m_departmentGroup + QStringLiteral(" - ");
    const QString department = departmentNameOfId();
    if (!department.isEmpty())
        label = department + QStringLiteral(" - ") + label;
    return label;
}

QString User::departmentDutyGroup() const
{
    return joinedNonEmpty({departmentNameOfId(), m_duty, m_departmentGroup});
}

QString User::dutyAndGroup() const { return joinedNonEmpty({m_duty, m_departmentGroup}); }

// The separator is added here because departmentDutyGroup() ends without one; with no parts the
// nickname stands alone.
QString User::departmentWithNickname() const
{
    const QString prefix = departmentDutyGroup();
    return prefix.isEmpty() ? nickname() : prefix + QStringLiteral(" - ") + nickname();
}

User::VelkType User::velkType() const
{
    if (m_bindingId.isEmpty())
        return None;
    // The part before the first underscore names the kind: "velk.bt_12" gives "velk.bt" and so
    // VBKey. An id without an underscore is compared whole, and any other id that is not empty
    // counts as VSKey.
    const QString kind = m_bindingId.section(QLatin1Char('_'), 0, 0);
    if (kind == QLatin1String("velk.bt"))
        return VBKey;
    if (kind == QLatin1String("velk.tf"))
        return VTKey;
    if (kind == QLatin1String("velk.usb"))
        return VUKey;
    return VSKey;
}

// Unknown gender takes the male picture, since the test is for Female alone.
void User::updatePicture(const QString &oldKey)
{
    updateSinglePicture(oldKey, m_avatarSrc,
                        m_gender == Female ? PeerPictures::kFemaleAvatar : PeerPictures::kMaleAvatar);
}

// Merges another record into this one under three rules. Strings tested with isNull() are copied
// even when empty, so an empty but non-null remark replaces the old one while a null one leaves
// it. Those tested with isEmpty() cannot be cleared from here. Gender, passcode, platform,
// switches, department id, sort number, duty and labels are copied unconditionally, so defaults in
// the other record overwrite values here. Type, alias and key bundle are not taken over.
void User::updateFrom(const User &other)
{
    // Read before setAvatarSrc replaces it; refreshAvatar needs the earlier key at the end.
    const QString oldKey = m_avatarSrc;
    // Has to precede the setters: setBindingId decides by this flag whether to write.
    persist = other.persist;
    // A merge or a record reaches the database in one commit.
    openBatch();
    if (!other.nickname().isEmpty())
        setNickname(other.nickname());
    setGender(other.m_gender);
    if (!other.m_remark.isNull())
        setRemark(other.m_remark);
    if (!other.m_location.isNull())
        setLocation(other.m_location);
    if (!other.m_avatarThumb.isNull())
        setAvatarThumb(other.m_avatarThumb);
    if (!other.m_avatarSrc.isNull())
        setAvatarSrc(other.m_avatarSrc);
    if (!other.m_publicKey.isNull())
        setPublicKey(other.m_publicKey);
    if (!other.m_bindingId.isNull()) {
        LOG_INFO(QStringLiteral("user parse by user update binding id"));
        setBindingId(other.m_bindingId);
    }
    if (!other.velkId().isEmpty())
        setVelkId(other.velkId());
    setPasscode(other.m_passcode);
    if (!other.m_appVer.isNull())
        setAppVer(other.m_appVer);
    setAppPlt(other.m_appPlt);
    setShowPhone(other.m_showPhone);
    setScreenshotPunish(other.m_screenshotPunish);
    setPublicSwitch(other.m_publicSwitch);
    if (!other.m_department.isEmpty())
        setDepartment(other.m_department);
    if (!other.m_departmentGroup.isEmpty())
        setDepartmentGroup(other.m_departmentGroup);
    setDepartmentID(other.m_departmentID);
    if (!other.lastMessage().isEmpty())
        setLastMessage(other.lastMessage());
    if (!other.firstUnreadMessage().isEmpty())
        setFirstUnreadMessage(other.firstUnreadMessage());
    setSortNumber(other.m_sortNumber);
    // A first sequence number below 1 counts as not set and leaves the present one.
    if (other.firstSeqNo() >= 1)
        setFirstSeqNo(other.firstSeqNo());
    setDuty(other.m_duty);
    setLabels(other.m_labels);
    commitBatch();
    refreshAvatar(oldKey);
}

void User::setSexFromRecord(int sex)
{
    // The "::" names are the record's own enumerators, distinct from User's. They are matched by
    // name, so the two enums may number them differently; other values become Unknown.
    setGender(sex == ::Female ? Female : sex == ::Male ? Male : Unknown);
}

// Applies the fields the record carries and leaves the others as they are. A null record changes
// nothing and still returns true, so the result does not tell whether anything was applied.
bool User::parseUserPublicSyncResponse(const UserPublicSyncResponse *record)
{
    if (!record)
        return true;
    const QString oldKey = m_avatarSrc;
    openBatch();
    if (record->has_nickname())
        setNickname(recordText(record->nickname()));
    if (record->has_sex())
        setSexFromRecord(record->sex());
    if (record->has_remark())
        setRemark(recordText(record->remark()));
    if (record->has_region())
        setLocation(recordText(record->region()));
    // The thumbnail's presence decides for both addresses: a record with the original alone
    // changes neither.
    if (record->has_photo_thumb_url()) {
        setAvatarThumb(recordText(record->photo_thumb_url()));
        setAvatarSrc(recordText(record->photo_original_url()));
    }
    if (record->has_binding_id()) {
        LOG_INFO(QStringLiteral("user parse by UserPublicSyncResponse update binding id"));
        setBindingId(recordText(record->binding_id()));
    }
    if (record->has_public_key())
        setPublicKey(recordText(record->public_key()));
    if (record->has_app_plt()) {
        // The record numbers Android and iOS the other way round.
        const int platform = record->app_plt();
        // Platforms other than these two are cast by number, which relies on both enums agreeing
        // on them. A number User does not know is kept as it is, and platformStringByEnum later
        // answers "Android" for it.
        setAppPlt(platform == ::Android ? Android : platform == ::iOS ? iOS : Platform(platform));
    }
    if (record->has_app_ver())
        setAppVer(recordText(record->app_ver()));
    if (record->has_show_phone_switch()) {
        // For the own account the switch is copied to the account settings as well, when there are
        // any; the user record gets it in either case.
        if (isSelf())
            if (AccountSettingsRecord *settings = PeerServices::accountSettings())
                settings->setShowPhone(record->show_phone_switch());
        setShowPhone(record->show_phone_switch() ? On : Off);
    }
    if (record->has_velkid())
        setVelkId(recordText(record->velkid()));
    if (record->has_passcode())
        setPasscode(record->passcode());
    if (record->has_screenshot_punish()) {
        if (isSelf())
            if (AccountSettingsRecord *settings = PeerServices::accountSettings())
                settings->setScreenshotPunish(record->screenshot_punish());
        setScreenshotPunish(record->screenshot_punish() ? On : Off);
    }
    if (record->has_departmentid())
        setDepartmentID(record->departmentid());
    if (record->has_group())
        setDepartmentGroup(recordText(record->group()));
    if (record->has_sortnumber())
        setSortNumber(record->sortnumber());
    // Serialized because setKeyBundle compares and stores bytes. A refusal there does not stop the
    // parsing: the remaining fields are still applied.
    if (record->has_publickeybundle())
        setKeyBundle(Protobuf::serializeToBytes(record->publickeybundle()));
    if (record->has_duty())
        setDuty(recordText(record->duty()));
    // The labels travel as JSON text in one string. Text that does not parse gives an empty list
    // and so clears the labels.
    if (record->has_label())
        setLabels(stringListFromJson(recordText(record->label())));
    commitBatch();
    refreshAvatar(oldKey);
    return true;
}

// Follows the same batch pattern as parseUserPublicSyncResponse for a smaller record: binding id,
// public key, app details, switches and labels are not touched.
void User::parseStrangerInfo(const StrangerInfo &record)
{
    const QString oldKey = m_avatarSrc;
    openBatch();
    if (record.has_nickname())
        setNickname(recordText(record.nickname()));
    if (record.has_sex())
        setSexFromRecord(record.sex());
    if (record.has_region())
        setLocation(recordText(record.region()));
    if (record.has_remark())
        setRemark(recordText(record.remark()));
    // Thumbnail and original are tested separately here, so either can change without the other.
    if (record.has_photo_thumb_url())
        setAvatarThumb(recordText(record.photo_thumb_url()));
    if (record.has_photo_original_url())
        setAvatarSrc(recordText(record.photo_original_url()));
    if (record.has_velkid())
        setVelkId(recordText(record.velkid()));
    if (record.has_departmentid())
        setDepartmentID(record.departmentid());
    if (record.has_group())
        setDepartmentGroup(recordText(record.group()));
    if (record.has_sortnumber())
        setSortNumber(record.sortnumber());
    if (record.has_publickeybundle())
        setKeyBundle(Protobuf::serializeToBytes(record.publickeybundle()));
    if (record.has_duty())
        setDuty(recordText(record.duty()));
    commitBatch();
    refreshAvatar(oldKey);
}

QString User::userTypeStringByEnum(UserType type)
{
    return type == Friend ? QStringLiteral("Friend") : QStringLiteral("Stranger");
}

User::UserType User::userTypeEnumByString(const QString &text)
{
    // The match is exact and case-sensitive: "friend" reads as Stranger, as does empty text.
    return text == QLatin1String("Friend") ? Friend : Stranger;
}

// Just the exact word "on" is true; "On", "1" and empty text are false.
bool User::switchBooleanByString(const QString &text) { return text == QLatin1String("on"); }

QString User::switchStringByBoolean(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

User::Gender User::genderEnumByVCardString(const QString &text)
{
    if (text == QLatin1String("male"))
        return Male;
    if (text == QLatin1String("female"))
        return Female;
    return Unknown;
}

// Unknown has no word and gives a null string, which genderEnumByVCardString reads back as
// Unknown.
QString User::genderVCardStringByEnum(Gender gender)
{
    if (gender == Male)
        return QStringLiteral("male");
    if (gender == Female)
        return QStringLiteral("female");
    return QString();
}

User::Platform User::platformEnumByString(const QString &text)
{
    // The words equal the enumerator names, which platformStringByEnum writes. A platform added to
    // the enum needs an entry here too, or its name reads back as Android.
    static const struct {
        const char *word;
        Platform platform;
    } words[] = {{"iOS", iOS}, {"Android", Android}, {"Linux", Linux},
                 {"OSX", OSX}, {"Windows", Windows}, {"WP", WP}};
    for (const auto &entry : words)
        if (text == QLatin1String(entry.word))
            return entry.platform;
    return Android;
}

QString User::platformStringByEnum(Platform platform)
{
    // valueToKey returns null for a number that is no enumerator, hence the fallback, the same one
    // platformEnumByString uses for unknown words.
    const char *key = QMetaEnum::fromType<Platform>().valueToKey(platform);
    return key ? QString::fromLatin1(key) : QStringLiteral("Android");
}

}  // namespace Xmpp

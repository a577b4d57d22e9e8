/*
 * Holds the profile of one person, read through inline getters and changed through setters, and
 * derives from it the texts shown for that person. The display name and the labelled nickname are
 * put together on each call, so no stored copy has to be kept in step. Server records or another
 * User can be read in as a whole, beside the single setters. The property list offers the fields
 * by name to the meta-object system, where renaming a property breaks string look-ups without a
 * compile error. The overrides let code that holds a Peer ask for name, picture and screenshot
 * setting.
 */
#pragma once

#include "xmpp/model/peer.h"

#include <QByteArray>

// Both records live outside the Xmpp namespace and are used here by pointer or reference, so
// including this header does not need their full definitions.
class StrangerInfo;
class UserPublicSyncResponse;

namespace Xmpp {

// A person: the signed-in account, a contact, a stranger met in a group or
// a search, or the customer-service account. Stored under "user:<id>:<name>".
class User : public Peer
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(UserType type READ type WRITE setType)
    Q_PROPERTY(QString velkId READ velkId WRITE setVelkId)
    Q_PROPERTY(QString alias READ alias WRITE setAlias)
    Q_PROPERTY(bool pushState READ pushState WRITE setPushState)
    Q_PROPERTY(Gender gender READ gender WRITE setGender)
    Q_PROPERTY(QString remark READ remark WRITE setRemark)
    Q_PROPERTY(QString location READ location WRITE setLocation)
    Q_PROPERTY(QString avatarThumb READ avatarThumb WRITE setAvatarThumb)
    Q_PROPERTY(QString avatarSrc READ avatarSrc WRITE setAvatarSrc)
    Q_PROPERTY(QString publicKey READ publicKey WRITE setPublicKey)
    Q_PROPERTY(QString bindingId READ bindingId WRITE setBindingId)
    Q_PROPERTY(bool passcode READ passcode WRITE setPasscode)
    Q_PROPERTY(QString appVer READ appVer WRITE setAppVer)
    Q_PROPERTY(Platform appPlt READ appPlt WRITE setAppPlt)
    Q_PROPERTY(Xmpp::Peer::Switch showPhone READ showPhone WRITE setShowPhone)
    Q_PROPERTY(QString lastMessage READ lastMessage WRITE setLastMessage)
    Q_PROPERTY(QString firstUnreadMessage READ firstUnreadMessage WRITE setFirstUnreadMessage)
    Q_PROPERTY(Xmpp::Peer::Switch screenshotPunish READ screenshotPunish WRITE setScreenshotPunish)
    Q_PROPERTY(bool publicSwitch READ publicSwitch WRITE setPublicSwitch)
    Q_PROPERTY(QString department READ department WRITE setDepartment)
    Q_PROPERTY(QString departmentGroup READ departmentGroup WRITE setDepartmentGroup)
    Q_PROPERTY(quint64 departmentID READ departmentID WRITE setDepartmentID)
    Q_PROPERTY(float sortNumber READ sortNumber WRITE setSortNumber)
    Q_PROPERTY(int firstSeqNo READ firstSeqNo WRITE setFirstSeqNo)
    Q_PROPERTY(QByteArray keyBundle READ keyBundle WRITE setKeyBundle)
    Q_PROPERTY(QString duty READ duty WRITE setDuty)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels)

public:
    // With the numbers spelled out, inserting a value cannot shift the others. A new User starts
    // as Stranger, not as the zero value Friend, so a friend has to be marked through setType.
    enum UserType { Friend = 0, Stranger = 1 };
    Q_ENUM(UserType)
    enum Gender { Male = 0, Female = 1, Unknown = 2 };
    Q_ENUM(Gender)
    enum Platform { iOS = 0, Android = 1, WP = 2, Windows = 3, OSX = 4, Linux = 5 };
    Q_ENUM(Platform)
    // The kind of security key device the account is bound to.
    enum VelkType { None = 0, VSKey = 1, VBKey = 2, VUKey = 3, VTKey = 4 };
    Q_ENUM(VelkType)

    explicit User(const QString &id);

    // Lets code that holds a Peer find out that it is a User before casting down.
    bool isUser() const override { return true; }
    // The organisation label followed by the display name.
    QString fullName() const override;
    Switch screenshotPunish() const override { return m_screenshotPunish; }
    // This is the source key, not the thumbnail key, so a change to avatarThumb alone leaves it as
    // it was.
    QString avatar() const override { return m_avatarSrc; }

    UserType type() const { return m_type; }
    void setType(UserType type);
    // Texts are returned by value. Qt strings share their data until one side is written, so this
    // is cheap, and a later setter call does not alter a text already fetched.
    QString alias() const { return m_alias; }
    void setAlias(const QString &alias);
    Gender gender() const { return m_gender; }
    void setGender(Gender gender);
    QString remark() const { return m_remark; }
    void setRemark(const QString &remark);
    QString location() const { return m_location; }
    void setLocation(const QString &location);
    QString avatarThumb() const { return m_avatarThumb; }
    void setAvatarThumb(const QString &key);
    QString avatarSrc() const { return m_avatarSrc; }
    // Does not refresh the picture: the callers do, with the key before.
    void setAvatarSrc(const QString &key);
    QString publicKey() const { return m_publicKey; }
    void setPublicKey(const QString &key);
    QString bindingId() const { return m_bindingId; }
    // Trimmed; stored, logged and persisted only when it changed.
    void setBindingId(const QString &bindingId);
    bool passcode() const { return m_passcode; }
    void setPasscode(bool on);
    QString appVer() const { return m_appVer; }
    void setAppVer(const QString &version);
    Platform appPlt() const { return m_appPlt; }
    void setAppPlt(Platform platform);
    Switch showPhone() const { return m_showPhone; }
    void setShowPhone(Switch value);
    void setScreenshotPunish(Switch value);
    bool publicSwitch() const { return m_publicSwitch; }
    void setPublicSwitch(bool on);
    QString department() const { return m_department; }
    void setDepartment(const QString &department);
    // With the name's lower-case pinyin already worked out.
    void setDepartment(const QString &department, const QString &lowerPinyin);
    QString departmentGroup() const { return m_departmentGroup; }
    void setDepartmentGroup(const QString &group);
    quint64 departmentID() const { return m_departmentID; }
    void setDepartmentID(quint64 id);
    float sortNumber() const { return m_sortNumber; }
    void setSortNumber(float number);
    QByteArray keyBundle() const { return m_keyBundle; }
    // The serialised public bundle; a changed one goes to the key store whole.
    void setKeyBundle(const QByteArray &bundle);
    QString duty() const { return m_duty; }
    void setDuty(const QString &duty);
    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);

    // The pinyin texts have no setters of their own; the two-argument setDepartment is the one
    // public call that takes a finished one. Each belongs to the text it is named after, so a
    // change to that text has to renew it too.
    QString aliasPinyin() const { return m_aliasPinyin; }
    QString remarkPinyin() const { return m_remarkPinyin; }
    QString locationPinyin() const { return m_locationPinyin; }
    QString departmentPinyin() const { return m_departmentPinyin; }
    QString departmentGroupPinyin() const { return m_departmentGroupPinyin; }

    // The alias wins when there is one: alias "Boss" with nickname "Ann" gives "Boss", and
    // clearing the alias brings "Ann" back at the next call.
    QString displayName() const { return m_alias.isEmpty() ? nickname() : m_alias; }
    // "Sales - East - " for department Sales and group East.
    QString organizationLabel() const;
    // The label brings its own trailing separator, so the nickname follows directly, as in "Sales
    // - East - Ann". An alias plays no part here, unlike in displayName().
    QString labelWithNickname() const { return organizationLabel() + nickname(); }
    QString departmentDutyGroup() const;
    QString dutyAndGroup() const;
    QString departmentWithNickname() const;
    // User has no member for the kind and no setter for it.
    VelkType velkType() const;

    // A QObject can be neither copied nor assigned, so this is the way to carry content over from
    // another User; pointers to this object stay valid.
    void updateFrom(const User &other);
    bool parseUserPublicSyncResponse(const UserPublicSyncResponse *record);
    void parseStrangerInfo(const StrangerInfo &record);

    // The converters are static, so they need no User, and Q_INVOKABLE makes them callable by
    // name. They come in pairs, one for each direction, so a new enumerator has to be handled in
    // both.
    Q_INVOKABLE static QString userTypeStringByEnum(UserType type);
    Q_INVOKABLE static UserType userTypeEnumByString(const QString &text);
    Q_INVOKABLE static bool switchBooleanByString(const QString &text);
    Q_INVOKABLE static QString switchStringByBoolean(bool on);
    Q_INVOKABLE static Gender genderEnumByVCardString(const QString &text);
    Q_INVOKABLE static QString genderVCardStringByEnum(Gender gender);
    Q_INVOKABLE static Platform platformEnumByString(const QString &text);
    Q_INVOKABLE static QString platformStringByEnum(Platform platform);

protected:
    // Takes the key from before the change, because avatarSrc() already returns the new one by
    // then. A caller copies the old key first, then calls setAvatarSrc, then this.
    void updatePicture(const QString &oldKey) override;

private:
    QString departmentNameOfId() const;
    void setSexFromRecord(int sex);

    UserType m_type = Stranger;
    QString m_alias;
    // Unknown is 2, so the starting value is not the enum's zero, which is Male.
    Gender m_gender = Unknown;
    QString m_remark;
    QString m_location;
    QString m_avatarThumb;
    QString m_avatarSrc;
    QString m_publicKey;
    QString m_bindingId;
    bool m_passcode = false;
    QString m_appVer;
    // Also the value before setAppPlt has run, so reading iOS does not prove that a platform was
    // ever reported.
    Platform m_appPlt = iOS;
    // NoSet holds until a value is set, here and for the screenshot setting; code that reads a
    // Switch must allow for it.
    Switch m_showPhone = NoSet;
    Switch m_screenshotPunish = NoSet;
    // Starts on, unlike m_passcode, so it has to be switched off explicitly.
    bool m_publicSwitch = true;
    QString m_department;
    QString m_departmentGroup;
    // Zero until an ID is set. ID, name and group are separate members, so one can be filled while
    // the others are empty.
    quint64 m_departmentID = 0;
    float m_sortNumber = 0;
    QByteArray m_keyBundle;
    QString m_duty;
    QStringList m_labels;

    QString m_aliasPinyin;
    QString m_remarkPinyin;
    QString m_locationPinyin;
    QString m_departmentPinyin;
    QString m_departmentGroupPinyin;
};

}  // namespace Xmpp

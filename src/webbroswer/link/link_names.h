#pragma once

// The vocabulary of the link between the messenger and the browser program.
// Kinds and names are ASCII words compared exactly, letter case included;
// a record of an unknown kind and a name its kind does not know are ignored
// by the receiver without an answer.
namespace BrowserLink {

// Record kinds.
namespace Kind {
constexpr char Config[] = "config";      // messenger to browser: one setting
constexpr char Event[] = "event";        // messenger to browser: one command
constexpr char Feedback[] = "feedback";  // browser to messenger: a user action
constexpr char WebFile[] = "webfile";    // requests to the messenger, replies ("<request>Res") back
constexpr char Iq[] = "iq";              // the user-information request and reply
}  // namespace Kind

// Config names (messenger to browser). Texts are UTF-8; integers decimal
// (0 or less is ignored by the browser); lists are decimal integers joined
// by ","; pictures are the bytes of an image file.
namespace Config {
constexpr char Title[] = "title";
constexpr char Icon[] = "Icon";
constexpr char TitleHeight[] = "titleHeight";
constexpr char TitleLeft[] = "titleLeft";
constexpr char TitleRight[] = "titleRight";
constexpr char TitleSkip[] = "titleSkip";
constexpr char TitleBackgroundColor[] = "titleBackgroundColor";          // red,green,blue,alpha
constexpr char ContainerBackgroundColor[] = "containerBackgroundColor";  // one unsigned 0xRRGGBB in decimal
constexpr char ShadowColor[] = "shadowColor";                            // red,green,blue,alpha
constexpr char RefreshText[] = "refreshText";
constexpr char CollectText[] = "collectText";
constexpr char ShareText[] = "shareText";
constexpr char ChannelText[] = "channelText";
constexpr char OpenOutsideText[] = "openoutsideText";
constexpr char WebFileText[] = "webFileText";
constexpr char WebFileEmptyText[] = "webFileEmptyText";
constexpr char WebFileSuccessText[] = "webFileSuccessText";
constexpr char WebFileFailedText[] = "webFileFailedText";
constexpr char WebFileOpenInFolderText[] = "webFileOpenInFolderText";
constexpr char WebFileBackText[] = "webFileBackText";
constexpr char WebFileRedownloadText[] = "webFileRedownloadText";
constexpr char WebFileMissedText[] = "webFileMissedText";
constexpr char WebFileRemoveAllText[] = "webFileRemoveAllText";
constexpr char WebFileRemoveTipsText[] = "webFileRemoveTipsText";
constexpr char WebFileRemoveAllTipsText[] = "webFileRemoveAllTipsText";
constexpr char TitleLogoData[] = "titleLogoData";
constexpr char TitleMinisizeIconData[] = "titleMinisizeIconData";
constexpr char TitleMaxsizeIconData[] = "titleMaxsizeIconData";
constexpr char TitleRestoreIconData[] = "titleRestoreIconData";
constexpr char TitleCloseIconData[] = "titleCloseIconData";
constexpr char WindowsRect[] = "windowsRect";  // x,y,width,height,maximized (1 or 0)
constexpr char MiniWidth[] = "miniWidth";
constexpr char InfoBoxOk[] = "infoBoxOk";
constexpr char InfoBoxCancel[] = "infoBoxCancel";
constexpr char InfoBoxSize[] = "infoBoxSize";      // width,height
constexpr char InfoBoxMargin[] = "infoBoxMargin";  // left,top,right,bottom
constexpr char InfoBoxDelete[] = "infoBoxDelete";
constexpr char InfoBoxClean[] = "infoBoxClean";
// The https origin of the application server ("https://host[:port]"), sent
// just before "accessToken" with every page: the browser gives the token
// and its script bridge only to pages of that origin; empty means none.
constexpr char AppServerOrigin[] = "appServerOrigin";
// The signed-in user's token for the "X-Access-Token" header; an empty
// value clears it.
constexpr char AccessToken[] = "accessToken";
}  // namespace Config

// Event names (messenger to browser). Flags are "true" or "false".
namespace Event {
constexpr char Active[] = "active";  // empty value
constexpr char ShowUrl[] = "showUrl";
constexpr char UpdateOpenOutside[] = "updateOpenOutside";
constexpr char UpdateCheckChannel[] = "updateCheckChannel";
constexpr char UpdateStoreToVelk[] = "updateStoreToVelk";
constexpr char UpdateShareToFriend[] = "updateShareToFriend";
constexpr char ShowBoxMessage[] = "showBoxMessage";
}  // namespace Event

// Feedback names (browser to messenger). Those without a value are sent
// with an empty one.
namespace Feedback {
constexpr char Refresh[] = "refresh";
constexpr char StoreToVelk[] = "storeToVelk";
constexpr char Share[] = "share";
constexpr char Channel[] = "channel";
constexpr char SavePosition[] = "savePosition";  // x,y,width,height,maximized (1 or 0)
constexpr char OpenOutside[] = "openOutside";
constexpr char GotoChannel[] = "gotoChannel";  // a channel id
constexpr char ReceiveLog[] = "receiveLog";    // a page's log line
}  // namespace Feedback

// Web-file requests (browser to messenger) and their replies.
namespace WebFile {
constexpr char GetFileList[] = "getFileList";    // bare text: the request id
constexpr char GetDownloadOffset[] = "getDownloadOffset";
constexpr char OpenFileFolder[] = "openFileFolder";  // bare text: the file key; no reply
constexpr char StartDownload[] = "startDownload";
constexpr char RestartDownload[] = "restartDownload";
constexpr char RemoveHistory[] = "removeHistory";
constexpr char RemoveAllHistory[] = "removeAllHistory";
constexpr char GetFileListRes[] = "getFileListRes";
constexpr char GetDownloadOffsetRes[] = "getDownloadOffsetRes";
constexpr char StartDownloadRes[] = "startDownloadRes";
constexpr char RestartDownloadRes[] = "restartDownloadRes";
constexpr char RemoveHistoryRes[] = "removeHistoryRes";
constexpr char RemoveAllHistoryRes[] = "removeAllHistoryRes";
}  // namespace WebFile

// JSON members of the web-file payloads (UTF-8 JSON objects).
namespace WebFileMember {
constexpr char Key[] = "key";            // the request id, copied into the reply
constexpr char FileList[] = "fileList";  // request: array of file keys
constexpr char Url[] = "url";
constexpr char Name[] = "name";
constexpr char FileKey[] = "fileKey";
constexpr char Data[] = "data";  // reply: array of entries
constexpr char Info[] = "info";  // "startDownloadRes": a text to show
}  // namespace WebFileMember

// Members of one entry of "getFileListRes" (all) and "getDownloadOffsetRes"
// (key, fileSize, downloadOffset, status, fileExists).
namespace WebFileEntry {
constexpr char Key[] = "key";  // 32 lowercase hexadecimal digits
constexpr char Name[] = "name";
constexpr char CreateTime[] = "createTime";  // ms since the epoch
constexpr char UpdateTime[] = "updateTime";
constexpr char FileSize[] = "fileSize";
constexpr char Status[] = "status";
constexpr char DownloadOffset[] = "downloadOffset";
constexpr char FileExists[] = "fileExists";  // JSON boolean
}  // namespace WebFileEntry

// Values of WebFileEntry::Status.
enum class DownloadStatus : int {
    Created = 0,
    Running = 1,
    Finished = 2,
    Failed = 3,  // failed, or running when the messenger last stopped
};

// Iq names and the reply's members.
namespace Iq {
constexpr char CurrentUserInfo[] = "currentuserinfo";        // UTF-8 text: a request id
constexpr char CurrentUserInfoRes[] = "currentuserinfoRes";  // JSON {"key": id, "info": text}
constexpr char Key[] = "key";
// Lowercase hexadecimal of the base64 of the UTF-8 compact JSON userinfo.
constexpr char Info[] = "info";
}  // namespace Iq

// Members of the userinfo object inside "info".
namespace UserInfo {
constexpr char PhoneNumber[] = "phonenumber";
constexpr char Name[] = "name";
constexpr char IdCard[] = "idcard";  // always empty
constexpr char Sex[] = "sex";        // "male" or "female"
constexpr char Group[] = "group";
constexpr char PhotoThumbUrl[] = "photo_thumb_url";
}  // namespace UserInfo

}  // namespace BrowserLink

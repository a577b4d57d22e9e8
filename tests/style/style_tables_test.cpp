// The tables of each interface area, checked at the scales where their
// values matter.
#include "style_test_support.h"

#include <gtest/gtest.h>

// Wraps the expression in a function without captures, so it is evaluated when called and not
// while the list of cases is built; a plain value would be fixed at whatever scale was set before.
// Only globals and constants can be used inside. A comma outside parentheses would split the
// macro's argument, so pairs of values are written as one QSize.
#define V(expression) [] { return show(expression); }

// Sums are taken from values that are already scaled, so rounding shows in them. The web-page text
// is 430 - 13 - 13 - 10 = 394 at 100 %, but 645 - 19 - 19 - 15 = 592 at 150 %, where scaling the
// sum itself would give 591.
TEST(StyleTables, MessageHistory) {
    // The preview limit doubles a rounded value: 350 at 125 % is 437.5, gives 437 and then 874,
    // not the 875 that scaling 700 would give. The highlight fade is a time and keeps its 3000 at
    // 150 %.
    checkStyleCases({
        {k150, "bubble width", V(historyMsgMaxWidth), "645"},
        {k150, "bubble padding", V(historyMsgPadding), "19 10 19 12"},
        {k150, "web-page text width",
         V(historyMsgMaxWidth - historyMsgPadding.left() - historyMsgPadding.right() - historyWebPageLeft), "592"},
        {k100, "web-page text width",
         V(historyMsgMaxWidth - historyMsgPadding.left() - historyMsgPadding.right() - historyWebPageLeft), "394"},
        {k125, "badge radius", V(historyUnreadBadgeRadius), "2"},
        {k150, "badge radius", V(historyUnreadBadgeRadius), "3"},
        {k200, "badge radius", V(historyUnreadBadgeRadius), "4"},
        {k200, "service badge", V(historyServiceBadge), "210 2 24 22"},
        {kHighDensity, "service badge", V(historyServiceBadge), "210 2 24 22"},
        {k125, "preview limit", V(2 * historyDialogsMaxWidth), "874"},
        {k150, "preview limit", V(2 * historyDialogsMaxWidth), "1050"},
        {k200, "preview limit", V(2 * historyDialogsMaxWidth), "1400"},
        {k100, "info width of a 30 px time",
         V(30 + 2 * (historyMsgDateSpace + historyMsgDateIconSkip) + historyMsgReceivedIcon.width() +
           historyMsgDateIconSkip),
         "92"},
        {k100, "palette link", V(historyMsgInPalette.linkColor), "#0080C0FF"},
        {k200, "palette link", V(historyMsgInPalette.linkColor), "#0080C0FF"},
        {k200, "palette overlay", V(historyMsgOutPalette.selectOverlayColor), "#358CD44C"},
        {k200, "service palette line height", V(historyServicePalette.lineHeight), "0"},
        {k150, "highlight fade", V(historyHighlightFadeDuration), "3000"},
    });
}

// The article cover and the file block show both ways of rounding at 125 %: 175 gives 218.75 and
// goes up to 219, while 250 gives 312.5 and goes down to 312.
TEST(StyleTables, MessageMediaAndAttentionPanel) {
    // The button's text tops 7 and 8 become 10 and 12 at 150 %, so the pressed text moves by two
    // pixels instead of one. The duration is not scaled, and neither is the cursor, where 13 is
    // Qt's pointing hand.
    checkStyleCases({
        {k150, "download button height", V(historyFileButton.height), "51"},
        {k150, "download button text top", V(historyFileButton.textTop), "10"},
        {k150, "download button hover text top", V(historyFileButton.overTextTop), "10"},
        {k150, "download button pressed text top", V(historyFileButton.downTextTop), "12"},
        {k150, "download button width", V(historyFileButton.width), "-42"},
        {k150, "download button duration", V(historyFileButton.duration), "200"},
        {k150, "download button cursor", V(historyFileButton.cursor), "13"},
        {k125, "share width", V(historyShareWidth), "500"},
        {k125, "article cover", V(historyArticlesCoverHeight), "219"},
        {k125, "file block minimum", V(historyFileMinWidth), "312"},
        {k100, "photo limits", V(QSize(int(historyPhotoMaxSize), int(historyPhotoMinSize))), "420 100"},
        {kHighDensity, "incoming play icon", V(historyAudioPlayInIcon), "344 682 96 96"},
    });
}

// Several expressions here are layout sums over the style values rather than single fields, so a
// change to one field can fail a case named after something else. On a high-density screen the
// mention row keeps its 100 % height of 40, while the record icon's rectangle lies on the 200 %
// sheet.
TEST(StyleTables, ChatView) {
    // The cast to int cuts the column count down to 2. With two columns, 5 members need three rows
    // and 9 need five, which is where the factors 3 and 5 come from. The list height is capped
    // before the paddings are added. The emoji panel's cap of 366 becomes 457.5 at 125 % and gives
    // 457.
    checkStyleCases({
        {k150, "mention row", V(chatMentionHeight), "60"},
        {kHighDensity, "mention row", V(chatMentionHeight), "40"},
        {kHighDensity, "record button icon", V(chatRecordButton.icon), "748 688 42 44"},
        {k150, "mention list", V(4.5 * chatMentionHeight), "270"},
        {k200, "mention list", V(4.5 * chatMentionHeight), "360"},
        {k125, "emoji cell", V(chatEmojiCellSize), "56 51"},
        {k125, "emoji panel", V(QSize(int(chatEmojiPanWidth), int(chatEmojiPanMaxHeight))), "431 457"},
        {k125, "emoji tab", V(QSize(int(chatEmojiTab.width), int(chatEmojiTab.height))), "52 57"},
        {k200, "field minimum", V(3 * (chatSendButton.height - 2 * chatFieldPadding)), "168"},
        {k200, "field maximum", V(chatFieldMaxHeight), "440"},
        {k200, "send duration", V(chatSendButton.duration), "200"},
        {k200, "emoji hover duration", V(chatEmojiOverDuration), "200"},
        {k200, "icon button duration", V(chatAttachFileItem.duration), "150"},
        {k200, "scroll duration", V(chatEmojiScroll.fadeDuration), "150"},
        {k200, "bot menu duration", V(chatBotMenuButton.duration), "100"},
        {k200, "icon button opacities", V(QPointF(chatRecordButton.opacity, chatRecordButton.overOpacity).x()), "0.78"},
        {k200, "icon button hover opacity", V(chatRecordButton.overOpacity), "1"},
        {k100, "emoji panel cap", V(chatEmojiPanMaxHeight), "366"},
        {k100, "member grid columns", V(int(qMax(160., chatMemberCellWidth) / chatMemberCellWidth)), "2"},
        {k100, "member chooser of 5",
         V(qMin(3 * chatMemberCellHeight, chatMemberListMaxHeight) + chatMemberListPaddingTop +
           chatMemberListPaddingBottom),
         "275"},
        {k100, "member grid of 9", V(qMin(5 * chatMemberCellHeight, chatMemberListMaxHeight)), "265"},
        {k100, "recent emoji tab", V(chatEmojiTabRecent.imageRect), "0 196 21 22"},
        {k100, "recent emoji tab selected", V(chatEmojiTabRecent.chkImageRect), "245 264 21 22"},
        {k200, "last emoji tab", V(chatEmojiTabCategory7.imageRect), "168 392 42 44"},
    });
}

// The search field is 34 high on a high-density screen, as at 100 %, and 51 at 150 %.
TEST(StyleTables, ChatList) {
    // The selected group icon is at 104, 37 with size 16 by 11 on the 100 % sheet. At 150 % that
    // gives 156, 55.5, 24 and 16.5, hence 156 55 24 16, and on the 200 % sheet exactly double. A
    // sprite moved in the table therefore changes both cases.
    checkStyleCases({
        {k150, "section header", V(dialogsSectionHeight), "48"},
        {kHighDensity, "search field", V(dialogsFilter.height), "34"},
        {kHighDensity, "selected group icon", V(dialogsChatIconActive), "208 74 32 22"},
        {k150, "search field", V(dialogsFilter.height), "51"},
        {k150, "search text margins", V(dialogsFilter.textMargins), "51 3 51 6"},
        {k150, "selected group icon", V(dialogsChatIconActive), "156 55 24 16"},
        {k125, "button row", V(dialogsButtonsHeight), "40"},
        {k125, "search field top", V(dialogsFilterSkip), "12"},
        {k100, "cancel button", V(QSize(int(dialogsCancelSearch.width), int(dialogsCancelSearch.height))), "36 36"},
        {k200, "cancel button", V(QSize(int(dialogsCancelSearch.width), int(dialogsCancelSearch.height))), "72 72"},
        {k200, "cancel duration", V(dialogsCancelSearch.duration), "150"},
        {k200, "cancel opacity", V(dialogsCancelSearch.opacity), "0.78"},
    });
}

// Window sizes grow with the scale, from 1000 by 800 to 1500 by 1200 at 150 %, but keep their 100
// % numbers on a high-density screen, where the pixel ratio does the enlarging.
TEST(StyleTables, VotesAndReviews) {
    // The scroll bar mixes both kinds of field: its thickness, minimum length and gap are lengths
    // and double at 200 %, while its fade and hide delay are times and do not. The alignment 132
    // is Qt's AlignCenter, 128 for vertical plus 4 for horizontal. The score header's 394 is 492.5
    // at 125 % and gives 492.
    checkStyleCases({
        {k150, "vote window", V(QSize(int(voteWindowWidth), int(voteWindowHeight))), "1500 1200"},
        {k150, "review window", V(QSize(int(reviewWindowWidth), int(reviewWindowHeight))), "1500 1200"},
        {k150, "new-vote form", V(QSize(int(voteCreateFormWidth), int(voteCreateFormHeight))), "900 810"},
        {k125, "vote page photo", V(voteInfoPhotoSize), "90"},
        {kHighDensity, "vote window", V(QSize(int(voteWindowWidth), int(voteWindowHeight))), "1000 800"},
        {k200, "scroll width", V(voteReviewScroll.thickness), "20"},
        {k200, "scroll bar minimum", V(voteReviewScroll.minBarLength), "40"},
        {k200, "scroll bottom gap", V(voteReviewScroll.bottomGap), "6"},
        {k200, "scroll duration", V(voteReviewScroll.fadeDuration), "150"},
        {k200, "scroll hide delay", V(voteReviewScroll.hideDelay), "1000"},
        {k200, "choice input margins", V(voteCreateMaxChoiceInput.textMargins), "10 10 10 10"},
        {k200, "choice input placeholder", V(voteCreateMaxChoiceInput.placeholderPos), "4 0"},
        {k200, "choice input shift", V(voteCreateMaxChoiceInput.placeholderShift), "100"},
        {k200, "choice input duration", V(voteCreateMaxChoiceInput.placeholderDuration), "100"},
        {k200, "score input centred", V(reviewScoreInput.placeholderAlign), "132"},
        {k200, "score input margins", V(reviewScoreInput.textMargins), "10 10 10 10"},
        {k125, "score header", V(reviewCreateScoreHeaderLeft), "492"},
        {k125, "option right", V(voteOptionRight), "100"},
    });
}

// The notes separator is one pixel thick up to 150 %, because 1.5 goes down to 1, and turns 2 only
// at 200 %. It never vanishes at a scale in use.
TEST(StyleTables, SharedMediaAndViewer) {
    // The notice times add up: showing and holding take 2200, and hiding takes the other 2500 of
    // the 4700. They are checked at 200 % because a time scaled by mistake would be doubled there.
    // The overview item's height of 70 gives 87.5 at 125 %, hence 87.
    checkStyleCases({
        {k150, "viewer icon opacity", V(mediaViewIconOpacity), "0.45"},
        {k150, "viewer icon hover opacity", V(mediaViewIconOverOpacity), "1"},
        {k150, "viewer controls hide", V(mediaViewHideTimeout), "2000"},
        {k150, "viewer control", V(mediaViewControlSize), "135"},
        {k150, "viewer bottom-right zones", V(mediaViewButtonSize), "90 84"},
        {k125, "overview item", V(QSize(int(overviewItemWidth), int(overviewItemHeight))), "450 87"},
        {k125, "overview date", V(overviewDateHeight), "50"},
        {k125, "notes separator", V(cloudNotesSeparatorHeight), "1"},
        {k150, "notes separator", V(cloudNotesSeparatorHeight), "1"},
        {k200, "notes separator", V(cloudNotesSeparatorHeight), "2"},
        {k200, "pinned bar", V(2 * pinnedHeight), "320"},
        {k200, "pinned close", V(pinnedCloseButton.icon), "334 260 20 20"},
        {kHighDensity, "pinned close", V(pinnedCloseButton.icon), "334 260 20 20"},
        {kHighDensity, "pinned bar", V(pinnedHeight), "80"},
        {k200, "saved notice shown", V(mediaViewSavedShowDuration + mediaViewSavedHoldDuration), "2200"},
        {k200, "saved notice gone",
         V(mediaViewSavedShowDuration + mediaViewSavedHoldDuration + mediaViewSavedHideDuration), "4700"},
    });
}

// The group photo margins are 0 -4 0 1 at 100 %. The negative side lands on whole numbers at each
// scale, -5, -6 and -8, while the 1 stays 1 until 200 %.
TEST(StyleTables, Boxes) {
    // The scroll inset of 3 is 3.75 at 125 % and 4.5 at 150 %, so both give 4 and only 200 % gives
    // 6. Negative button widths scale like positive ones, -24 to -30, -36 and -48, and a width of
    // 0 stays 0. The title shadow is a sprite, so a high-density screen shows the 200 % rectangle.
    checkStyleCases({
        {k150, "list height", V(boxMaxListHeight), "900"},
        {k200, "list height", V(boxMaxListHeight), "1200"},
        {k150, "background tile", V(boxBackgroundTileSize), "162 289"},
        {k150, "logo", V(boxLogoWidth), "192"},
        {k125, "group photo margins", V(boxGroupPhotoMargins), "0 -5 0 1"},
        {k150, "group photo margins", V(boxGroupPhotoMargins), "0 -6 0 1"},
        {k200, "group photo margins", V(boxGroupPhotoMargins), "0 -8 0 2"},
        {k125, "box button width", V(baseBoxButton.width), "-30"},
        {k150, "box button width", V(baseBoxCancelButton.width), "-36"},
        {k200, "box button width", V(baseBoxAttentionButton.width), "-48"},
        {k200, "box button duration", V(baseBoxButton.duration), "200"},
        {k125, "title shadow", V(boxTitleShadow), "165 135 1 5"},
        {k150, "title shadow", V(boxTitleShadow), "198 162 1 6"},
        {k200, "title shadow", V(boxTitleShadow), "264 216 2 8"},
        {kHighDensity, "title shadow", V(boxTitleShadow), "264 216 2 8"},
        {k125, "background scroll inset", V(boxBackgroundScroll.sideInset), "4"},
        {k150, "background scroll inset", V(boxBackgroundScroll.sideInset), "4"},
        {k200, "background scroll inset", V(boxBackgroundScroll.sideInset), "6"},
        {k200, "background scroll duration", V(boxBackgroundScroll.fadeDuration), "150"},
        {k200, "labels scroll width", V(boxLabelsScroll.thickness), "0"},
    });
}

// The photo rectangle behaves like a sprite: 11, 231 with size 98 by 98 gives 13.75, 288.75 and
// 122.5 at 125 %, hence 14 289 122 122, and a high-density screen has the same numbers as 200 %.
TEST(StyleTables, LoginScreens) {
    // The input margins are 12 5 12 6 at 100 %. At 125 % the top is 6.25 and the bottom 7.5,
    // giving 6 and 7; at 150 % they are 7.5 and 9, giving 7 and 9. The space between top and
    // bottom is thus not shifted evenly from scale to scale.
    checkStyleCases({
        {k150, "step", V(introStepSize), "600 600"},
        {k150, "header", V(introHeaderSize), "750 139"},
        {k150, "button top", V(introButtonTop), "450"},
        {k150, "error width", V(introErrorWidth), "675"},
        {k125, "error width", V(introErrorWidth), "562"},
        {k125, "field skip", V(introFieldSkip), "25"},
        {k125, "photo add", V(introSignupPhotoAdd), "14 289 122 122"},
        {k200, "photo add", V(introSignupPhotoAdd), "22 462 196 196"},
        {kHighDensity, "photo add", V(introSignupPhotoAdd), "22 462 196 196"},
        {k125, "skips", V(QSize(int(introPasswordSkip), int(introErrorSkip))), "19 19"},
        {k150, "skips", V(QSize(int(introPasswordSkip), int(introSignupSkip))), "22 15"},
        {k200, "skips", V(QSize(int(introErrorSkip), int(introSignupSkip))), "30 20"},
        {k125, "input margins", V(introPhoneInput.textMargins), "15 6 15 7"},
        {k150, "input margins", V(introPhoneInput.textMargins), "18 7 18 9"},
        {k200, "input margins", V(introPhoneInput.textMargins), "24 10 24 12"},
        {k125, "input border", V(introPhoneInput.borderWidth), "2"},
        {k150, "input border", V(introPhoneInput.borderWidth), "3"},
        {k200, "input border", V(introPhoneInput.borderWidth), "4"},
        {k200, "durations", V(QSize(int(introSlideDuration), int(introErrorDuration))), "200 200"},
        {k200, "back button opacity", V(introBackButton.opacity), "0.71"},
        {k125, "history button width", V(introHistoryButton.width), "-40"},
    });
}

// The lock button shows how the high-density mode splits a style: its size stays 31 by 39 as at
// 100 %, while its icon is cut from the 200 % sheet.
TEST(StyleTables, MainWindowAndLayer) {
    // Thin lines are checked at the scales where they change: an edge of 1 is still 1 at 150 % and
    // 2 at 200 %, and a spacing of 2 is 2, 3 and 4. The photo position of 9 is 13.5 at 150 % and
    // gives 13, while the first title button's neighbour height of 39 is 48.75 at 125 % and gives
    // 49.
    checkStyleCases({
        {k150, "notification", V(QSize(int(notifyWidth), int(notifyHeight))), "474 120"},
        {k150, "notification photo", V(notifyPhotoSize), "93"},
        {k150, "notification photo position", V(notifyPhotoPos), "13 13"},
        {k200, "notification", V(QSize(int(notifyWidth), int(notifyHeight))), "632 160"},
        {k150, "edges", V(QSize(int(notifyBorderWidth), int(screenshotEdgeWidth))), "1 1"},
        {k200, "edges", V(QSize(int(notifyBorderWidth), int(screenshotEdgeWidth))), "2 2"},
        {k125, "grid spacing", V(screenshotGridVSpacing), "2"},
        {k150, "grid spacing", V(screenshotGridVSpacing), "3"},
        {k200, "grid spacing", V(screenshotGridVSpacing), "4"},
        {k100, "wide layout", V(windowWideWidth), "720"},
        {k125, "wide layout", V(windowWideWidth), "900"},
        {k150, "wide layout", V(windowWideWidth), "1080"},
        {k200, "wide layout", V(windowWideWidth), "1440"},
        {k125, "title text buttons", V(titleMenuButtonStyle.height), "49"},
        {k125, "first title button", V(titleMenuLeft), "45"},
        {k100, "lock button", V(titleLockStyle.size), "31 39"},
        {kHighDensity, "lock button", V(titleLockStyle.size), "31 39"},
        {kHighDensity, "lock icon", V(titleLockStyle.img), "368 44 38 38"},
        {kHighDensity, "notification", V(QSize(int(notifyWidth), int(notifyHeight))), "316 80"},
        {k100, "locked button", V(titleLockedStyle.size), "31 39"},
    });
}

// The narrow page is the column plus both side paddings, 410 + 28 + 28 = 466, so changing any of
// the three moves it.
TEST(StyleTables, ProfileAndSettings) {
    // The shifts are -1 at 100 % and stay -1 at 125 % and 150 %, because -1.5 goes towards zero;
    // at 200 % they are -2. Rounding halves downwards instead would give -2 at 150 % already.
    checkStyleCases({
        {k150, "photo", V(profilePhotoSize), "180"},
        {k150, "column", V(profileMaxWidth), "615"},
        {k150, "padding", V(profilePadding), "42 45 42 0"},
        {k150, "member row", V(profileMemberPhotoSize + 2 * profileMemberPadding.y()), "87"},
        {k125, "shifts", V(QSize(int(profileSectionTitleLeft), int(profileInfoShift))), "-1 -1"},
        {k150, "shifts", V(QSize(int(settingsSectionTitleLeft), int(profileInfoShift))), "-1 -1"},
        {k200, "shifts", V(QSize(int(profileSectionTitleLeft), int(settingsSectionTitleLeft))), "-2 -2"},
        {k100, "narrow page", V(profileMaxWidth + profilePadding.left() + profilePadding.right()), "466"},
        {k200, "settings width", V(settingsWidth), "1112"},
        {kHighDensity, "settings width", V(settingsWidth), "556"},
        {kHighDensity, "photo", V(profilePhotoSize), "120"},
        {k200, "settings top", V(settingsTop), "52"},
    });
}

// The search field's icon uses the same sprite numbers as the chat list's filter: 227, 21 with
// size 24 by 24 gives 340.5 and 31.5 at 150 %, hence 340 31 36 36.
TEST(StyleTables, ContactsAndOrganisation) {
    // The icon's position is 15, 14 and gives 22 21 at 150 %, the first from 22.5. At 125 % the
    // status top of 23 is 28.75 and goes up to 29, while the cancel icon's 18 is 22.5 and goes
    // down to 22. The arrow of 10 doubles at 200 % but not on a high-density screen.
    checkStyleCases({
        {k150, "rows", V(QSize(int(orgRowHeight), int(orgGroupRowHeight))), "60 96"},
        {k150, "indent", V(orgTreeIndent), "24"},
        {k150, "search height", V(contactsSearchField.height), "72"},
        {k150, "search margins", V(contactsSearchField.textMargins), "61 24 61 0"},
        {k150, "search icon position", V(contactsSearchField.iconPosition), "22 21"},
        {k150, "search icon", V(contactsSearchField.iconSprite), "340 31 36 36"},
        {k125, "name top", V(contactsNameTop), "2"},
        {k125, "status top", V(contactsStatusTop), "29"},
        {k125, "public bottom", V(orgPublicBottomHeight), "65"},
        {k125, "cancel icon", V(contactsSearchCancel.iconPos), "10 22"},
        {k200, "arrow", V(orgArrowSize), "20"},
        {kHighDensity, "arrow", V(orgArrowSize), "10"},
        {kHighDensity, "search icon", V(contactsSearchField.iconSprite), "454 42 48 48"},
        {kHighDensity, "search height", V(contactsSearchField.height), "48"},
        {k200, "search duration", V(contactsSearchField.duration), "120"},
        {k200, "cancel duration", V(contactsSearchCancel.duration), "150"},
        {k200, "cancel opacities", V(QSizeF(contactsSearchCancel.opacity, 0).width()), "0.3"},
        {k200, "cancel hover opacity", V(contactsSearchCancel.overOpacity), "0.4"},
    });
}

// The volumes are fractions, so they must come out unchanged at 200 %, as durations and opacities
// do.
TEST(StyleTables, CallsUpdatesAndApplication) {
    // The call button's text tops, 8 and 9, become 12 and 13 at 150 %, the second from 13.5, so
    // the pressed text still moves by one pixel. The round shadow of 2 is 2 at 125 % and 3 at 150
    // %, while the shadow shift of 1 does not grow before 200 %.
    checkStyleCases({
        {k150, "call box", V(QSize(int(callBoxWidth), int(callBoxSkip))), "585 15"},
        {k150, "call button", V(QSize(int(callButton.width), int(callButton.height))), "222 63"},
        {k150, "call button text tops", V(QSize(int(callButton.textTop), int(callButton.downTextTop))), "12 13"},
        {k150, "call label line", V(callLabel.lineHeight), "33"},
        {k150, "call label text", V(callLabelText.width), "495"},
        {k150, "round shadow", V(appRoundShadowHeight), "3"},
        {k150, "shadow shift", V(appShadowShift), "1"},
        {k125, "window minimum", V(appWindowMinHeight), "750"},
        {k125, "window", V(QSize(int(appWindowDefaultWidth), int(appWindowDefaultHeight))), "1250 775"},
        {k125, "round shadow", V(appRoundShadowHeight), "2"},
        {k200, "browser window", V(QSize(int(appBrowserWindowWidth), int(appBrowserWindowHeight))), "1700 1080"},
        {k200, "emoji", V(appEmojiSize), "36"},
        {k200, "shadow shift", V(appShadowShift), "2"},
        {k200, "call button duration", V(callButton.duration), "200"},
        {kHighDensity, "call button", V(QSize(int(callButton.width), int(callButton.height))), "148 42"},
        {k200, "suppression", V(audioSuppressSongVolume), "0.05"},
        {k200, "suppression all", V(audioSuppressAllVolume), "0.2"},
    });
}

// These values are used across the interface areas, so the thin ones are checked at each enlarged
// scale: the line is 1, 1 and 2, and the radius of 3 gives 4, 4 and 6.
TEST(StyleTables, SharedBase) {
    // Colours end in their opacity, so the transparent one ends in 00 and the opaque ones in FF.
    // The slide shift is a fraction and is not scaled.
    checkStyleCases({
        {k150, "wide box", V(baseBoxWideWidth), "546"},
        {k150, "row", V(baseRowHeight), "93"},
        {k150, "box padding", V(baseBoxPadding), "39 45 51 12"},
        {k125, "line", V(baseLineWidth), "1"},
        {k150, "line", V(baseLineWidth), "1"},
        {k200, "line", V(baseLineWidth), "2"},
        {k125, "radius", V(baseRoundRadius), "4"},
        {k150, "radius", V(baseRoundRadius), "4"},
        {k200, "radius", V(baseRoundRadius), "6"},
        {k125, "close icon", V(baseBoxCloseIcon), "150 135 15 15"},
        {kHighDensity, "close icon", V(baseBoxCloseIcon), "240 216 24 24"},
        {kHighDensity, "wide box", V(baseBoxWideWidth), "364"},
        {kHighDensity, "font", V(baseFont->size), "13"},
        {k100, "box button width", V(baseBoxButton.width), "-24"},
        {k100, "secure title", V(baseBoxTitleSecureBgColor), "#F44C4CFF"},
        {k100, "title", V(baseBoxTitleBgColor), "#64AE6FFF"},
        {k200, "transparent", V(baseTransparent), "#FFFFFF00"},
        {k200, "slide", V(baseSlideShift), "0.3"},
    });
    // The cases above give only a scale, so the right-to-left layout needs its own start.
    startStylesAt(k100, true);
    // Mirrored on the 396 wide sheet: 396 - 120 - 12 = 264.
    EXPECT_EQ(baseBoxCloseIcon.x(), 264);
    // Leaves the shared tables left to right for the tests that follow.
    startStylesAt(k100);
}

// The smallest font a button may shrink its text to follows the interface scale, 26 at 200 % but
// 13 on a high-density screen.
TEST(StyleTables, ToolkitWidgets) {
    // The radio button's 22, 34 and -46 all land on a half at 125 %, 27.5, 42.5 and -57.5, and
    // each goes towards zero. The menu's bottom margin of 7 is 10.5 at 150 % and gives 10. The
    // menu separator adds two margins and a thickness that were each rounded before, so its sum
    // depends on all three.
    checkStyleCases({
        {k200, "minimum fitted font", V(flatButtonMinFontSize), "26"},
        {kHighDensity, "minimum fitted font", V(flatButtonMinFontSize), "13"},
        {k125, "radio diameter", V(radiobuttonDefault.diameter), "27"},
        {k125, "radio text", V(radiobuttonDefault.textPosition), "42 0"},
        {k125, "radio thickness", V(radiobuttonDefault.thickness), "2"},
        {k125, "radio width", V(radiobuttonDefault.width), "-57"},
        {k150, "menu padding", V(popupMenuDefault.itemMargins), "30 12 30 10"},
        {k150, "menu font", V(popupMenuDefault.itemFont->size), "19"},
        {k150, "menu separator",
         V(popupMenuDefault.separatorMargins.top() + popupMenuDefault.separatorThickness +
           popupMenuDefault.separatorMargins.bottom()),
         "15"},
        {k100, "input area", V(QSize(int(inputAreaDefault.heightMin), int(inputAreaDefault.heightMax))), "32 115"},
        {k100, "country input", V(countryInputDefault.ptrSize), "15 8"},
        {k200, "country code width", V(countryCodeInput.width), "140"},
        {k100, "emoji text area font", V(textareaEmojiStyle.font->size), "17"},
    });
}

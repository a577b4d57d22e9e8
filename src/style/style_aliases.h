#pragma once

#include "style/style_constants.h"
#include "style/style_screen.h"

// The names under which the widget toolkit knows some of the style
// constants. Each is the same object as the constant it names.

inline bool &retinaMode = retinaFlag;
// On a high-density screen fonts keep their 100 % sizes, so the smallest
// fitted size is 13 there too.
inline const double &minFittedFontSize = flatButtonMinFontSize;
inline const StyleColor &transparentColor = baseTransparent;
inline const StyleColor &whiteColor = baseWhite;
inline const RadiobuttonStyle &defaultRadiobuttonStyle = radiobuttonDefault;
inline const FlatButtonStyle &voteTypeButtonStyle = flatButtonVoteType;
inline const ScrollAreaStyle &listViewScrollStyle = scrollAreaList;
// The check box style the application gives every check box it builds
// itself: the switches of the profile and settings pages.
inline const FlatCheckboxStyle &defaultFlatCheckboxStyle = profileCheckboxStyle;
inline const InputFieldStyle &defaultInputFieldStyle = boxInputField;
inline const InputAreaStyle &defaultInputAreaStyle = inputAreaDefault;
inline const CountryInputStyle &defaultCountryInputStyle = countryInputDefault;
inline const PopupMenuStyle &defaultPopupMenuStyle = popupMenuDefault;
inline const DropdownStyle &defaultDropdownStyle = dropdownDefault;
// The scrollable label scrolls like the chat history and shows its text in
// the base text area style.
inline const ScrollAreaStyle &scrollableLabelScrollStyle = scrollAreaHistory;
inline const FlatTextareaStyle &scrollableLabelTextareaStyle = baseTextarea;

#pragma once

#include <QString>

#include <functional>

class QWidget;

// The windows of their own the main widget opens (a group's votes, a
// group's reviews, the channels' top articles, the workspace): one of each
// kind at a time, forgotten when destroyed. GUI thread only.
namespace StandaloneWindows {

enum class Kind { GroupVotes, GroupReviews, TopArticles, Workspace, Count };

// The open window of the kind (of the group, for votes and reviews): a
// minimised one is restored, a hidden one shown, and it comes to the front.
// Otherwise the kind's window of another group is closed and deleted, and
// make's window (null: none) is shown in its place; it deletes itself when
// closed. A call made while the same kind is still being opened (a nested
// event loop in making or showing it) does nothing.
void open(Kind kind, const QString& group, const std::function<QWidget*()>& make);

// The kind's open window, null when none; and the group it shows.
QWidget* current(Kind kind);
QString currentGroup(Kind kind);

// Closes and deletes every open one (the signed-in account goes).
void closeAll();

// The window locked: every one shown is hidden as it is, until showHidden
// shows those again that are still open (the window unlocked).
void hideAll();
void showHidden();

}  // namespace StandaloneWindows

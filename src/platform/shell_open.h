#pragma once

#include <QString>

// Opening files and links through the desktop: the user's default program,
// the desktop's choice of program, and the file manager showing a file.
// Opening is the job of outside programs (xdg-open, the desktop portal, the
// file manager); none of these waits for them. GUI thread.

// name: a file path, or a link starting with "mailto:" (that case only;
// another case is a file name). openWith asks the desktop portal to let the
// user choose the program; without a portal, or without openWith, the
// default program opens it.
void psOpenFile(const QString& name, bool openWith = false);

// The file manager shows the file selected (its ShowItems call on the
// session bus); without one, the default program opens the file's folder.
void psShowInFolder(const QString& path);

// Whether a name is a mail link for psOpenFile.
bool isMailLink(const QString& name);

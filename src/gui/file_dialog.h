#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QString>
#include <QStringList>

// A file dialog that keeps the program's queued work going while it runs
// modally: a 50 ms coarse timer processes pending events other than user
// input.
class VelkFileDialog : public QFileDialog {
    Q_OBJECT

public:
    VelkFileDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

public slots:
    int exec() override;

protected:
    void timerEvent(QTimerEvent *e) override;
};

// 0 opens one existing file, above 0 several, -1 saves, -2 and below choose
// an existing folder.
using FileDialogType = int;

// The folder the last file dialog showed; stored with the user settings,
// read once from Qt's own dialog state when the settings hold none.
QString &dialogLastPath();
// The neutral empty folder every dialog starts in, so that it opens quickly.
QString &dialogHelperPath();

// Fills both paths when empty: the remembered folder from the user settings,
// else from Qt's saved dialog state; the neutral folder "kdata/kdummy/" under
// the working folder.
void initLastPath();

// Runs one modal dialog; true when the user accepted. A cancelled dialog
// leaves both outputs empty but still remembers the folder it showed.
bool filedialogGetFiles(QStringList &files, QByteArray &remoteContent, const QString &caption,
                        const QString &filter, FileDialogType type, QString startFile = QString(),
                        QWidget *parent = nullptr);
bool askOpenFileName(QString &file, QByteArray &remoteContent, const QString &caption, const QString &filter,
                     QWidget *parent = nullptr);
bool askSaveFileName(QString &file, const QString &caption, const QString &filter, const QString &proposedPath,
                     QWidget *parent = nullptr);
bool askFolder(QString &folder, const QString &caption, QWidget *parent = nullptr);
bool askFolderToSend(QString &folder, const QString &caption);

// A free path for saving: prefix + "_yyyy-MM-dd_hh-mm-ss" + extension in the
// given folder (when empty, the remembered one or, when that is gone, the
// nearest folder above it), with " (2)", " (3)", ...
// before the extension while the name is taken. Path separators and
// characters no file name may hold are taken out of prefix and extension.
QString defaultSaveFileName(const QString &prefix, const QString &extension, const QString &folder = QString());

#pragma once

#include "boxes/abstract_box.h"

class BoxButton;
class LinkButton;
class Radiobutton;

// The download folder: the default one, the temporary one or a folder the
// user picks. Saving writes the choice to the user settings ("" default,
// "tmp" temporary, else the folder); cancelling keeps the old one.
class DownloadPathBox : public AbstractBox {
    Q_OBJECT

public:
    DownloadPathBox();

    Radiobutton *defaultRadio() const { return default_; }
    Radiobutton *tempRadio() const { return temp_; }
    Radiobutton *folderRadio() const { return folder_; }
    LinkButton *folderLink() const { return folderLink_; }
    BoxButton *saveButton() const { return save_; }
    BoxButton *cancelButton() const { return cancel_; }
    // The setting's value the box would save.
    QString chosenPath() const;

public slots:
    void onChange();
    void onChooseFolder();
    void onSave();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void updateFolderLink();

    QString path_;
    // The folder question is on its way.
    bool folderAsked_ = false;
    Radiobutton *default_;
    Radiobutton *temp_;
    Radiobutton *folder_;
    LinkButton *folderLink_;
    BoxButton *save_;
    BoxButton *cancel_;
};

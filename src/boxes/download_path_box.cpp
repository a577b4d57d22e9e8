#include "boxes/download_path_box.h"

#include "gui/box_button.h"
#include "gui/file_dialog.h"
#include "gui/link_button.h"
#include "gui/radiobutton.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const QString kTempPath = QStringLiteral("tmp");
enum Choice { Default = 0, Temp = 1, Folder = 2 };

}  // namespace

DownloadPathBox::DownloadPathBox()
    : AbstractBox(int(boxDownloadPathWidth)), path_(Local::settings().downloadPath),
      default_(new Radiobutton(this, QStringLiteral("download_path"), Default,
                               langText(lng_download_path_default_radio), path_.isEmpty())),
      temp_(new Radiobutton(this, QStringLiteral("download_path"), Temp, langText(lng_download_path_temp_radio),
                            path_ == kTempPath)),
      folder_(new Radiobutton(this, QStringLiteral("download_path"), Folder, langText(lng_download_path_dir_radio),
                              !path_.isEmpty() && path_ != kTempPath)),
      folderLink_(new LinkButton(this, QString(), boxDownloadPathLink)),
      save_(new BoxButton(this, langText(lng_settings_save), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    for (Radiobutton *radio : {default_, temp_, folder_}) {
        connect(radio, &Radiobutton::changed, this, &DownloadPathBox::onChange);
    }
    connect(folderLink_, &Button::clicked, this, &DownloadPathBox::onChooseFolder);
    connect(save_, &Button::clicked, this, &DownloadPathBox::onSave);
    connect(cancel_, &Button::clicked, this, &DownloadPathBox::onCloseRequested);
    updateFolderLink();
    const QMargins &margins = boxDownloadPathMargins;
    const QMargins &buttons = baseBoxButtonPadding;
    const int radios = 3 * (default_->height() + int(boxDownloadPathLinkSkip));
    setMaxHeight(int(baseBoxTitleHeight) + margins.top() + radios + folderLink_->height() + margins.bottom() +
                 buttons.top() + save_->height() + buttons.bottom());
    resizeEvent(nullptr);
    prepareSnapshot();
}

QString DownloadPathBox::chosenPath() const {
    if (default_->checked()) {
        return QString();
    }
    return temp_->checked() ? kTempPath : path_;
}

void DownloadPathBox::onChange() {
    // A folder choice without a folder asks for one at once, though not
    // from inside the radio buttons' own change: the dialog's event loop
    // may take the box, and the buttons with it, away under them.
    if (folder_->checked() && (path_.isEmpty() || path_ == kTempPath)) {
        // Each radio of the group that changed tells: one question is enough.
        if (!folderAsked_) {
            folderAsked_ = true;
            QTimer::singleShot(0, this, &DownloadPathBox::onChooseFolder);
        }
        return;
    }
    updateFolderLink();
}

void DownloadPathBox::onChooseFolder() {
    // The dialog belongs to the box: the layer may let the box go while the
    // dialog runs (a notice shows in its place, the session ends), and the
    // dialog goes with it, asking nothing more of it.
    folderAsked_ = false;
    QPointer<DownloadPathBox> self(this);
    QString folder;
    const bool accepted = askFolder(folder, langText(lng_download_path_choose), this);
    if (!self) {
        return;
    }
    if (accepted && !folder.isEmpty()) {
        path_ = QDir::toNativeSeparators(QDir(folder).absolutePath());
        folder_->setChecked(true);
    } else if (path_.isEmpty() || path_ == kTempPath) {
        // Nothing chosen: the choice goes back to what the setting holds.
        const QString stored = Local::settings().downloadPath;
        (stored.isEmpty() ? default_ : temp_)->setChecked(true);
    }
    updateFolderLink();
}

void DownloadPathBox::onSave() {
    Local::settings().downloadPath = chosenPath();
    Local::writeUserSettings();
    emit closed();
}

void DownloadPathBox::updateFolderLink() {
    const bool shown = folder_->checked() && !path_.isEmpty() && path_ != kTempPath;
    // A long folder keeps its start and its end.
    const int room = width() - baseBoxPadding.left() - int(boxDownloadPathLinkLeft) - baseBoxPadding.right();
    const QFontMetrics metrics(boxDownloadPathLink.font->font);
    folderLink_->setText(shown ? metrics.elidedText(path_, Qt::ElideMiddle, room) : QString());
    folderLink_->setVisible(shown);
    resizeEvent(nullptr);
}

void DownloadPathBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins &margins = boxDownloadPathMargins;
    const int left = baseBoxPadding.left();
    int top = int(baseBoxTitleHeight) + margins.top();
    for (Radiobutton *radio : {default_, temp_, folder_}) {
        radio->move(left, top);
        top += radio->height() + int(boxDownloadPathLinkSkip);
    }
    folderLink_->move(left + int(boxDownloadPathLinkLeft), top);
    placeButtons(save_, cancel_);
}

void DownloadPathBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!paintBackground(p)) {
        paintTitle(p, langText(lng_download_path_header));
    }
}

// How a capture ends with its picture: confirmed onto the clipboard and
// offered for sending, saved to a file, or collected into the notebook.
#include "app/app_registry.h"
#include "app/cloud_store_requests.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "gui/file_dialog.h"
#include "images/photo_sizes.h"
#include "images/write_image.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/screenshot_bar.h"
#include "window/screenshot_editor.h"
#include "window/screenshot_part.h"
#include "xmpp/session/xmppmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTimer>

namespace ScreenShot {

KWindow* mainWindow() {
    return dynamic_cast<KWindow*>(App::mainWindow());
}

MainWidget* signedInWidget() {
    KWindow* window = mainWindow();
    return window ? dynamic_cast<MainWidget*>(window->mainWidget()) : nullptr;
}

App::ChatPagePart* chatPage() {
    MainWidget* main = signedInWidget();
    return main ? main->historyWidget() : nullptr;
}

CollectPictures collectPictures(const QImage& image) {
    return {Images::photoFull(image), Images::photoThumbnail(image)};
}

bool writeShot(const QPixmap& picture, const QString& path, KWindow* window) {
    if (App::writeImageWhole(picture.toImage(), path)) {
        return true;
    }
    LOG_WARNING(QStringLiteral("screenshot could not be saved: %1").arg(path));
    if (window) {
        window->showLayer(new InformBox(lng_screenshot_save_failed(lt_file_tag, path)));
    }
    return false;
}

void saveShot(const QPixmap& picture) {
    MainWidget* main = signedInWidget();
    QString proposed = defaultSaveFileName(QStringLiteral("screenShot"), QStringLiteral(".png"), QString());
    for (;;) {
        QString file;
        if (!askSaveFileName(file, langText(lng_save_photo),
                             QStringLiteral("PNG (*.png);;BMP (*.bmp);;JPEG(*.jpg;*.jpeg)"), proposed, main) ||
            file.isEmpty()) {
            return;
        }
        // A name typed without a suffix is saved as the PNG the dialog
        // proposed. The dialog only asked about replacing the name as typed:
        // when the PNG of that name is there already, the dialog comes back
        // with the whole name, so that replacing it is asked like any other.
        if (QFileInfo(file).suffix().isEmpty()) {
            file += QStringLiteral(".png");
            if (QFileInfo::exists(file)) {
                proposed = file;
                continue;
            }
        }
        writeShot(picture, file, mainWindow());
        return;
    }
}

}  // namespace ScreenShot

QPixmap ScreenShotPart::grabShot() {
    if (screenGrab_.isNull()) {
        return QPixmap();
    }
    placeToolbars(true, false);
    ScreenShotEditor* edited = currentText_;
    ScreenShotEditor* hovered = textUnderMouse_;
    if (edited) {
        setFocus();
        edited->setShowFrame(false);
    }
    if (hovered) {
        hovered->setShowFrame(false);
    }
    drawSelection(true);
    const QPixmap picture = grab(selection_);
    if (edited) {
        edited->setFocus();
        edited->setShowFrame(true);
    }
    if (hovered) {
        hovered->setShowFrame(true);
    }
    drawSelection(false);
    placeToolbars(false, true);
    return picture;
}

void ScreenShotPart::savePixMap() {
    const QPixmap picture = grabShot();
    accept();
    MainWidget* main = ScreenShot::signedInWidget();
    if (!picture.isNull() && main) {
        QApplication::clipboard()->setPixmap(picture);
        main->offerImageToCurrentChat(picture.toImage());
    }
    exit();
}

void ScreenShotPart::save() {
    const QPixmap picture = grabShot();
    exit();
    if (picture.isNull()) {
        return;
    }
    // The file dialog comes once the capture windows are gone.
    QTimer::singleShot(100, qApp, [picture] { ScreenShot::saveShot(picture); });
}

void ScreenShotPart::collect() {
    App::ChatPagePart* page = ScreenShot::chatPage();
    if (page) {
        const ScreenShot::CollectPictures pictures = ScreenShot::collectPictures(grabShot().toImage());
        const QString id = page->uploadPhotoContent(pictures.full, pictures.thumbnail, 0, QString(),
                                                    Xmpp::XmppManager::currentUsername());
        if (!id.isEmpty()) {
            App::storeToVelkCloud(id, App::kCollectedCloudCategory);
        }
    }
    exit();
}

/*
 * Connects the services and hook tables to the functions that do the work, by storing lambdas and
 * object pointers for other layers to call later. fillProgramHooks must therefore run before those
 * layers use their hooks.
 */
#include "app/program_hooks.h"

#include "app/chat_background.h"
#include "app/cloud_files.h"
#include "app/media_records.h"
#include "app/media_setup.h"
#include "app/peer_picture_source.h"
#include "app/services.h"
#include "app/session_services.h"
#include "core/start_options.h"
#include "core/working_folder.h"
#include "gui/gui_hooks.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "xmpp/model/peerpictures.h"

namespace App {
namespace {

class ProcessMedia : public MediaSeam {
public:
    // The App:: prefix is needed here and below: a bare name would find the member itself and
    // recurse without end.
    void initMedia() override { App::initMedia(); }
    void deinitMedia(bool full) override { App::deinitMedia(full); }
    void releaseBackground() override { App::releaseBackground(); }
};

}  // namespace

void fillProgramHooks() {
    // Static, because services() keeps its address after this function returns.
    static ProcessMedia media;
    services().media = &media;
    fillSessionServices();
    fillCloudFileHooks();
    mediaHooks().forgetMedia = [] { forgetMedia(); };
    Xmpp::setPeerImageSource(&peerPictureSource());
    Local::hooks().initBackground = [](qint32 id, const QImage& picture) { initBackground(id, picture, true); };

    GuiHooks& gui = guiHooks();
    gui.workingDir = [] { return workingFolder(); };
    gui.exeDir = [] { return startOptions().programFolder; };
    gui.storedDialogLastPath = [] { return Local::settings().dialogLastPath; };
    gui.storeDialogLastPath = [](const QString& path) {
        Local::settings().dialogLastPath = path;
        Local::writeUserSettings();
    };
}

}  // namespace App

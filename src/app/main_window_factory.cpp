/*
 * Fills the hook tables through which other code makes the main window, the chat list and three
 * boxes, and installs the animation manager's owner beside them. Nothing visible is built here:
 * each lambda makes a fresh object when it is called.
 */
#include "app/main_window_factory.h"

#include "app/main_widget_parts.h"
#include "app/services.h"
#include "boxes/menu_boxes.h"
#include "boxes/organization_contact_box.h"
#include "boxes/subscriptions_box.h"
#include "dialogs/dialogs_widget.h"
#include "gui/animation.h"
#include "history/history_seam.h"
#include "historyUI/history_widget.h"
#include "style/style_constants.h"
#include "window/kwindow.h"

namespace App {
namespace {

// The toolkit's one animation manager, made again for each Application.
class ProcessAnimations : public AnimationsSeam {
public:
    void recreate() override {
        // The old manager is destroyed before the new one is constructed; assignment alone would
        // build the second while the first still lived.
        manager_.reset();
        manager_ = std::make_unique<AnimationManager>();
    }
    void destroy() override { manager_.reset(); }

private:
    std::unique_ptr<AnimationManager> manager_;
};

}  // namespace

void fillMainWindowFactory() {
    // Static because services() holds its bare address after this function has returned.
    static ProcessAnimations animations;
    services().animations = &animations;
    services().createMainWindow = [] { return std::make_unique<KWindow>(); };
    installHistorySeam();
    HistoryUI::installChatPage();
    mainWidgetParts().createChatList = [](QWidget* mainWidget) -> ChatListPart* {
        return new DialogsWidget(mainWidget);
    };
    Boxes::menuBoxes().createContactsBox = []() -> LayeredWidget* {
        return new OrganizationContactBox(int(baseBoxWideWidth));
    };
    Boxes::menuBoxes().createChannelBox = []() -> LayeredWidget* { return new ChannelBox; };
    Boxes::menuBoxes().createBotBox = []() -> LayeredWidget* { return new BotBox; };
}

}  // namespace App

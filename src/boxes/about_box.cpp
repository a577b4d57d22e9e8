#include "boxes/about_box.h"

#include "core/app_version.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"

AboutBox::AboutBox()
    : ConfirmBox(lng_about_version(lt_version_tag, QLatin1String(Core::kAppVersion)), langText(lng_app_name),
                 langText(lng_about_done)) {}

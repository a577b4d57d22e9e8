#include "app/main_widget_parts.h"

namespace App {

MainWidgetParts& mainWidgetParts() {
    static MainWidgetParts parts;
    return parts;
}

}  // namespace App

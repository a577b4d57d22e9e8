/*
 * Keeps the one shared MenuBoxes, made on the first call.
 */
#include "boxes/menu_boxes.h"

namespace Boxes {

MenuBoxes& menuBoxes() {
    static MenuBoxes boxes;
    return boxes;
}

}  // namespace Boxes

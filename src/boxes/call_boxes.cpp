/*
 * Hands out one shared CallBoxes, built on first use with its functions empty.
 */
#include "boxes/call_boxes.h"

namespace Boxes {

CallBoxes& callBoxes() {
    static CallBoxes boxes;
    return boxes;
}

}  // namespace Boxes

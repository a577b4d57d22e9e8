/*
 * Holds the one shared set of page factories, created on first use.
 */
#include "app/window_pages.h"

namespace App {

WindowPages &windowPages() {
    static WindowPages pages;
    return pages;
}

}  // namespace App

/*
 * Holds the one process-wide Services, made on the first call.
 */
#include "app/services.h"

namespace App {

Services& services() {
    static Services value;
    return value;
}

}  // namespace App

#pragma once

#include "support/dev_server.h"

// One local organisation server with the default options for the whole
// test program: started by the first call (a failure is reported to that
// test) and stopped when the program's tests are done.
DevServer& sharedDevServer();

#pragma once

#include <QString>

// The folder downloads go to unless the user chose another: the system's
// download folder + "/Tarnovelix Desktop/".
QString psDownloadPath();

#pragma once

namespace Local {

class MapWriteManager;

// The manager of delayed map writes; null outside start..stop.
MapWriteManager* mapWriteManager();

}  // namespace Local

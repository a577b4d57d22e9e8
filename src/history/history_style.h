#pragma once

// The corner sets of the shared table (painting/round_rect.h) that history
// items fill their plates and bubbles with.
namespace HistoryCorners {
constexpr int SelectOverlay = 4;
constexpr int InShadow = 19;
constexpr int InShadowSelected = 20;
constexpr int Service = 2;
constexpr int ServiceSelected = 3;
constexpr int In = 21;
constexpr int InSelected = 22;
constexpr int Out = 24;
constexpr int OutSelected = 25;
constexpr int ButtonOver = 27;
}  // namespace HistoryCorners

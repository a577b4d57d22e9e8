#pragma once

namespace Platform {

// Whether a top-level window's transparent pixels show what lies under it.
// On an X display that takes a compositing manager: without one they come
// out black, so a window that draws its own soft shadow must go without it.
// Other window systems compose every window. GUI thread.
bool translucentWindowsSupported();

}  // namespace Platform

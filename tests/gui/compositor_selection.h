#pragma once

// Stands in for a compositing manager the way one announces itself: by
// owning the selection named for its screen while it runs. The X types stay
// in the source: their macros clash with the test framework's.
class CompositorSelection {
public:
    CompositorSelection();
    ~CompositorSelection();
    CompositorSelection(const CompositorSelection &) = delete;
    CompositorSelection &operator=(const CompositorSelection &) = delete;

    // The display opened and the selection was taken.
    bool held() const { return held_; }

private:
    void *display_ = nullptr;
    unsigned long window_ = 0;
    bool held_ = false;
};

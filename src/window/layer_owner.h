#pragma once

class BackgroundWidget;

// What a layer asks of the window that shows it.
class LayerOwner {
public:
    virtual ~LayerOwner() = default;
    // Whether the layer is still the window's one layer.
    virtual bool isCurrentLayer(const BackgroundWidget *layer) const = 0;
    // The layer is being deleted; the window stops naming it.
    virtual void forgetLayer(const BackgroundWidget *layer) = 0;
    // Ends the layer from the event loop (the window's layerHidden), when
    // it is still the window's layer by then.
    virtual void queueLayerHidden(const BackgroundWidget *layer) = 0;
    // Moves the keyboard focus to the topmost content.
    virtual void setInnerFocus() = 0;
};

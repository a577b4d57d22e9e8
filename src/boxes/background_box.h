#pragma once

#include "boxes/item_list_box.h"

// The gallery of chat backgrounds: the application's wallpaper list as
// thumbnails in three columns, the one in use ticked. A click on a
// thumbnail makes it the chat background and closes the box.
class BackgroundBox : public ItemListBox {
    Q_OBJECT

public:
    BackgroundBox();
    ~BackgroundBox() override;

    // The index-th thumbnail in the list's own coordinates.
    static QRect tileRect(int index);

public slots:
    // The main widget loads the wallpaper; an open settings page shows its
    // preview loading.
    void onBackgroundChosen(int index);
};

#pragma once

#include "core/GlobalVars.h"

#include <QWidget>

// Puts a window of the design's size over the designed screen: its inside
// on the design's area. On a screen switched to 1024 x 768 the window's frame
// goes to the corner, as it always has there.
inline void PlaceOnDesign(QWidget& window, const GlobalVars& g) {
    if (g.DesignScale == 1.0 && g.DesignArea.topLeft().isNull())
        window.move(0, 0);
    else
        window.setGeometry(QRect(g.DesignArea.topLeft(), window.size()));
}

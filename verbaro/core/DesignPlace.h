#pragma once

#include "core/GlobalVars.h"

#include <QAbstractItemView>
#include <QWidget>
#include <cmath>

// Puts a window of the design's size over the designed screen: its inside
// on the design's area. On a screen switched to 1024 x 768 the window's frame
// goes to the corner, as it always has there.
inline void PlaceOnDesign(QWidget& window, const GlobalVars& g) {
    if (g.DesignScale == 1.0 && g.DesignArea.topLeft().isNull())
        window.move(0, 0);
    else
        window.setGeometry(QRect(g.DesignArea.topLeft(), window.size()));
}

// The designed fonts of a window's controls, grown or shrunk with the
// design; called once, after the controls have their designed fonts. The
// grids are left out: they size their fonts from ScaleFactor themselves.
inline void ScaleDesignFonts(QWidget& window, double scale) {
    if (scale == 1.0 || scale <= 0)
        return;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->testAttribute(Qt::WA_SetFont) || qobject_cast<QAbstractItemView*>(w) ||
            qobject_cast<QAbstractItemView*>(w->parentWidget()))
            continue;
        QFont f = w->font();
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * scale);
        else if (f.pixelSize() > 0)
            f.setPixelSize(static_cast<int>(std::lround(f.pixelSize() * scale)));
        w->setFont(f);
    }
}

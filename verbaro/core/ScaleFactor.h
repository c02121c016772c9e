#pragma once

#include <QMargins>
#include <QRect>
#include <algorithm>
#include <cmath>

// Windows are designed for a 1024 x 768 screen at 15 twips per pixel (96
// dpi). Where the screen is that size the design is drawn 1:1 from its
// top-left corner; anywhere else it is scaled to the largest size whose
// width and height both fit the space the learner has (the screen without
// its panels) and centred there: scaling by the width alone put the bottom
// of every window off a widescreen monitor.
struct DesignFit {
    double scale = 1.0;          // pixels (Qt's device-independent ones) per designed pixel
    QRect area{0, 0, 1024, 768}; // where the designed screen lies
};

inline constexpr int kDesignWidth = 1024;
inline constexpr int kDesignHeight = 768;

// `switched`: the screen is 1024 x 768 now. `available`: the screen's free
// area in Qt's pixels, which already include the desktop's scaling. `frame`:
// what the desktop adds around a window (title bar, borders), which must fit
// too; the area is the windows' inside.
inline DesignFit FitDesign(bool switched, const QRect& screenArea, const QMargins& frame = {}) {
    const QRect available = screenArea.marginsRemoved(frame);
    if (switched || available.width() <= 0 || available.height() <= 0)
        return {};
    const double scale = std::min(available.width() / double(kDesignWidth),
                                  available.height() / double(kDesignHeight));
    const QSize size(static_cast<int>(std::lround(kDesignWidth * scale)),
                     static_cast<int>(std::lround(kDesignHeight * scale)));
    QRect area(QPoint(0, 0), size);
    area.moveCenter(available.center());
    // Rounding may leave a pixel over on one side; the top-left stays inside.
    area.moveTopLeft(QPoint(std::max(area.x(), available.x()), std::max(area.y(), available.y())));
    return {scale, area};
}

// The factor every designed size the code adjusts is multiplied by: the
// design's scale in pixels, times the screen's density in twips.
inline double ComputeScaleFactor(double designScale, double twipsPerPixelX) {
    return designScale * twipsPerPixelX / 15.0;
}

// A designed rectangle (pixels on a 1024-pixel-wide screen) multiplied by a
// window's layout scale, each edge rounded to the nearest pixel.
inline QRect ScaledRect(double k, int x, int y, int w, int h) {
    const auto r = [k](int v) { return static_cast<int>(std::lround(v * k)); };
    return QRect(r(x), r(y), r(w), r(h));
}

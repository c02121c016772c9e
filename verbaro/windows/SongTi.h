#pragma once

#include "widgets/FontFaces.h"

// The windows' Chinese font "宋体" at a size in points.
inline QFont SongTi(double points, bool bold = false) {
    return platform::FaceFont(platform::SongTiFaces(), points, bold);
}

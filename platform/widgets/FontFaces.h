#pragma once

#include <QFont>
#include <QStringList>

namespace platform {

// The faces the windows are designed in, each followed by the face that
// stands in for it on this desktop. "宋体" becomes a serif CJK face whose
// Latin letters and digits are proportional (a Ming face with monospaced
// Latin makes every name and number look typed); "Times New Roman" becomes
// its metric twin.
inline QStringList SongTiFaces() {
    return {QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")};
}
inline QStringList TimesFaces() {
    return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};
}

inline QFont FaceFont(const QStringList& faces, double points, bool bold = false) {
    QFont f;
    f.setFamilies(faces);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace platform

#include "widgets/FontFaces.h"
#include "windows/SongTi.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

// "宋体" stands in as a serif CJK face whose Latin letters and digits are
// proportional: role names, English sentences and numbers must not look typed.
TEST(FontFaces, SongTiStandInHasChineseAndProportionalLatin) {
    for (const bool bold : {false, true}) {
        const QFont font = SongTi(12, bold);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), "Noto Serif CJK SC") << "bold " << bold;
        const QFontMetricsF m(font);
        EXPECT_TRUE(m.inFontUcs4(U'宋'));
        EXPECT_LT(m.horizontalAdvance("iiiiii"), 0.6 * m.horizontalAdvance("WWWWWW"))
            << "Latin letters of one width";
        EXPECT_LT(m.horizontalAdvance("111111"), m.horizontalAdvance("WWWWWW"));
    }
}

TEST(FontFaces, TimesStandInIsTheMetricTwin) {
    const QFontInfo info(platform::FaceFont(platform::TimesFaces(), 12));
    EXPECT_EQ(info.family(), "Liberation Serif");
}

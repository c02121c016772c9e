/*
 * Tests the character file format that AgentFile reads and writes: the shipped characters'
 * contents, a round trip through serialize and parse, animation lookup, and refusal of damaged,
 * foreign, oversized or rule-breaking data. Helpers either build a tiny two-image character in
 * memory or write a file field by field in little-endian order, so that it can break rules
 * serialize keeps. They then recompute the CRC-32 over everything after the 16-byte header, so the
 * checksum is never the reason a file is refused. Both decoding modes are exercised: frames
 * decoded while parsing, and frames kept as PNG bytes until frameImage first asks for one.
 */
#include "agent/AgentFile.h"
#include "AgentTestSupport.h"
#include "PlatformError.h"

#include "support/PeakMemory.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

using platform::AgentFile;
using platform::PlatformError;

namespace {

// An 8 x 6 character with two transparent images, one red and one blue pixel at (2, 3); "RestPose"
// shows image 0 for 100 ms, and "Wave" shows images 0, 1, 0.
AgentFile smallCharacter() {
    AgentFile f;
    f.name = "Tiny";
    f.frameSize = QSize(8, 6);
    for (QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage image(f.frameSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixelColor(2, 3, c);
        f.images.push_back(image);
    }
    f.animations = {{"RestPose", {{0, 100}}}, {"Wave", {{0, 50}, {1, 70}, {0, 50}}}};
    return f;
}

// Puts a correct checksum on changed bytes, so only the contents are wrong.
QByteArray withFreshChecksum(QByteArray bytes) {
    // The body starts after the 16-byte header, and the CRC-32 covers all of it to the last byte.
    const auto* body = reinterpret_cast<const Bytef*>(bytes.constData() + 16);
    const quint32 crc = static_cast<quint32>(
        crc32(crc32(0L, Z_NULL, 0), body, static_cast<uInt>(bytes.size() - 16)));
    // Stored little-endian in header bytes 12 to 15: a CRC of 0x11223344 is written as 44 33 22
    // 11.
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A character file written field by field, so that it may break the rules
// AgentFile::serialize keeps: the given frame images, one "RestPose" frame.
QByteArray characterBytes(QSize frame, const QList<QByteArray>& pngs) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Frame width, then height, then the name's length (1), followed by the one-byte name "T".
    out << quint16(frame.width()) << quint16(frame.height()) << quint16(1);
    out.writeRawData("T", 1);
    out << quint16(pngs.size());
    for (const QByteArray& png : pngs) {
        // Each frame is its byte length in 32 bits followed by the PNG itself.
        out << quint32(png.size());
        out.writeRawData(png.constData(), static_cast<int>(png.size()));
    }
    // One animation with an 8-byte name, then its single frame: image 0 for 100 ms.
    out << quint16(1) << quint16(8);
    out.writeRawData("RestPose", 8);
    out << quint16(1) << quint16(0) << quint16(100);
    // The header's last four bytes start as zero, and withFreshChecksum fills them in.
    return withFreshChecksum(QByteArray("VRBAGENT\x01\x00\x00\x00\0\0\0\0", 16) + body);
}

class AgentFileTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() { AgentTestSupport::ensureApplication(); }
};

TEST_F(AgentFileTest, EveryCharacterFileHoldsTheAnimationsPlayedForItUnderTheirExactNames) {
    for (const auto& c : AgentTestSupport::characters()) {
        const AgentFile f = AgentFile::load(AgentTestSupport::characterFile(c.name));
        EXPECT_EQ(f.name, c.name);
        QStringList names;
        for (const auto& a : f.animations)
            names << a.name;
        for (const QString& wanted :
             c.animations + QStringList{"RestPose", "Idle", "Showing", "Hiding"})
            EXPECT_TRUE(names.contains(wanted))
                << c.name.toStdString() << " lacks " << wanted.toStdString();
        for (const auto& a : f.animations)
            EXPECT_GE(a.frames.size(), a.name == "RestPose" ? 1 : 4) << a.name.toStdString();
    }
}

TEST_F(AgentFileTest, TheFourCharactersLookDifferent) {
    std::vector<QImage> rest;
    for (const auto& c : AgentTestSupport::characters()) {
        const AgentFile f = AgentFile::load(AgentTestSupport::characterFile(c.name));
        rest.push_back(f.images[f.find("RestPose")->frames.front().image]);
    }
    for (size_t a = 0; a < rest.size(); ++a)
        for (size_t b = a + 1; b < rest.size(); ++b) {
            ASSERT_EQ(rest[a].size(), rest[b].size());
            int differing = 0;
            for (int y = 0; y < rest[a].height(); ++y)
                for (int x = 0; x < rest[a].width(); ++x)
                    differing += rest[a].pixel(x, y) != rest[b].pixel(x, y);
            // Each pair of rest poses must differ in more than a sixth of their pixels: for 120 x
            // 90 frames, more than 1,800.
            EXPECT_GT(differing, rest[a].width() * rest[a].height() / 6) << a << " vs " << b;
        }
}

TEST_F(AgentFileTest, WrittenFileReadsBackTheSame) {
    const AgentFile original = smallCharacter();
    const AgentFile copy = AgentFile::parse(original.serialize());
    EXPECT_EQ(copy.name, original.name);
    EXPECT_EQ(copy.frameSize, original.frameSize);
    ASSERT_EQ(copy.images.size(), 2);
    EXPECT_EQ(copy.images[1].pixelColor(2, 3), QColor(Qt::blue));
    EXPECT_EQ(copy.images[1].pixelColor(0, 0).alpha(), 0);
    ASSERT_EQ(copy.animations.size(), 2);
    EXPECT_EQ(copy.animations[1].name, "Wave");
    ASSERT_EQ(copy.animations[1].frames.size(), 3);
    EXPECT_EQ(copy.animations[1].frames[1].image, 1);
    EXPECT_EQ(copy.animations[1].frames[1].durationMs, 70);
}

TEST_F(AgentFileTest, AnimationNamesMatchExactlyFirstThenWithoutCase) {
    AgentFile f = smallCharacter();
    f.animations.push_back({"wave", {{1, 10}}});
    // "wave" is found by its exact name at index 2; "WAVE" matches nothing exactly, so the first
    // case-insensitive match, index 1, wins.
    EXPECT_EQ(f.find("Wave"), &f.animations[1]);
    EXPECT_EQ(f.find("wave"), &f.animations[2]);
    EXPECT_EQ(f.find("WAVE"), &f.animations[1]);
    EXPECT_EQ(f.find("Jump"), nullptr);
}

TEST_F(AgentFileTest, DamagedOrForeignBytesAreRefused) {
    const QByteArray good = smallCharacter().serialize();
    ASSERT_NO_THROW(AgentFile::parse(good));
    QByteArray flippedBody = good;
    // This byte lies in the last frame's image index; the checksum is left stale, so it no longer
    // matches.
    flippedBody[good.size() - 3] = static_cast<char>(flippedBody[good.size() - 3] ^ 0x40);
    QByteArray otherVersion = good;
    // Byte 8 of the header is changed; the checksum only covers the body, so it is still right.
    otherVersion[8] = 2;
    QByteArray notPng = good;
    // replace changes every PNG signature in the file, not just the first.
    notPng.replace(QByteArray("\x89PNG", 4), QByteArray("XPNG"));
    QByteArray badIndex = good;
    // The last frame of "Wave" is image 0 then 50 ms; point it at image 9.
    badIndex[good.size() - 4] = 9;
    QByteArray pngRiff = QByteArray("RIFF") + good.mid(4);

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"foreign", pngRiff},
        {"header only", good.left(16)},
        {"truncated", good.left(good.size() / 2)},
        {"one byte short", good.left(good.size() - 1)},
        {"trailing bytes", withFreshChecksum(good + "xyz")},
        {"flipped body bit", flippedBody},
        {"other version", otherVersion},
        {"frame not a PNG", withFreshChecksum(notPng)},
        {"frame index out of range", withFreshChecksum(badIndex)},
    };
    for (const auto& [what, bytes] : cases) {
        // Every case must be refused in both decoding modes, so deferring decoding skips none of
        // the checks on the file itself.
        EXPECT_THROW(AgentFile::parse(bytes), PlatformError) << what;
        EXPECT_THROW(AgentFile::parse(bytes, AgentFile::Decoding::OnFirstUse), PlatformError)
            << what << ", frames left for first use";
    }
}

// A player reads its character at once and decodes a frame when it first
// shows it: the same pictures, the same checks of their sizes while reading.
TEST_F(AgentFileTest, FramesLeftForFirstUseDecodeToTheSamePictures) {
    const QByteArray bytes = smallCharacter().serialize();
    const AgentFile now = AgentFile::parse(bytes);
    AgentFile later = AgentFile::parse(bytes, AgentFile::Decoding::OnFirstUse);
    ASSERT_EQ(later.images.size(), now.images.size());
    // With decoding deferred, parse leaves the images null until they are first used.
    EXPECT_TRUE(later.images[1].isNull()) << "nothing decoded yet";
    // frameImage decodes each frame here and must give the picture that immediate decoding gave.
    for (int i = 0; i < now.images.size(); ++i)
        EXPECT_EQ(later.frameImage(i), now.images[i]) << i;
    EXPECT_TRUE(later.pending[1].isEmpty()) << "the PNG goes once decoded";

    const QByteArray small = pngOf(QImage(8, 6, QImage::Format_ARGB32_Premultiplied));
    // A 9 x 6 frame in an 8 x 6 character: its size is read from the PNG header, so it is refused
    // even though it is never decoded.
    EXPECT_THROW(
        AgentFile::parse(characterBytes(QSize(8, 6), {pngOf(QImage(9, 6, QImage::Format_ARGB32))}),
                         AgentFile::Decoding::OnFirstUse),
        PlatformError)
        << "a frame of the wrong size is refused while reading";

    // A file made with a right checksum over a PNG whose pixel data is
    // broken: it reads, and the frame shows as nothing.
    QByteArray broken = small;
    const qsizetype data = broken.indexOf("IDAT") + 4;
    // Everything from the IDAT data through that chunk's CRC is overwritten; only the last 12
    // bytes, the IEND chunk, stay intact.
    for (qsizetype i = data; i < broken.size() - 12; ++i)
        broken[i] = static_cast<char>(0x55);
    AgentFile made =
        AgentFile::parse(characterBytes(QSize(8, 6), {broken}), AgentFile::Decoding::OnFirstUse);
    // The broken frame comes back at the character's frame size and fully transparent, not as an
    // error.
    const QImage shown = made.frameImage(0);
    EXPECT_EQ(shown.size(), QSize(8, 6));
    EXPECT_EQ(shown.pixelColor(2, 3).alpha(), 0);
}

TEST_F(AgentFileTest, MissingFileIsAnError) {
    EXPECT_THROW(AgentFile::load(AgentTestSupport::scratchFolder() + "/nothing/Genie.acs"),
                 PlatformError);
}

TEST_F(AgentFileTest, ContentsThatBreakTheRulesAreNotWritten) {
    // Each case is a copy of the tiny character with exactly one rule broken.
    auto broken = [](const std::function<void(AgentFile&)>& change) {
        AgentFile f = smallCharacter();
        change(f);
        return f;
    };
    const std::pair<const char*, AgentFile> cases[] = {
        {"no rest pose", broken([](AgentFile& f) { f.animations[0].name = "Rest"; })},
        {"image index", broken([](AgentFile& f) { f.animations[1].frames[0].image = 2; })},
        {"zero duration", broken([](AgentFile& f) { f.animations[1].frames[0].durationMs = 0; })},
        {"empty animation", broken([](AgentFile& f) { f.animations[1].frames.clear(); })},
        {"image size", broken([](AgentFile& f) { f.images[1] = f.images[1].scaled(9, 6); })},
        {"no images", broken([](AgentFile& f) { f.images.clear(); })},
    };
    for (const auto& [what, file] : cases)
        EXPECT_THROW(file.serialize(), PlatformError) << what;
}

} // namespace

// A frame's size is read from its PNG header before it is decoded, and the
// frames' total size is checked before any is: a small file cannot make the
// player allocate picture after picture.
TEST_F(AgentFileTest, OversizedFramesAreRefusedBeforeTheyAreDecoded) {
    // At four bytes a pixel, 4096 x 4096 decodes to 64 MiB, far above the 24 MiB rise the test
    // allows.
    QImage huge(4096, 4096, QImage::Format_Mono);
    huge.fill(0);
    QImage full(1024, 1024, QImage::Format_Mono);
    full.fill(1);
    const QByteArray small = pngOf(QImage(8, 6, QImage::Format_ARGB32_Premultiplied));
    const std::pair<const char*, QByteArray> cases[] = {
        {"a 4096 x 4096 frame in an 8 x 6 character",
         characterBytes(QSize(8, 6), {small, pngOf(huge)})},
        {"65 frames of 1024 x 1024",
         characterBytes(QSize(1024, 1024), QList<QByteArray>(65, pngOf(full)))},
    };
    for (const auto& [what, bytes] : cases) {
        // The PNGs compress to almost nothing, so the threat is a small file.
        ASSERT_LT(bytes.size(), 1024 * 1024) << what;
        // Memory is measured from here, so only the parse below counts.
        const PeakMemory peak;
        EXPECT_THROW(AgentFile::parse(bytes), PlatformError) << what;
        EXPECT_LT(peak.risenMiB(), 24) << what;
    }
    // The same builder with a frame of the right size parses, so the refusals above come from the
    // sizes alone.
    EXPECT_NO_THROW(AgentFile::parse(characterBytes(QSize(8, 6), {small})));
}

// A name's length is stored in 16 bits: a longer one is refused, never cut.
TEST_F(AgentFileTest, NamesLongerThanTheirLengthFieldAreNotWritten) {
    // 65,536 characters is one more than a 16-bit length can hold.
    const QString tooLong(0x10000, QChar('x'));
    // 21,845 characters at three bytes each is exactly 65,535 bytes, the longest name that fits.
    const QString longestChinese(0xFFFF / 3, QChar(0x4F60)); // three bytes each in UTF-8
    AgentFile named = smallCharacter();
    named.name = tooLong;
    AgentFile animated = smallCharacter();
    // 21,846 characters at three bytes each is 65,538 bytes, too long for the length field.
    animated.animations[1].name = QString(0x5556, QChar(0x4F60)); // 65,538 bytes
    EXPECT_THROW(named.serialize(), PlatformError);
    EXPECT_THROW(animated.serialize(), PlatformError);

    AgentFile longest = smallCharacter();
    longest.name = longestChinese;
    // 65,535 one-byte characters also just fit, and must read back whole.
    longest.animations[1].name = QString(0xFFFF, QChar('w'));
    const AgentFile copy = AgentFile::parse(longest.serialize());
    EXPECT_EQ(copy.name, longestChinese);
    EXPECT_EQ(copy.animations[1].name.size(), 0xFFFF);
}

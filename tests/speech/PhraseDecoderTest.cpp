#include "speech/PhraseDecoder.h"
#include "SpeechTestSupport.h"
#include "speech/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using platform::PhraseDecoder;
using platform::Utterance;

namespace {

// Sounds of a room and of a learner about to speak, made the same every run.
class RoomSounds {
public:
    // A fan's or a street's low rumble with a little hiss, about `rms` loud.
    std::vector<std::int16_t> noise(double seconds, double rms = 60) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * 16000));
        for (auto& sample : out)
            sample = clip((lowPassed() * 7.0 + 0.3 * white()) * rms);
        return out;
    }
    // A breath: 0.4 s of hiss, swelling and fading, over the room.
    std::vector<std::int16_t> breath() {
        auto out = noise(0.4);
        double high = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double envelope = std::sin(M_PI * static_cast<double>(i) / out.size());
            const double w = white();
            high = w - 0.6 * high; // a breath is hiss, not rumble
            out[i] = clip(out[i] + envelope * 2500 * high);
        }
        return out;
    }
    // A click (a tongue, a mouse button near the microphone): 8 ms, sharp.
    std::vector<std::int16_t> click() {
        auto out = noise(0.1);
        for (std::size_t i = 0; i < 128; ++i)
            out[i] = clip(out[i] + 20000 * std::exp(-static_cast<double>(i) / 20) * white());
        return out;
    }

private:
    static std::int16_t clip(double v) {
        return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
    double white() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }
    double lowPassed() {
        m_low = 0.97 * m_low + 0.03 * white();
        return m_low;
    }
    std::uint32_t m_state = 2024;
    double m_low = 0;
};

const QStringList kLesson{"How are you", "How old are you", "I like tea",
                          "Where is the bus station", "Nice to meet you too"};

class PhraseDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (speechtest::speak("hello").isEmpty())
            return;
        s_decoder = std::make_unique<PhraseDecoder>();
        s_decoder->setPhrases(kLesson);
    }
    static void TearDownTestSuite() { s_decoder.reset(); }

    void SetUp() override {
        if (!s_decoder) {
            if (speechtest::servicesRequired())
                FAIL() << "espeak-ng is required";
            GTEST_SKIP() << "espeak-ng is missing";
        }
    }

    // The first utterance the decoder makes of `text` said by espeak-ng.
    static std::optional<Utterance> hear(const QString& text, const QString& voice, int speed) {
        return hearWith(*s_decoder, text, voice, speed);
    }

    static std::optional<Utterance> hearWith(PhraseDecoder& decoder, const QString& text,
                                             const QString& voice, int speed) {
        const QString wave = speechtest::speak(text, voice, speed);
        if (wave.isEmpty())
            return std::nullopt;
        std::vector<std::int16_t> audio(8000, 0);
        const auto speech = platform::WaveFile::read(wave).toMono16k();
        audio.insert(audio.end(), speech.begin(), speech.end());
        audio.resize(audio.size() + 16000, 0);
        for (std::size_t at = 0; at < audio.size(); at += 480) {
            const auto step =
                decoder.process(audio.data() + at, std::min<std::size_t>(480, audio.size() - at));
            if (step.ended)
                return step.ended;
        }
        return std::nullopt;
    }

    // Every utterance a decoder reports for the pieces of audio in turn.
    static std::vector<Utterance> judgements(PhraseDecoder& decoder,
                                             const std::vector<std::vector<std::int16_t>>& parts) {
        std::vector<std::int16_t> audio;
        for (const auto& part : parts)
            audio.insert(audio.end(), part.begin(), part.end());
        std::vector<Utterance> heard;
        for (std::size_t at = 0; at < audio.size(); at += 480) {
            const auto step =
                decoder.process(audio.data() + at, std::min<std::size_t>(480, audio.size() - at));
            if (step.ended)
                heard.push_back(*step.ended);
        }
        return heard;
    }

    static inline std::unique_ptr<PhraseDecoder> s_decoder;
};

TEST_F(PhraseDecoderTest, ABreathOrClickBeforeTheReadingIsNoAttemptOfItsOwn) {
    const QString wave = speechtest::speak(kLesson[3], "en-us", 150);
    ASSERT_FALSE(wave.isEmpty());
    auto speech = platform::WaveFile::read(wave).toMono16k();
    RoomSounds room;
    // The room is heard under the speech too.
    const auto under = room.noise(static_cast<double>(speech.size()) / 16000);
    for (std::size_t i = 0; i < speech.size(); ++i)
        speech[i] = static_cast<std::int16_t>(std::clamp(speech[i] + under[i], -32768, 32767));
    struct Case {
        const char* what;
        std::vector<std::vector<std::int16_t>> parts;
    };
    const Case cases[] = {
        {"click, a second, speech", {room.noise(1), room.click(), room.noise(1), speech}},
        {"breath, a second, speech", {room.noise(1), room.breath(), room.noise(1), speech}},
        {"breath, then speech at once", {room.noise(1), room.breath(), room.noise(0.2), speech}},
        {"click, breath, speech",
         {room.noise(1), room.click(), room.noise(0.7), room.breath(), room.noise(0.5), speech}},
        {"speech, then a click", {room.noise(1), speech, room.noise(0.8), room.click()}},
    };
    PhraseDecoder decoder;
    decoder.setPhrases(kLesson);
    for (const Case& c : cases) {
        auto parts = c.parts;
        parts.push_back(room.noise(2));
        const auto heard = judgements(decoder, parts);
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].phrase, 3) << c.what;
        EXPECT_GE(heard[0].confidence, 10) << c.what;
    }
}

TEST_F(PhraseDecoderTest, ASentenceWithANameOutsideTheDictionaryIsJudgedLikeAnyOther) {
    // Names a learner meets in lessons; the dictionary lacks some of them.
    const QStringList lesson{"Hello I'm Li Ming", "This is Wang Fang", "Li Ming is my friend",
                             "Zhang Wei lives in Beijing", "Nice to meet you"};
    PhraseDecoder decoder;
    decoder.setPhrases(lesson);
    for (const char* voice : {"en-us", "en-us+m3"})
        for (int i = 0; i < lesson.size(); ++i) {
            const auto heard = hearWith(decoder, lesson[i], voice, 140);
            ASSERT_TRUE(heard) << qPrintable(lesson[i]) << " " << voice;
            EXPECT_EQ(heard->phrase, i) << qPrintable(lesson[i]) << " " << voice;
            EXPECT_GE(heard->confidence, 10) << qPrintable(lesson[i]) << " " << voice;
        }
}

TEST_F(PhraseDecoderTest, QuickSpeechTooFastForTheModelIsHeardSlowedDown) {
    // Quicker than the model's shortest phones allow: only the slowed-down
    // second pass finds the sentence.
    const auto heard = hear("Nice to meet you too", "en-us+Andy", 260);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->phrase, 4);
    EXPECT_TRUE(heard->slowed);
    EXPECT_GE(heard->confidence, 10);
}

TEST_F(PhraseDecoderTest, TheFirstSentenceANewDecoderHearsIsJudgedLikeTheNext) {
    // A lesson's first sentence said right after the lesson opened once came
    // back as nothing: the feature normalisation had not yet met any speech.
    const QStringList lesson{"Hello I'm Li Ming I'm the new designer", "Nice to meet you",
                             "I'm Anna from the sales department"};
    for (const char* voice : {"en-us", "en-us+m3", "en-gb+m4"}) {
        PhraseDecoder fresh;
        fresh.setPhrases(lesson);
        const auto first = hearWith(fresh, lesson[0], voice, 160);
        ASSERT_TRUE(first) << voice;
        EXPECT_EQ(first->phrase, 0) << voice;
        EXPECT_GE(first->confidence, 10) << voice;
    }
}

struct NearMiss {
    const char* said;
    int madeFrom;
    int difficulty; // the lowest at which it must already be turned down
};

TEST_F(PhraseDecoderTest, NearMissesAreNotAcceptedAsTheirSentence) {
    const NearMiss cases[] = {
        // A word added at the end, said without a pause: since a reading ends
        // 0.2 s after a whole phrase (was 0.5 s), the extra word is no longer
        // always left to the garbage loop.
        {"How are you doing", 0, 4},
        {"Nice to meet you", 4, 1},     // the last word dropped
        {"Where is bus station", 3, 5}, // a word dropped in the middle
        // A word changed: each fits its phrase well but for that word.
        {"How tall are you", 1, 6},
        {"We like tea", 2, 3},
    };
    for (const NearMiss& c : cases) {
        const auto heard = hear(c.said, "en-us+m3", 160);
        ASSERT_TRUE(heard) << c.said;
        EXPECT_FALSE(heard->phrase == c.madeFrom && heard->confidence >= c.difficulty * 10)
            << c.said << " accepted with confidence " << heard->confidence;
    }
}

} // namespace

/*
 * Chooses and plays the feedback for a judged attempt. Show4DaFen starts a new generation, stores
 * what runs afterwards, draws intRan, shows the character when one is chosen, and hands off to a
 * per-character method or to ShowJustSound. Each of these plays an animation picked from a
 * weighted table and then a sound picked by SoundFor. When the sound ends, Finished is called with
 * the generation captured when it began, so a sound outliving Stop or a newer feedback runs
 * nothing. When no sound plays, Show4DaFen calls Finished itself.
 */
#include "exercise/ExerFeedback.h"

#include "PlatformError.h"
#include "agent/IAgentCharacter.h"
#include "core/Program.h"
#include "exercise/frmExer.h"
#include "paths/IPathLookup.h"
#include "sound/ISound.h"

#include <QRandomGenerator>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr int kAgents = 4;   // AgentChoice 1..4 are characters
constexpr int kNoAgent = 5;  // sound only
constexpr int kVoiceSet = 1; // ScoreSound
constexpr int kMusicSet = 2;
constexpr int kEffectsSet = 3;

// Draws up to and including `upTo` give `name`.
struct Pick {
    // An inclusive upper bound. Picks are in ascending order and each list ends at 100, so every
    // draw from 1 to 100 finds one.
    int upTo;
    const char* name;
};
using Picks = std::vector<Pick>;

struct CharacterAnimations {
    Picks correct;
    Picks wrong;
};

// Genie, Merlin, Peedy, Robby.
const std::array<CharacterAnimations, kAgents> kAnimations{{
    {{{35, "Congratulate"}, {70, "Congratulate_2"}, {100, "suggest"}},
     {{33, "uncertain"}, {80, "stoplistening"}, {100, "announce"}}},
    {{{35, "Congratulate"}, {70, "Congratulate_2"}, {100, "surprised"}},
     {{33, "confused"}, {70, "dontrecognize"}, {100, "stoplistening"}}},
    {{{20, "domagic1"},
      {40, "domagic2"},
      {60, "congratulate"},
      {80, "pleased"},
      {100, "surprised"}},
     {{40, "confused"}, {63, "stoplistening"}, {80, "decline"}, {100, "stoplistening"}}},
    {{{50, "congratulate"}, {100, "surprised"}}, {{50, "stoplistening"}, {100, "sad"}}},
}};

// The music and effects sets: three sounds each for success and failure.
const Picks kMusicWin{{33, "win001.wav"}, {70, "win002.wav"}, {100, "win003.wav"}};
const Picks kMusicLost{{33, "lost001.wav"}, {70, "lost002.wav"}, {100, "lost003.wav"}};
const Picks kEffectsWin{{33, "win201.wav"}, {70, "win202.wav"}, {100, "win203.wav"}};
const Picks kEffectsLost{{33, "lost201.wav"}, {70, "lost202.wav"}, {100, "lost203.wav"}};

// The voice set by grade (4 is never given and has no sound).
const std::array<const char*, 6> kVoiceByGrade{nullptr,         "good.wav", "ok.wav",
                                               "well done.wav", nullptr,    "perfect.wav"};

// Returns the first pick whose bound reaches the draw: in {33, 70, 100} a draw of 50 gives the
// second. A draw above 100 gives an empty name.
QString Choose(const Picks& picks, int draw) {
    for (const Pick& pick : picks)
        if (draw <= pick.upTo)
            return QString::fromLatin1(pick.name);
    return {};
}

} // namespace

ExerFeedback::ExerFeedback(frmExer& window, Program& program)
    : m_w(window), m_program(program),
      m_draw([] { return static_cast<int>(QRandomGenerator::global()->bounded(1, 101)); }) {}

void ExerFeedback::SetRandom(Draw draw) {
    m_draw = std::move(draw);
}

QString ExerFeedback::AnimationFor(int character, int Scores, int intRan) {
    if (character < 1 || character > kAgents)
        return {};
    // Characters 1 to 4 index the table from 0.
    const CharacterAnimations& table = kAnimations[static_cast<std::size_t>(character - 1)];
    // Any nonzero grade uses the success list.
    return Choose(Scores != 0 ? table.correct : table.wrong, intRan);
}

QString ExerFeedback::SoundFor(int scoreSound, int Scores, int r, int tryCount, int retries) {
    switch (scoreSound) {
    case kVoiceSet:
        // With retries 3, a tryCount of 2 gives "try again.wav" and a tryCount of 3 gives "try
        // another.wav".
        if (Scores == 0)
            return tryCount < retries ? QStringLiteral("try again.wav")
                                      : QStringLiteral("try another.wav");
        // The grade indexes the voice table directly. Grade 4, and grades outside 1 to 5, give an
        // empty name, so no sound plays.
        if (Scores > 0 && Scores < static_cast<int>(kVoiceByGrade.size()) &&
            kVoiceByGrade[static_cast<std::size_t>(Scores)])
            return QString::fromLatin1(kVoiceByGrade[static_cast<std::size_t>(Scores)]);
        return {};
    case kMusicSet:
        // The music and effects sets ignore the attempt counts.
        return Choose(Scores != 0 ? kMusicWin : kMusicLost, r);
    case kEffectsSet:
        return Choose(Scores != 0 ? kEffectsWin : kEffectsLost, r);
    default:
        // Set 4, meaning none, and any unknown set play nothing.
        return {};
    }
}

void ExerFeedback::Show4DaFen(std::int16_t Scores, std::function<void()> then) {
    // The new generation turns any sound callback still pending from an earlier feedback into a
    // no-op.
    ++m_generation;
    // An empty `then` becomes a no-op, so Running() reports true until Finished runs.
    m_then = then ? std::move(then) : [] {};
    // Cleared here; PlayWaveForShow sets it again only if it starts a sound.
    m_waitingForSound = false;
    const unsigned generation = m_generation;
    // Drawn even when no character is shown. PlayWaveForShow makes the second draw, so a SetRandom
    // source is read as intRan, then r.
    const auto intRan = static_cast<std::int16_t>(m_draw());
    const std::int16_t choice = m_program.vars.AgentChoice;
    if (choice >= 1 && choice <= kAgents) {
        // A chosen character needs a loaded AgentChar; without one this throws before anything
        // plays.
        if (!m_program.vars.AgentChar)
            throw platform::PlatformError("the agent character is not loaded");
        m_program.vars.AgentChar->Show();
    }
    switch (choice) {
    case 1:
        ShowGenie(Scores, intRan);
        break;
    case 2:
        ShowMerlin(Scores, intRan);
        break;
    case 3:
        ShowPeedy(Scores, intRan);
        break;
    case 4:
        ShowRobby(Scores, intRan);
        break;
    case kNoAgent:
        ShowJustSound(Scores, intRan);
        break;
    default:
        // Any other choice, such as 0, shows and plays nothing, so the feedback finishes at once.
        break;
    }
    // Feedback without a sound ends here.
    if (generation == m_generation && !m_waitingForSound)
        Finished(generation);
}

void ExerFeedback::Stop() {
    ++m_generation;
    // Clearing m_then makes Running() false, and any late Finished returns at its first check.
    m_then = nullptr;
    m_waitingForSound = false;
}

void ExerFeedback::Finished(unsigned generation) {
    // A callback from an older generation, or one arriving when nothing is waiting, is ignored.
    if (generation != m_generation || !m_then)
        return;
    m_waitingForSound = false;
    // The continuation is moved out and cleared before it is called, so if it starts another
    // feedback, that feedback's m_then is not overwritten afterwards.
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    then();
}

void ExerFeedback::ShowCharacter(int character, std::int16_t Scores, std::int16_t intRan) {
    platform::IAgentCharacter* agent = m_program.vars.AgentChar;
    if (!agent)
        throw platform::PlatformError("the agent character is not loaded");
    agent->Play(AnimationFor(character, Scores, intRan));
    PlayWaveForShow(Scores, intRan);
}

void ExerFeedback::ShowGenie(std::int16_t Scores, std::int16_t intRan) {
    ShowCharacter(1, Scores, intRan);
}

void ExerFeedback::ShowMerlin(std::int16_t Scores, std::int16_t intRan) {
    ShowCharacter(2, Scores, intRan);
}

void ExerFeedback::ShowPeedy(std::int16_t Scores, std::int16_t intRan) {
    ShowCharacter(3, Scores, intRan);
}

void ExerFeedback::ShowRobby(std::int16_t Scores, std::int16_t intRan) {
    ShowCharacter(4, Scores, intRan);
}

void ExerFeedback::ShowJustSound(std::int16_t Scores, std::int16_t intRan) {
    PlayWaveForShow(Scores, intRan);
}

// The sound plays to its end before the window goes on, without the window
// waiting for it: the feedback ends when the sound has.
void ExerFeedback::PlayWaveForShow(std::int16_t Scores, std::int16_t intRan) {
    Q_UNUSED(intRan); // the sound draws its own number
    const QString folder = m_program.vars.AppPath + QStringLiteral("wave/");
    // A second draw, independent of intRan.
    const int r = m_draw();
    const QString file =
        SoundFor(m_program.vars.ScoreSound, Scores, r, m_w.TryCount, m_w.RETRYNUMS);
    // With no file, m_waitingForSound stays false and Show4DaFen finishes the feedback itself.
    if (file.isEmpty())
        return;
    const unsigned generation = m_generation;
    m_waitingForSound = true;
    const platform::HandlerGuard& guard = m_w.guard();
    // The sound's completion runs Finished through the window's guard with the generation captured
    // above; the callback's bool is ignored.
    m_program.platform.sound->playWave(
        m_program.platform.paths->resolve(folder + file), &m_w,
        [this, generation, &guard](bool) { guard.run([&] { Finished(generation); }); });
}

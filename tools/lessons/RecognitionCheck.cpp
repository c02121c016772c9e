/*
 * Runs each lesson's recordings through a PhraseDecoder whose grammar is that lesson's sentences,
 * and turns the outcomes into warnings. run first decodes every recording with the full grammar to
 * learn what it is heard as and how confidently. With separation on, it decodes each recording
 * again with its own sentence removed, to find the nearest rival. diagnostics then reads those
 * Results for confusions, rivals that come too close, and recordings below the difficulty set for
 * teachers or voices. A Result keeps pointers into the Course, so the Course must outlive the
 * results.
 */
#include "RecognitionCheck.h"

#include "speech/PhraseDecoder.h"
#include "speech/WaveFile.h"

#include <QDir>
#include <algorithm>
#include <vector>

namespace course {

namespace {

struct Heard {
    int phrase = -1;
    int confidence = 0;
};

// The first utterance the decoder makes of the recording, with silence
// before and after as a microphone would give.
Heard decode(platform::PhraseDecoder& decoder, const std::vector<std::int16_t>& speech) {
    // The recording gets 6400 zero samples before it (0.4 s at 16 kHz) and 16000 after it (1 s).
    // This gives the decoder silence to start from and, above all, silence to end the utterance.
    std::vector<std::int16_t> audio(6400, 0);
    audio.insert(audio.end(), speech.begin(), speech.end());
    audio.insert(audio.end(), 16000, 0);
    // Audio is fed in chunks of 480 samples (30 ms at 16 kHz), the last chunk shorter. The first
    // ended utterance wins, and if none ends the result is phrase -1.
    for (std::size_t at = 0; at < audio.size(); at += 480) {
        const std::size_t n = std::min<std::size_t>(480, audio.size() - at);
        const auto step = decoder.process(audio.data() + at, n);
        if (step.ended)
            return {step.ended->phrase, step.ended->confidence};
    }
    return {};
}

QString shownPath(const QString& folder, const QString& file) {
    return folder.isEmpty() ? file : QDir(folder).relativeFilePath(file);
}

// What the recogniser made of a recording, for the teacher.
QString heardAs(const RecognitionCheck::Result& r) {
    if (r.heard < 0)
        return QStringLiteral("no sentence heard");
    // Phrases are indexed from 0 and sentence numbers start at 1, so sentence 4 is heard as itself
    // when heard is 3.
    if (r.heard == r.sentence->number - 1)
        return QStringLiteral("confidence %1").arg(r.confidence);
    return QStringLiteral("heard as line %1, confidence %2")
        .arg(r.lesson->sentences[r.heard].line)
        .arg(r.confidence);
}

} // namespace

bool RecognitionCheck::Result::passes(int difficulty) const {
    // A result passes when it is heard as its own phrase with a confidence of at least ten times
    // the difficulty: difficulty 5 needs 50 and difficulty 3 needs 30.
    return sentence && heard == sentence->number - 1 && confidence >= difficulty * 10;
}

QList<RecognitionCheck::Result> RecognitionCheck::run(const Progress& progress) const {
    platform::PhraseDecoder decoder;
    QList<Result> results;
    // All sentences are counted before decoding starts, giving the total for progress.
    int total = 0;
    for (const Lesson* lesson : m_course.lessons())
        total += static_cast<int>(lesson->sentences.size());
    for (const Lesson* lesson : m_course.lessons()) {
        QStringList phrases;
        for (const Sentence& s : lesson->sentences)
            phrases << Sentence::recogniserText(s.english);
        std::vector<std::vector<std::int16_t>> speech;
        for (const Sentence& s : lesson->sentences) {
            // The file read is <lstDir>/<unitId>/<first 11 characters of the dlgId><take>.wav, the
            // name RecordingBuilder gives its fast (1) and slow (2) readings.
            const QString file = QDir(m_lstDir).filePath(
                lesson->unitId + '/' + s.dlgId(lesson->unitId).left(11) + m_take + ".wav");
            speech.push_back(platform::WaveFile::read(file).toMono16k());
        }
        decoder.setPhrases(phrases);
        // first marks where this lesson's results begin, so the second pass finds sentence i at
        // first + i.
        const qsizetype first = results.size();
        for (int i = 0; i < lesson->sentences.size(); ++i) {
            const Heard h = decode(decoder, speech[static_cast<std::size_t>(i)]);
            results.append({lesson, &lesson->sentences[i], h.phrase, h.confidence, -1, 0});
            // Without separation, progress is reported after each decode. With it, progress waits
            // for the second pass, so done counts only fully judged sentences.
            if (progress && !m_separation)
                progress(static_cast<int>(results.size()), total);
        }
        if (!m_separation)
            continue;
        // Each recording again with its own sentence left out.
        for (int i = 0; i < lesson->sentences.size(); ++i) {
            QStringList others = phrases;
            others.removeAt(i);
            decoder.setPhrases(others);
            const Heard h = decode(decoder, speech[static_cast<std::size_t>(i)]);
            Result& r = results[first + i];
            // Removing phrase i moves the later phrases down by one, so an index at or above i is
            // raised back. With i = 1, phrase 2 of the shortened list is sentence index 3.
            r.nearest = h.phrase < 0 ? -1 : (h.phrase >= i ? h.phrase + 1 : h.phrase);
            r.nearestConfidence = h.confidence;
            // done is the earlier lessons' results plus this lesson's sentences up to i. With 4
            // sentences and i = 1, that is results.size() - 2.
            if (progress)
                progress(static_cast<int>(results.size() - (lesson->sentences.size() - i - 1)),
                         total);
        }
    }
    return results;
}

QList<Diagnostic> RecognitionCheck::diagnostics(const QList<Result>& results,
                                                const QString& shownFolder) const {
    QList<Diagnostic> found;
    for (const Result& r : results) {
        const QString file = shownPath(shownFolder, r.lesson->file);
        const Sentence& s = *r.sentence;
        // A sentence with its own recording counts as the teacher's; otherwise its recording came
        // from a voice.
        const bool teacher = !s.recording.isEmpty();
        const int own = s.number - 1;
        // Confusion is checked before nearness, so a recording already heard as another sentence
        // gets only that warning. The rival check needs nearest, which only the separation pass
        // sets.
        if (r.heard >= 0 && r.heard != own) {
            const Sentence& other = r.lesson->sentences[r.heard];
            found.append({Severity::Warning, file, s.line,
                          QStringLiteral("the recogniser confuses \"%1\" with line %2 \"%3\": its "
                                         "own recording was taken for that sentence")
                              .arg(s.english)
                              .arg(other.line)
                              .arg(other.english)});
        } else if (r.nearest >= 0 && r.nearestConfidence >= kSeparationDifficulty * 10) {
            const Sentence& other = r.lesson->sentences[r.nearest];
            found.append({Severity::Warning, file, s.line,
                          QStringLiteral("the recogniser hardly separates \"%1\" from line %2 "
                                         "\"%3\": without this sentence its recording passes as "
                                         "that one (confidence %4)")
                              .arg(s.english)
                              .arg(other.line)
                              .arg(other.english)
                              .arg(r.nearestConfidence)});
        }
        if (teacher && !r.passes(kTeacherDifficulty))
            found.append({Severity::Warning, shownPath(shownFolder, s.recording), 0,
                          QStringLiteral("the recogniser does not accept this recording as line "
                                         "%1 \"%2\" at difficulty %3 (%4): record it again, "
                                         "clearly and without noise")
                              .arg(s.line)
                              .arg(s.english)
                              .arg(kTeacherDifficulty)
                              .arg(heardAs(r))});
        else if (!teacher && !r.passes(kCourseDifficulty))
            found.append({Severity::Warning, file, s.line,
                          QStringLiteral("the voice's own recording of \"%1\" is not accepted at "
                                         "difficulty %2 (%3): try another voice or speed, or "
                                         "other words")
                              .arg(s.english)
                              .arg(kCourseDifficulty)
                              .arg(heardAs(r))});
    }
    return found;
}

} // namespace course

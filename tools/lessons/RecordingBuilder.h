#pragma once

#include "Course.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace course {

// Makes the three recordings the programs play for every sentence, named
// after its DlgID in lst/<lesson id>/: the first 11 characters then "2"
// (slow), "1" (fast) and "0" (scenario: the scene's background under the
// voice, the whole DlgID). Each is 16 kHz mono (the scenario IMA ADPCM), trimmed of silence and
// levelled. The speech comes from the teacher's recording when the course has
// one, else from the role's voice. Made recordings are kept in a cache folder
// by what they were made from, so an unchanged sentence is not spoken again.
class RecordingBuilder {
public:
    struct Options {
        QString cacheDir; // empty: no cache
        int jobs = 2;
    };
    // Told after every sentence: sentences done, in all, the file just made.
    using Progress = std::function<void(int done, int total, const QString& file)>;

    // Pace of the three recordings against the role's own.
    static constexpr double kSlow = 0.8;
    static constexpr double kFast = 1.1;
    // Longest pause left inside a sentence, seconds.
    static constexpr double kLongestPause = 0.2;

    RecordingBuilder(const Course& course, Options options)
        : m_course(course), m_options(std::move(options)) {}

    // Writes every lesson's recordings below `lstDir`; returns the errors
    // (empty when all were made).
    QStringList build(const QString& lstDir, const Progress& progress = {}) const;

    // The speech of one sentence, trimmed, levelled and at 16 kHz, at the
    // role's pace (the teacher's recording as it is), in `path`.
    // `spoken`: the voice's raw output when it was made already (festival
    // speaks many sentences in one run).
    static QString speak(const Lesson& lesson, const Sentence& sentence, const QString& path,
                         const QString& spoken = QString());
    // The three files of one sentence from its speech.
    static QString derive(const QString& speech, const QString& scene, const QString& base);

    // The names of a sentence's recordings in its lesson folder.
    static QStringList fileNames(const QString& dlgId);

private:
    struct Job {
        const Lesson* lesson;
        const Sentence* sentence;
        QString dir;
        QString spoken; // festival's output made ahead
    };
    QString makeSentence(const Job& job) const;
    bool cached(const Lesson& lesson, const Sentence& sentence) const;
    // Festival starts slowly: the sentences of each festival voice are spoken
    // by a few runs of it, into `workDir`.
    QStringList speakWithFestival(std::vector<Job>& jobs, const QString& workDir) const;
    QString cacheKey(const Lesson& lesson, const Sentence& sentence) const;

    const Course& m_course;
    Options m_options;
};

} // namespace course

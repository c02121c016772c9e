#pragma once

#include "Course.h"

#include <QList>
#include <QString>
#include <functional>

namespace course {

// Judges every sentence's own recording against its lesson's grammar, as the
// exercise window's recogniser would judge a learner saying it:
// - accepted as itself at difficulty 5 (the course's own voices must be);
// - a teacher's recording not accepted as itself at difficulty 3;
// - two sentences the recogniser confuses: the recording is taken for another
//   sentence, or, with its own sentence left out of the grammar, another is
//   accepted at difficulty 3 (nothing but that one sentence separates them).
class RecognitionCheck {
public:
    static constexpr int kCourseDifficulty = 5;
    static constexpr int kTeacherDifficulty = 3;
    static constexpr int kSeparationDifficulty = 3;

    struct Result {
        const Lesson* lesson = nullptr;
        const Sentence* sentence = nullptr;
        int heard = -1; // index of the sentence recognised, -1 for none
        int confidence = 0;
        int nearest = -1; // with its own sentence left out
        int nearestConfidence = 0;
        bool passes(int difficulty) const;
    };
    // Told after each sentence (done, in all).
    using Progress = std::function<void(int done, int total)>;

    // `lstDir` holds the recordings made by RecordingBuilder; `take` is the
    // recording judged ("2": the slow reading a learner hears first).
    RecognitionCheck(const Course& course, QString lstDir, QString take = QStringLiteral("2"),
                     bool separation = true)
        : m_course(course), m_lstDir(std::move(lstDir)), m_take(std::move(take)),
          m_separation(separation) {}

    // Raises PlatformError when the recogniser cannot be loaded.
    QList<Result> run(const Progress& progress = {}) const;
    QList<Diagnostic> diagnostics(const QList<Result>& results, const QString& shownFolder) const;

private:
    const Course& m_course;
    QString m_lstDir;
    QString m_take;
    bool m_separation;
};

} // namespace course

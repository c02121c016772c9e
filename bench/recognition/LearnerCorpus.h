#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Recorded English of Mandarin-speaking learners (a folder laid out like
// speechocean762: `text`, `utt2spk`, `spk2age`, `audio/<utterance>.flac`).
// Speakers are split into folds (sorted by age, dealt out in turn, so every
// fold has children, teenagers and adults); fold 0 is held out: nothing is
// fitted on it, every figure is reported on it. Lessons are groups of 11
// sentences of one fold, in the corpus's order (so mostly one speaker reading
// a lesson through), each reading judged against its lesson; its near miss is
// the lesson's copy of the spoken sentence with one word dropped, added or
// changed, the audio unchanged.
struct LearnerReading {
    QString utterance;
    QString speaker;
    int age = 0;
    int fold = 0;
    int lesson = -1;
    int sentence = -1; // index in the lesson
    QString nearMiss;  // the near miss of the sentence read
    QString flac;
};

struct LearnerLesson {
    QStringList phrases;
};

class LearnerCorpus {
public:
    static constexpr int kFolds = 5;
    static constexpr int kHeldOutFold = 0;
    static constexpr int kLessonSize = 11;

    // Reads the folder; empty (with `error` set) when it is missing or broken.
    static LearnerCorpus read(const QString& dir, QString* error);

    // The lessons and readings of the given folds.
    void select(const std::vector<int>& folds, int every);

    std::vector<LearnerLesson> lessons;
    std::vector<LearnerReading> readings;

    // 16 kHz mono samples of a reading (empty when unreadable).
    static std::vector<std::int16_t> audio(const LearnerReading& reading);

private:
    struct Entry {
        QString utterance, speaker, text;
        int age = 0;
        int fold = 0;
    };
    std::vector<Entry> m_entries;
    QString m_dir;
};

// Age groups the table reports.
int ageGroup(int age);
const char* ageGroupName(int group);

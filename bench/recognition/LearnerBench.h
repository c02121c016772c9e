#pragma once

#include "LearnerCorpus.h"
#include "speech/PhraseDecoder.h"

#include <QString>
#include <vector>

// The learner benchmark: recorded readings fed as one continuous microphone
// stream, room noise between them, a lesson at a time; every judgement the
// recogniser makes is counted for the reading it followed.
struct LearnerJudgement {
    int phrase = -1;
    int confidence = 0;
    platform::Utterance utterance; // the decoder's own figures (raw runs only)
    double latencyMs = 0;          // from the end of the speech (live runs only)
    double workMs = 0;             // CPU time of the step that ended it (raw runs only)
    double waitMs = 0;             // audio after the end of the speech before it (raw runs only)
};

struct LearnerOutcome {
    const LearnerReading* reading = nullptr;
    bool nearMiss = false; // judged against the lesson's near miss of it
    int target = -1;       // the phrase that reading would be accepted as
    std::vector<LearnerJudgement> judgements;
};

struct LearnerRun {
    std::vector<LearnerOutcome> outcomes;
    double audioSeconds = 0;
};

// As fast as the decoder goes (no event loop): right readings, and near
// misses when asked.
LearnerRun runLearnersRaw(const LearnerCorpus& corpus, bool nearMisses);
// Through the recognition context in real time, every `lessonEvery`-th lesson.
LearnerRun runLearnersLive(const LearnerCorpus& corpus, int lessonEvery, const QString& cache);

void printLearnerTable(const LearnerRun& run);
void dumpLearners(const QString& path, const LearnerRun& run);

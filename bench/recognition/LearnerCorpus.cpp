/*
 * Loads a learner corpus from three key-value tables and a folder of FLAC files, then shapes part
 * of it into lessons for the benchmark. read() joins the tables into entries sorted by utterance
 * id and deals speakers into folds by age. select() must follow: it fills lessons and readings
 * from the chosen folds, giving each reading its index in its lesson and a near-miss sentence.
 * audio() loads a reading's samples on demand with libsndfile.
 */
#include "LearnerCorpus.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <sndfile.h>

namespace {

// "key value..." lines (tab or space separated) of one of the corpus's files.
QHash<QString, QString> readTable(const QString& path, QStringList* order = nullptr) {
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // The key runs up to the first tab or space; lines without one are skipped.
        const qsizetype cut = line.indexOf(QRegularExpression(QStringLiteral("[\\t ]")));
        if (cut <= 0)
            continue;
        const QString key = line.left(cut);
        // A repeated key keeps its last value, though order lists it each time it appears.
        table.insert(key, line.mid(cut + 1).trimmed());
        if (order)
            *order << key;
    }
    return table;
}

// A deterministic choice from a few numbers (no global random state).
std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// The sentence with one word dropped, added or changed (taking turns by the
// reading's number); added and changed words come from the lesson's others.
QString nearMissOf(const QString& sentence, const QStringList& lessonWords, int number,
                   const QStringList& lesson) {
    // Up to eight tries, each with its own hash of the reading number and try, so the same corpus
    // always yields the same near misses. A one-word sentence gets a change instead of a drop, and
    // a change that picks the same word is retried. A result equal to the sentence or to another
    // lesson sentence is rejected; after eight failures the first lesson word is appended.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QStringList words = sentence.split(' ', Qt::SkipEmptyParts);
        const std::uint32_t h = mix(static_cast<std::uint32_t>(number), attempt);
        // Reading 4 starts with 4 % 3 = 1, an added word, then tries a change and then a drop.
        int kind = (number + attempt) % 3; // 0 drop, 1 add, 2 change
        if (kind == 0 && words.size() < 2)
            kind = 2;
        const int at = static_cast<int>(h % static_cast<std::uint32_t>(words.size()));
        QString other = lessonWords[static_cast<int>((h >> 8) % lessonWords.size())];
        if (kind == 0)
            words.removeAt(at);
        else if (kind == 1)
            words.insert(static_cast<int>((h >> 4) % (words.size() + 1)), other);
        else if (other != words[at])
            words[at] = other;
        else
            continue;
        const QString near = words.join(' ');
        if (near != sentence && !lesson.contains(near))
            return near;
    }
    return sentence + " " + lessonWords.front();
}

} // namespace

// Under 12 gives 0, 12 to 17 gives 1, 18 and over gives 2; ageGroupName accepts only these three.
int ageGroup(int age) {
    return age < 12 ? 0 : age < 18 ? 1 : 2;
}

const char* ageGroupName(int group) {
    static const char* names[] = {"under 12", "12 to 17", "adults"};
    return names[group];
}

// error is set only when one of the three tables is missing or empty. Otherwise it is left
// untouched, and runLearners tests it for emptiness.
LearnerCorpus LearnerCorpus::read(const QString& dir, QString* error) {
    LearnerCorpus corpus;
    corpus.m_dir = dir;
    QStringList order;
    const auto text = readTable(dir + "/text", &order);
    const auto speakerOf = readTable(dir + "/utt2spk");
    const auto ageOf = readTable(dir + "/spk2age");
    if (text.isEmpty() || speakerOf.isEmpty() || ageOf.isEmpty()) {
        *error = QStringLiteral("no learner corpus in %1 (text, utt2spk, spk2age)").arg(dir);
        return corpus;
    }
    // Folds: speakers by age, dealt out in turn.
    QStringList speakers = ageOf.keys();
    std::sort(speakers.begin(), speakers.end(), [&](const QString& a, const QString& b) {
        const int x = ageOf.value(a).toInt(), y = ageOf.value(b).toInt();
        return x != y ? x < y : a < b;
    });
    QHash<QString, int> foldOf;
    for (int i = 0; i < speakers.size(); ++i)
        foldOf.insert(speakers[i], i % kFolds);
    // Entries follow sorted utterance ids. Utterances whose speaker has no age are dropped.
    std::sort(order.begin(), order.end());
    for (const QString& utt : order) {
        const QString speaker = speakerOf.value(utt);
        if (!foldOf.contains(speaker))
            continue;
        corpus.m_entries.push_back(
            {utt, speaker, text.value(utt), ageOf.value(speaker).toInt(), foldOf.value(speaker)});
    }
    return corpus;
}

// Chosen entries keep the corpus order and are cut into lessons of 11. every keeps one reading in
// every: the counter runs across lessons, so with every = 3 readings 1, 4, 7 and so on are kept.
// The lessons' phrase lists still hold all their sentences.
void LearnerCorpus::select(const std::vector<int>& folds, int every) {
    lessons.clear();
    readings.clear();
    std::vector<const Entry*> chosen;
    for (const Entry& e : m_entries)
        if (std::find(folds.begin(), folds.end(), e.fold) != folds.end())
            chosen.push_back(&e);
    int number = 0;
    for (std::size_t first = 0; first < chosen.size(); first += kLessonSize) {
        LearnerLesson lesson;
        std::vector<const Entry*> members;
        for (std::size_t i = first; i < std::min(chosen.size(), first + kLessonSize); ++i)
            members.push_back(chosen[i]);
        // A short last lesson borrows sentences (not readings) from the one before.
        for (std::size_t back = first;
             lesson.phrases.size() + members.size() < kLessonSize && back-- > 0;)
            lesson.phrases << chosen[back]->text;
        for (const Entry* e : members)
            lesson.phrases << e->text;
        // The lesson's distinct words, in first-seen order, are the words a near miss adds or
        // swaps in.
        QStringList words;
        for (const QString& p : lesson.phrases)
            for (const QString& w : p.split(' ', Qt::SkipEmptyParts))
                if (!words.contains(w))
                    words << w;
        const int index = static_cast<int>(lessons.size());
        for (const Entry* e : members) {
            ++number;
            if ((number - 1) % every != 0)
                continue;
            LearnerReading r;
            r.utterance = e->utterance;
            r.speaker = e->speaker;
            r.age = e->age;
            r.fold = e->fold;
            r.lesson = index;
            // When the text repeats, lastIndexOf picks the reading's own copy, which comes after
            // any borrowed sentences.
            r.sentence = static_cast<int>(lesson.phrases.lastIndexOf(e->text));
            r.nearMiss = nearMissOf(e->text, words, number, lesson.phrases);
            r.flac = m_dir + "/audio/" + e->utterance + ".flac";
            readings.push_back(r);
        }
        lessons.push_back(lesson);
    }
}

// Reads every frame as 16-bit samples; with several channels only the first is kept, compacted in
// place. A file that fails to open, or has any rate other than 16 kHz, gives an empty vector. A
// stream then splices that in as a reading with no audio.
std::vector<std::int16_t> LearnerCorpus::audio(const LearnerReading& reading) {
    SF_INFO info{};
    const QByteArray name = QFile::encodeName(reading.flac);
    SNDFILE* file = sf_open(name.constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    if (info.channels > 1) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(info.frames); ++i)
            samples[i] = samples[i * static_cast<std::size_t>(info.channels)];
        samples.resize(static_cast<std::size_t>(info.frames));
    }
    if (info.samplerate != 16000)
        return {};
    return samples;
}

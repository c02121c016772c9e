#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Helpers both recognition benchmarks (synthetic voices, recorded learners) use.
namespace bench {

// A one-rule grammar file, as the exercise window writes one for a lesson.
QString writeGrammar(const QString& path, const QStringList& phrases);

// part / whole in percent; 0 for an empty whole.
double share(int part, int whole);

// Hits of a kind of reading among all readings of that kind.
struct Tally {
    int hits = 0;
    int count = 0;
    void add(bool hit) {
        hits += hit;
        ++count;
    }
    double percent() const { return share(hits, count); }
    QString text() const { return QString::asprintf("%.1f%%", percent()); }
};

// The value below which the share p (0..1) of the values lie; 0 when there are none.
double percentile(std::vector<double> values, double p);

} // namespace bench

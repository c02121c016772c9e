/*
 * Helpers shared by the recognition benchmarks: a one-rule grammar file written from a phrase
 * list, a percentage that gives 0 for a zero whole, and a percentile read from a sorted copy.
 */
#include "BenchFigures.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

namespace bench {

QString writeGrammar(const QString& path, const QStringList& phrases) {
    QStringList lines{"<GRAMMAR LANGID=\"409\">", "<RULE NAME=\"dialog\" TOPLEVEL=\"ACTIVE\">",
                      "<P>", "<L>"};
    for (const QString& p : phrases)
        lines << "<P>" + p.toHtmlEscaped() + "</P>";
    lines << "</L>"
          << "</P>"
          << "</RULE>"
          << "</GRAMMAR>";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write((lines.join("\r\n") + "\r\n").toLatin1()) < 0)
        std::fprintf(stderr, "cannot write the grammar %s\n", qPrintable(path));
    return path;
}

double share(int part, int whole) {
    return whole ? 100.0 * part / whole : 0.0;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Takes index floor(p × (n − 1)) with no interpolation: for 5 values and p = 0.95 that is
    // index 3, the second largest; p = 1 gives the largest.
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace bench

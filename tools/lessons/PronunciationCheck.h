#pragma once

#include "Course.h"

#include <QList>
#include <QSet>
#include <QString>

namespace course {

// Finds the words of a course that the recogniser's dictionary lacks: it
// hears them through a pronunciation guessed from their letters, which the
// teacher should confirm.
class PronunciationCheck {
public:
    // Reads the recogniser's dictionary; raises std::runtime_error when it
    // cannot be read.
    PronunciationCheck();
    explicit PronunciationCheck(QSet<QString> words) : m_words(std::move(words)) {}

    // One warning per word and lesson, at the first line that uses it.
    QList<Diagnostic> check(const Course& course, const QString& shownFolder) const;
    bool known(const QString& token) const { return m_words.contains(token); }

private:
    QSet<QString> m_words;
};

} // namespace course

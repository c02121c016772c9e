/*
 * Loads the word column of the recogniser's pronouncing dictionary into a set and reports each
 * course word the set lacks. check converts every sentence to the recogniser's text and splits it
 * into tokens with WordPronouncer. For each unknown token it adds a warning naming the phones
 * WordPronouncer guesses, once per word per lesson.
 */
#include "PronunciationCheck.h"

#include "speech/WordPronouncer.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace course {

PronunciationCheck::PronunciationCheck() {
    const QString path =
        QString::fromUtf8(POCKETSPHINX_MODEL_DIR) + QStringLiteral("/cmudict-en-us.dict");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("cannot read the recogniser's dictionary %1").arg(path).toStdString());
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // A dictionary line holds a word, a space and its phones, and only the word is kept. A
        // line with no space is trimmed whole, so its newline does not stay in the word.
        const qsizetype end = line.indexOf(' ');
        QByteArray word = end < 0 ? line.trimmed() : line.left(end);
        // Alternative pronunciations are listed as "word(2)".
        if (const qsizetype paren = word.indexOf('('); paren > 0)
            word.truncate(paren);
        // Blank lines yield an empty word and are skipped.
        if (!word.isEmpty())
            m_words.insert(QString::fromLatin1(word));
    }
}

QList<Diagnostic> PronunciationCheck::check(const Course& course,
                                            const QString& shownFolder) const {
    QList<Diagnostic> found;
    for (const Lesson* lesson : course.lessons()) {
        // reported is reset for each lesson, so an unknown word gets one warning in every lesson
        // that uses it, at its first line there.
        QSet<QString> reported;
        for (const Sentence& s : lesson->sentences) {
            for (const QString& token :
                 platform::WordPronouncer::tokens(Sentence::recogniserText(s.english))) {
                if (known(token) || reported.contains(token))
                    continue;
                reported.insert(token);
                // The path is shown relative to shownFolder when one is given, and in full
                // otherwise.
                const QString file = shownFolder.isEmpty()
                                         ? lesson->file
                                         : QDir(shownFolder).relativeFilePath(lesson->file);
                found.append({Severity::Warning, file, s.line,
                              QStringLiteral("\"%1\" is not in the recogniser's dictionary; it "
                                             "will listen for the guess /%2/")
                                  .arg(token, platform::WordPronouncer::phones(token))});
            }
        }
    }
    return found;
}

} // namespace course

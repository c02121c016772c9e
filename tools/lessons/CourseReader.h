#pragma once

#include "Course.h"

#include <QList>
#include <QString>
#include <utility>

namespace course {

// Reads a course folder:
//
//   <course>/NN-name/title.txt             a part and its title
//   <course>/NN-name/NN-name/title.txt     a unit of it and its title
//   <course>/NN-name/NN-name/NN-name.txt   a lesson of the unit
//   <course>/NN-name/NN-name/NN-name/S.wav the teacher's recording of sentence S
//
// Numbers run from 1 to 99 and make the ids; a lesson file holds
//
//   # a comment
//   title: 初次见面
//   scene: office
//   role: Li Ming | rms | 100
//   Li Ming: Hello, I'm Li Ming. | 你好，我是李明。
//
// Everything wrong is collected (file and line) rather than stopping at the
// first mistake; the course is only usable when no error was found.
class CourseReader {
public:
    // Limits of a sentence that still fits its grid row (characters).
    static constexpr int kMaxEnglish = 90;
    static constexpr int kMaxChinese = 40;
    static constexpr int kMaxRoles = 3;
    static constexpr int kMaxNumber = 99;

    explicit CourseReader(QString folder) : m_folder(std::move(folder)) {}

    Course read();
    // One lesson file's text (exposed for the tests of the format).
    Lesson readLesson(const QString& file, const QByteArray& bytes);

    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }
    bool hasErrors() const;

private:
    struct Numbered {
        int number;
        QString path;
    };
    QList<Numbered> numbered(const QString& folder, bool folders, const QString& what);
    QString readTitle(const QString& folder);
    void readUnit(Unit& unit, const QString& partId);
    void readRecordings(Lesson& lesson, const QString& lessonFile);
    void header(Lesson& lesson, const QString& file, int line, const QString& key,
                const QString& value);
    void role(Lesson& lesson, const QString& file, int line, const QString& value);
    void sentence(Lesson& lesson, const QString& file, int line, const QString& text);
    void checkLesson(const Lesson& lesson);
    void error(const QString& file, int line, const QString& message);
    void warning(const QString& file, int line, const QString& message);
    QString shown(const QString& path) const;

    QString m_folder;
    QList<Diagnostic> m_diagnostics;
};

} // namespace course

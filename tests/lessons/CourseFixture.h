#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A course folder in a temporary folder, written lesson by lesson.
class CourseFixture {
public:
    CourseFixture();

    QString root() const { return m_dir.path(); }
    QString course() const { return m_dir.path() + "/course"; }
    // Writes <course>/<part>/title.txt, <part>/<unit>/title.txt and the lesson.
    QString addLesson(const QString& part, const QString& unit, const QString& file,
                      const QString& text);
    void write(const QString& relative, const QByteArray& bytes);

    // Two short lessons of part 1, unit 1 with flite's quick voices.
    void twoLessons();
    static const char* const kFirstLesson;
    static const char* const kSecondLesson;

    // Runs verbaro-lessons; its exit code (-1 when it did not end normally).
    static int run(const QStringList& args, QString* output = nullptr);

private:
    QTemporaryDir m_dir;
};

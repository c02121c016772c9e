#pragma once

#include "Course.h"

#include <QString>
#include <functional>

namespace platform::db {
class Database;
}

namespace course {

// Writes a course into the program's encrypted lesson database.
class LessonDbWriter {
public:
    // Told after each lesson is written (lessons done, lessons in all).
    using Progress = std::function<void(int done, int total)>;

    struct Summary {
        int lessonsAdded = 0;
        int lessonsChanged = 0;
        int sentencesKept = 0;  // results carried over
        int sentencesReset = 0; // text changed: results start again
        int sentencesWritten = 0;
    };

    explicit LessonDbWriter(const Course& course) : m_course(course) {}

    // A new database holding the course, practice totals Null and no days.
    // Written under a temporary name and renamed into place when complete.
    Summary create(const QString& path, const Progress& progress = {}) const;

    // Adds the course's new and changed lessons to a learner's database in
    // one transaction: a killed run leaves the database as it was. Every
    // practice total is kept: part, unit and lesson rows keep theirs, and a
    // sentence keeps its own when the lesson still has a sentence with the
    // same English text. Lessons not in the course are left alone.
    Summary add(const QString& path, const Progress& progress = {}) const;

private:
    void writeHeadings(platform::db::Database& db, bool existing) const;
    void writeLesson(platform::db::Database& db, const Lesson& lesson, bool existing,
                     Summary& summary) const;

    const Course& m_course;
};

} // namespace course

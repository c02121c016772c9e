#pragma once

#include "Course.h"

#include <QByteArray>
#include <QString>

namespace course {

// The CD start program's lesson lists and texts for a course, in code page
// 936: "2003.ini" (captions [cunit] and recording folders [dir] of lessons 1
// to 90, numbered in course order), "e.ini"/"c.ini" (English [ed] and
// Chinese [cd] texts of lessons 1 to 72) and "e1.ini"/"c1.ini" (73 to 90),
// keyed by the first 12 characters of each sentence's scenario recording.
class CdIniWriter {
public:
    static constexpr int kLessons = 90;
    static constexpr int kLastOfFirstFiles = 72;

    explicit CdIniWriter(const Course& course) : m_course(course) {}

    // Returns the errors (empty when every file was written).
    QString write(const QString& cdDir) const;

    static QByteArray toGbk(const QString& text);
    // The folder below "lst\" named for a lesson number the course does not fill.
    static QString emptyFolder(int number);

private:
    const Course& m_course;
};

} // namespace course

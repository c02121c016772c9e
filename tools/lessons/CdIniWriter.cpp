/*
 * Fills all kLessons numbers by position in the course: a course's lessons take numbers 1 to n,
 * and every later number gets a placeholder caption and folder. Each file goes through QSaveFile,
 * so one that fails is not left half written.
 */
#include "CdIniWriter.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

namespace course {

QByteArray CdIniWriter::toGbk(const QString& text) {
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}

QString CdIniWriter::emptyFolder(int number) {
    // For example, 7 gives "lesson07".
    return QStringLiteral("lesson%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString CdIniWriter::write(const QString& cdDir) const {
    const auto lessons = m_course.lessons();
    QByteArray cunit = "[cunit]\r\n";
    QByteArray dir = "[dir]\r\n";
    QByteArray e[2] = {"[ed]\r\n", "[ed]\r\n"};
    QByteArray c[2] = {"[cd]\r\n", "[cd]\r\n"};
    for (int n = 1; n <= kLessons; ++n) {
        // With 30 lessons in the course, numbers 31 to 90 are placeholders.
        const bool filled = n <= lessons.size();
        const QString folder = filled ? lessons[n - 1]->unitId : emptyFolder(n);
        const QString caption = filled
                                    ? QStringLiteral("第%1课  %2").arg(n).arg(lessons[n - 1]->title)
                                    : QStringLiteral("第%1课（本光盘未收录）").arg(n);
        cunit += QByteArray::number(n) + "=" + toGbk(caption) + "\r\n";
        dir += QByteArray::number(n) + "=" + folder.toLatin1() + "\r\n";
        // The player points at the folder whether or not it has recordings.
        QDir(cdDir).mkpath(QStringLiteral("lst/") + folder);
        if (!filled)
            continue;
        // Lesson 72 goes into e.ini/c.ini (index 0) and lesson 73 into e1.ini/c1.ini (index 1).
        const int file = n > kLastOfFirstFiles ? 1 : 0;
        for (const Sentence& s : lessons[n - 1]->sentences) {
            const QByteArray key = s.dlgId(lessons[n - 1]->unitId).toLatin1();
            e[file] += key + "=" + toGbk(s.english) + "\r\n";
            c[file] += key + "=" + toGbk(s.chinese) + "\r\n";
        }
    }
    const struct {
        const char* name;
        QByteArray text;
    } files[] = {{"2003.ini", cunit + "\r\n" + dir},
                 {"e.ini", e[0]},
                 {"c.ini", c[0]},
                 {"e1.ini", e[1]},
                 {"c1.ini", c[1]}};
    for (const auto& f : files) {
        QSaveFile out(QDir(cdDir).filePath(QLatin1String(f.name)));
        // commit() replaces the target only when everything was written. The loop stops at the
        // first file that fails, and files written before it remain.
        if (!out.open(QIODevice::WriteOnly) || out.write(f.text) != f.text.size() || !out.commit())
            return QStringLiteral("%1: cannot write %2").arg(cdDir, QLatin1String(f.name));
    }
    return {};
}

} // namespace course

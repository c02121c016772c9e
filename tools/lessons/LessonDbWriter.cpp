/*
 * Turns a read course into rows of the lesson database. Headings for parts and units go to
 * TAB_Unit first; then each lesson gets its TAB_Unit row and its sentences in TAB_Dlg. create
 * builds a fresh database under a ".part" name inside one transaction and renames it over the
 * target only after the commit. add opens an existing learner database and runs the same writes in
 * one transaction, rolling back on any exception. Both walk m_course.lessons() in order, report
 * progress after each lesson, and fill one Summary that writeLesson adds to on every call.
 */
#include "LessonDbWriter.h"

#include "PlatformError.h"
#include "core/LessonDatabase.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

using platform::db::Database;

namespace course {

namespace {

// Writes a part, unit or lesson row, keeping the practice totals of a row
// that is already there.
bool upsertUnitRow(Database& db, const QString& id, const QString& name, const QVariant& dlgObj,
                   const QVariant& dlgObjE, const QVariant& objNums) {
    // The UPDATE comes first, and its changed-row count says whether the id already exists. The
    // practice-total columns are not in its SET list, so they keep their values. A new row is
    // inserted only when nothing matched, and true then means "added".
    const int changed =
        db.exec(QStringLiteral(
                    "UPDATE TAB_Unit SET CName=?, DlgObj=?, DlgObjE=?, ObjNums=? WHERE UnitID=?"),
                {name, dlgObj, dlgObjE, objNums, id});
    if (changed > 0)
        return false;
    db.exec(QStringLiteral("INSERT INTO TAB_Unit (UnitID, CName, DlgObj, DlgObjE, ObjNums) "
                           "VALUES (?,?,?,?,?)"),
            {id, name, dlgObj, dlgObjE, objNums});
    return true;
}

} // namespace

// Parts and units get a row each with only their title. The dialogue columns are passed as empty
// QVariants, so a heading row carries no roles or role count.
void LessonDbWriter::writeHeadings(Database& db, bool) const {
    for (const Part& part : m_course.parts) {
        upsertUnitRow(db, part.unitId, part.title, {}, {}, {});
        for (const Unit& unit : part.units)
            upsertUnitRow(db, unit.unitId, unit.title, {}, {}, {});
    }
}

void LessonDbWriter::writeLesson(Database& db, const Lesson& lesson, bool existing,
                                 Summary& summary) const {
    // The lesson row carries the role strings from dlgObj() and dlgObjE(), and the number of roles
    // as ObjNums, for example 2 for a two-person dialogue.
    const bool added = upsertUnitRow(db, lesson.unitId, lesson.title, lesson.dlgObj(),
                                     lesson.dlgObjE(), static_cast<int>(lesson.roles.size()));
    // The sentences there now, with their totals, matched to the new ones by text.
    struct Old {
        QString english;
        QVariant cishu, chengji;
        bool used = false;
    };
    QList<Old> old;
    // Old rows are read only when the database may already hold the lesson and the update found
    // its row; a freshly inserted lesson has no sentences to match. All old rows are then deleted,
    // so renumbered or removed sentences leave nothing behind.
    if (existing && !added) {
        const auto rows =
            db.query(QStringLiteral(
                         "SELECT EDlg, cishu, chengji FROM TAB_Dlg WHERE UnitID=? ORDER BY DlgNum"),
                     {lesson.unitId});
        for (const auto& r : rows.rows)
            old.append({r[0].toString(), r[1], r[2]});
        db.exec(QStringLiteral("DELETE FROM TAB_Dlg WHERE UnitID=?"), {lesson.unitId});
    }
    (added ? summary.lessonsAdded : summary.lessonsChanged)++;
    for (const Sentence& s : lesson.sentences) {
        QVariant cishu, chengji;
        // The search is linear and takes the first unused old sentence with exactly the same
        // English text. Without a match, cishu and chengji stay empty QVariants and are inserted
        // that way.
        for (Old& o : old) {
            if (!o.used && o.english == s.english) {
                o.used = true;
                cishu = o.cishu;
                chengji = o.chengji;
                // A match counts as kept only when the old row had a total to carry over; matching
                // two nulls changes nothing for the learner.
                if (!cishu.isNull() || !chengji.isNull())
                    summary.sentencesKept++;
                break;
            }
        }
        // EDlgSB holds the recogniser's form of the English text, the same
        // Sentence::recogniserText conversion the recognition and pronunciation checks use.
        db.exec(QStringLiteral("INSERT INTO TAB_Dlg (DlgID, UnitID, DlgObj, DlgNum, EDlg, CDlg, "
                               "cishu, chengji, EDlgSB) VALUES (?,?,?,?,?,?,?,?,?)"),
                {s.dlgId(lesson.unitId), lesson.unitId, s.role, s.number, s.english, s.chinese,
                 cishu, chengji, Sentence::recogniserText(s.english)});
        summary.sentencesWritten++;
    }
    // Old sentences that found no match and had practice totals are the ones whose results are
    // lost, and they are counted as reset.
    for (const Old& o : old)
        if (!o.used && (!o.cishu.isNull() || !o.chengji.isNull()))
            summary.sentencesReset++;
}

LessonDbWriter::Summary LessonDbWriter::create(const QString& path,
                                               const Progress& progress) const {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw std::runtime_error(
            QStringLiteral("%1: cannot create its folder").arg(path).toStdString());
    // Building under path + ".part" keeps a half-written database from ever sitting at the target.
    // Leftover temporary files and their -wal and -shm companions from an earlier run are removed
    // first, so CreateNew starts from nothing.
    const QString temp = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    Summary summary;
    try {
        auto db = Database::open(temp, QString::fromLatin1(LessonDatabase::Key),
                                 Database::OpenMode::CreateNew);
        db->execScript(QString::fromLatin1(LessonDatabase::Schema));
        // One transaction covers the whole course; the commit comes only after every lesson is
        // written.
        db->begin();
        writeHeadings(*db, false);
        const auto lessons = m_course.lessons();
        for (int i = 0; i < lessons.size(); ++i) {
            writeLesson(*db, *lessons[i], false, summary);
            if (progress)
                progress(i + 1, static_cast<int>(lessons.size()));
        }
        db->commit();
        // Closing the last connection folds the write-ahead log into the file.
    } catch (...) {
        // db was declared inside the try block, so it is already destroyed when this runs. The
        // partial file is removed and the exception propagates.
        QFile::remove(temp);
        throw;
    }
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    // When the rename fails, the new file is removed and an error is raised, and the target keeps
    // whatever it held.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        throw std::runtime_error(
            QStringLiteral("%1: cannot move the new database into place").arg(path).toStdString());
    }
    return summary;
}

LessonDbWriter::Summary LessonDbWriter::add(const QString& path, const Progress& progress) const {
    auto db = Database::open(path, QString::fromLatin1(LessonDatabase::Key),
                             Database::OpenMode::ExistingOnly);
    // A database opened read-only is refused before any transaction starts.
    if (db->readOnly())
        throw std::runtime_error(
            QStringLiteral("%1: the database cannot be written").arg(path).toStdString());
    Summary summary;
    db->begin();
    try {
        writeHeadings(*db, true);
        const auto lessons = m_course.lessons();
        for (int i = 0; i < lessons.size(); ++i) {
            writeLesson(*db, *lessons[i], true, summary);
            if (progress)
                progress(i + 1, static_cast<int>(lessons.size()));
        }
        db->commit();
    } catch (...) {
        // Rollback is attempted only while a transaction is still open; in either case the
        // original exception is rethrown.
        if (db->inTransaction())
            db->rollback();
        throw;
    }
    return summary;
}

} // namespace course

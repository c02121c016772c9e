/*
 * Reads a course folder tree into a Course and collects diagnostics rather than stopping at the
 * first problem. read walks the numbered part folders and then each part's numbered unit folders.
 * readUnit reads every numbered lesson .txt through readLesson, which sends header lines to
 * header/role and other lines to sentence, then runs checkLesson on the whole lesson.
 * readRecordings then attaches the files in a folder named like the lesson file. Ids come from the
 * folder and file numbers, each finding is appended to m_diagnostics with a course-relative path,
 * and hasErrors tells whether any of them is an error.
 */
#include "CourseReader.h"

#include "Voices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <algorithm>

namespace course {

namespace {

// Suffixes are compared in lower case, so ".WAV" also counts.
const QStringList kRecordingTypes = {QStringLiteral("wav"),  QStringLiteral("flac"),
                                     QStringLiteral("ogg"),  QStringLiteral("mp3"),
                                     QStringLiteral("aiff"), QStringLiteral("au")};

// The number a file or folder name begins with ("03-at-the-bank" is 3);
// -1 when it begins with none.
int leadingNumber(const QString& name) {
    // "03-at-the-bank" gives 3 and "bank" gives -1. A digit run too long for an int makes toInt
    // return 0, which the range check in numbered then rejects.
    static const QRegularExpression digits(QStringLiteral("^([0-9]+)(?![0-9])"));
    const auto match = digits.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString twoDigits(int n) {
    // For example, 3 gives "03".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool encodableInGbk(const QString& text) {
    QStringEncoder gbk("GB18030");
    // GBK is the two-byte part of GB 18030: four-byte sequences have no place
    // in code page 936.
    const QByteArray bytes = gbk.encode(text);
    // ASCII bytes advance one position. Any byte of 0x80 or above starts a multi-byte sequence,
    // and its follower is checked.
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // A lead byte at the very end is an incomplete sequence.
        if (i + 1 >= bytes.size())
            return false;
        const auto b2 = static_cast<unsigned char>(bytes[i + 1]);
        // In GB 18030 only four-byte sequences have a digit (0x30–0x39) as their second byte, so
        // such a byte marks a character outside the two-byte set.
        if (b2 >= 0x30 && b2 <= 0x39)
            return false;
        i += 2;
    }
    // Characters the encoder could not convert at all show up in the encoder's error state.
    return !gbk.hasError();
}

} // namespace

bool CourseReader::hasErrors() const {
    // Warnings alone do not count.
    return std::any_of(m_diagnostics.begin(), m_diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

void CourseReader::error(const QString& file, int line, const QString& message) {
    m_diagnostics.append({Severity::Error, shown(file), line, message});
}

void CourseReader::warning(const QString& file, int line, const QString& message) {
    m_diagnostics.append({Severity::Warning, shown(file), line, message});
}

// Paths are shown relative to the course folder, as the teacher knows them.
QString CourseReader::shown(const QString& path) const {
    // Without a course folder, paths are shown as they were given.
    if (m_folder.isEmpty())
        return path;
    const QString relative = QDir(m_folder).relativeFilePath(path);
    // A path outside the course folder would begin with "..", so it is shown in full.
    return relative.startsWith(QLatin1String("..")) ? path : relative;
}

// Lists entries that carry a leading number between 1 and kMaxNumber with no number repeated, and
// reports every entry it rejects. The result is sorted by number.
QList<CourseReader::Numbered> CourseReader::numbered(const QString& folder, bool folders,
                                                     const QString& what) {
    QList<Numbered> found;
    const QDir dir(folder);
    const auto filters = folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
    const QStringList nameFilter = folders ? QStringList{} : QStringList{QStringLiteral("*.txt")};
    for (const QString& name : dir.entryList(nameFilter, filters, QDir::Name)) {
        // title.txt holds the folder's title, not a lesson.
        if (!folders && name.compare(QLatin1String("title.txt"), Qt::CaseInsensitive) == 0)
            continue;
        const QString path = dir.filePath(name);
        const int n = leadingNumber(name);
        if (n < 0) {
            // A lesson's own recordings sit in a folder named like its file.
            if (folders || !name.startsWith(QLatin1Char('.')))
                error(path, 0,
                      QStringLiteral("the name of a %1 must begin with its number (01 to 99)")
                          .arg(what));
            continue;
        }
        // A name such as "00-intro" reaches this check with 0.
        if (n < 1 || n > kMaxNumber) {
            error(path, 0,
                  QStringLiteral("%1 number %2 is out of range: numbers run from 1 to 99")
                      .arg(what)
                      .arg(n));
            continue;
        }
        // Entries come in name order, so with "03-b.txt" and "3-a.txt" the first one is kept and
        // "3-a.txt" is reported as a second 3.
        const auto same = std::find_if(found.begin(), found.end(),
                                       [n](const Numbered& f) { return f.number == n; });
        if (same != found.end()) {
            error(path, 0,
                  QStringLiteral("%1 number %2 is used twice (also by %3)")
                      .arg(what)
                      .arg(n)
                      .arg(shown(same->path)));
            continue;
        }
        found.append({n, path});
    }
    if (found.size() > kMaxNumber)
        error(folder, 0, QStringLiteral("more than 99 %1s").arg(what));
    // The numeric sort puts "9-y" before "10-x", although name order lists "10-x" first.
    std::sort(found.begin(), found.end(),
              [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    return found;
}

QString CourseReader::readTitle(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("title.txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error(path, 0,
              QStringLiteral("missing: every part and unit folder needs a title.txt "
                             "with its Chinese title"));
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    // The first line that is neither blank nor a "#" comment is the title, and later lines are
    // ignored. trimmed() also removes the "\r" of CRLF files.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#'))) {
            // The title is still returned when it fails the check; the error alone marks the
            // problem.
            if (!encodableInGbk(t))
                error(path, 0, QStringLiteral("the title has characters outside code page 936"));
            return t;
        }
    }
    error(path, 0, QStringLiteral("the title is empty"));
    return {};
}

Course CourseReader::read() {
    Course course;
    course.folder = m_folder;
    // The course comes back empty, with only its folder set.
    if (!QFileInfo(m_folder).isDir()) {
        error(m_folder, 0, QStringLiteral("no such course folder"));
        return course;
    }
    for (const Numbered& p : numbered(m_folder, true, QStringLiteral("part"))) {
        // Part 2 gets the id "020000".
        Part part{p.number, p.path, readTitle(p.path), {}, twoDigits(p.number) + "0000"};
        for (const Numbered& u : numbered(p.path, true, QStringLiteral("unit"))) {
            // Unit 5 of part 2 gets the id "020500".
            Unit unit{u.number,
                      u.path,
                      readTitle(u.path),
                      {},
                      twoDigits(p.number) + twoDigits(u.number) + "00"};
            readUnit(unit, part.unitId);
            part.units.append(unit);
        }
        // A part without units is still appended, along with its error.
        if (part.units.isEmpty())
            error(p.path, 0, QStringLiteral("the part has no units"));
        course.parts.append(part);
    }
    if (course.parts.isEmpty())
        error(m_folder, 0,
              QStringLiteral("the course has no parts (folders named 01-..., 02-...)"));
    return course;
}

void CourseReader::readUnit(Unit& unit, const QString& partId) {
    for (const Numbered& l : numbered(unit.folder, false, QStringLiteral("lesson"))) {
        QFile file(l.path);
        if (!file.open(QIODevice::ReadOnly)) {
            error(l.path, 0, file.errorString());
            continue;
        }
        Lesson lesson = readLesson(l.path, file.readAll());
        lesson.number = l.number;
        // The lesson number is taken from the file name, not from its position: unit "020500" with
        // lesson file "03-…" gives "020503".
        lesson.unitId = unit.unitId.left(4) + twoDigits(l.number);
        // This must follow readLesson, because it checks recordings against the number of
        // sentences.
        readRecordings(lesson, l.path);
        unit.lessons.append(lesson);
    }
    // Recording folders are named like their lesson files.
    for (const Numbered& f : numbered(unit.folder, true, QStringLiteral("lesson recording folder")))
        if (!QFileInfo::exists(f.path + QStringLiteral(".txt")))
            warning(f.path, 0,
                    QStringLiteral("recordings of no lesson: there is no %1.txt")
                        .arg(QFileInfo(f.path).fileName()));
    if (unit.lessons.isEmpty())
        error(unit.folder, 0, QStringLiteral("the unit has no lessons"));
    Q_UNUSED(partId);
}

void CourseReader::readRecordings(Lesson& lesson, const QString& lessonFile) {
    // Removes ".txt": "03-at-the-bank.txt" becomes the folder "03-at-the-bank".
    const QString folder = lessonFile.chopped(4);
    if (!QFileInfo(folder).isDir())
        return;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        // "7.wav" and "07-take2.flac" both map to sentence 7.
        const int n = leadingNumber(info.fileName());
        const bool known = kRecordingTypes.contains(info.suffix().toLower());
        if (n < 1 || !known) {
            warning(info.filePath(), 0,
                    QStringLiteral("not a sentence recording: name it by the sentence's "
                                   "number, as %1.wav (types: %2)")
                        .arg(n < 1 ? 1 : n)
                        .arg(kRecordingTypes.join(QStringLiteral(", "))));
            continue;
        }
        // This also keeps the index below in range.
        if (n > lesson.sentences.size()) {
            warning(info.filePath(), 0,
                    QStringLiteral("the lesson has no sentence %1 for this recording").arg(n));
            continue;
        }
        Sentence& s = lesson.sentences[n - 1];
        // Files come in name order, so for "2.flac" and "2.wav" the .flac file is kept and the
        // .wav file is reported.
        if (!s.recording.isEmpty())
            error(info.filePath(), 0,
                  QStringLiteral("sentence %1 already has the recording %2")
                      .arg(n)
                      .arg(shown(s.recording)));
        else
            s.recording = info.filePath();
    }
}

Lesson CourseReader::readLesson(const QString& file, const QByteArray& bytes) {
    Lesson lesson;
    lesson.file = file;
    // A file saved in another encoding shows as replacement characters the
    // file does not hold itself.
    const QString decoded = QString::fromUtf8(bytes);
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    const QByteArray replacement = QString(QChar::ReplacementCharacter).toUtf8();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QChar::ReplacementCharacter) &&
            !bytes.split('\n').value(i).contains(replacement)) {
            error(file, i + 1,
                  QStringLiteral("the line is not UTF-8 text; save the file as UTF-8"));
            // The whole lesson is given up with this single error, so checkLesson never runs on
            // it.
            return lesson;
        }
    }
    // Keys are matched in lower case only, so "Title: …" is read as a sentence spoken by a role
    // named "Title".
    static const QRegularExpression headerLine(QStringLiteral("^(title|scene|role)\\s*:\\s*(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        QString text = lines[i];
        // A byte order mark can only appear at the start of the first line.
        if (i == 0 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text = text.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const auto head = headerLine.match(text);
        if (head.hasMatch()) {
            // A header line after a sentence is reported and not applied.
            if (!lesson.sentences.isEmpty())
                error(file, i + 1,
                      QStringLiteral("\"%1:\" belongs before the first sentence")
                          .arg(head.captured(1)));
            else
                header(lesson, file, i + 1, head.captured(1), head.captured(2).trimmed());
            continue;
        }
        // Every remaining line is a sentence, and i + 1 gives 1-based line numbers.
        sentence(lesson, file, i + 1, text);
    }
    checkLesson(lesson);
    return lesson;
}

void CourseReader::header(Lesson& lesson, const QString& file, int line, const QString& key,
                          const QString& value) {
    if (key == QLatin1String("role")) {
        role(lesson, file, line, value);
        return;
    }
    // One reference serves both keys, so the checks below are shared by title and scene.
    QString& field = key == QLatin1String("title") ? lesson.title : lesson.scene;
    // The first value is kept; a second line for the same key is an error.
    if (!field.isEmpty()) {
        error(file, line, QStringLiteral("a second \"%1:\" line").arg(key));
        return;
    }
    if (value.isEmpty()) {
        error(file, line, QStringLiteral("\"%1:\" needs a value").arg(key));
        return;
    }
    if (key == QLatin1String("scene") && !sceneNames().contains(value)) {
        error(file, line,
              QStringLiteral("unknown scene \"%1\"; scenes: %2")
                  .arg(value, sceneNames().join(QStringLiteral(", "))));
        return;
    }
    if (key == QLatin1String("title") && !encodableInGbk(value)) {
        error(file, line, QStringLiteral("the title has characters outside code page 936"));
        return;
    }
    // Only a value that passes every check is stored. A rejected title leaves the field empty, so
    // checkLesson reports it as missing as well.
    field = value;
}

void CourseReader::role(Lesson& lesson, const QString& file, int line, const QString& value) {
    // "Anna | voice | 90" splits into three fields; the third field is optional.
    const QStringList fields = value.split(QLatin1Char('|'));
    if (fields.size() < 2 || fields.size() > 3) {
        error(file, line,
              QStringLiteral("a role is written \"role: name | voice | speed\" "
                             "(speed in per cent, 100 when left out)"));
        return;
    }
    // The speed defaults to 100, and the line number is kept for the "says nothing" warning.
    Role r{fields[0].trimmed(), fields[1].trimmed(), 100, line};
    static const QRegularExpression goodName(QStringLiteral("^[A-Za-z][A-Za-z .']*$"));
    if (!goodName.match(r.name).hasMatch() || r.name.size() > 20) {
        error(file, line,
              QStringLiteral("a role name is up to 20 English letters, spaces, "
                             "dots and apostrophes: \"%1\"")
                  .arg(r.name));
        return;
    }
    // Names are compared exactly, so "anna" and "Anna" are two different roles.
    if (lesson.role(r.name)) {
        error(file, line, QStringLiteral("the role \"%1\" is listed twice").arg(r.name));
        return;
    }
    if (!Voices::find(r.voice)) {
        error(file, line,
              QStringLiteral("unknown voice \"%1\"; voices: %2")
                  .arg(r.voice, Voices::names().join(QStringLiteral(", "))));
        return;
    }
    if (fields.size() == 3) {
        bool ok = false;
        r.speed = fields[2].trimmed().toInt(&ok);
        // A value such as "90%" fails toInt and is reported.
        if (!ok || r.speed < 50 || r.speed > 200) {
            error(file, line,
                  QStringLiteral("speed \"%1\" must be a whole number of per cent "
                                 "from 50 to 200")
                      .arg(fields[2].trimmed()));
            return;
        }
    }
    // A shared voice is reported, but the role is still added, so the sentences naming it do not
    // also fail the role lookup.
    for (const Role& other : lesson.roles)
        if (other.voice == r.voice)
            error(file, line,
                  QStringLiteral("the roles \"%1\" and \"%2\" have the same voice "
                                 "\"%3\": each role of a lesson needs its own")
                      .arg(other.name, r.name, r.voice));
    // A role over the limit is dropped, and each of its sentences is then reported as not a role.
    if (lesson.roles.size() == kMaxRoles) {
        error(file, line, QStringLiteral("a lesson has at most %1 roles").arg(kMaxRoles));
        return;
    }
    lesson.roles.append(r);
}

void CourseReader::sentence(Lesson& lesson, const QString& file, int line, const QString& text) {
    // The first colon splits off the role, so "Anna: Hi: there" gives the role "Anna" and the text
    // "Hi: there".
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // A colon at position 0 leaves no role name, and -1 means there is no colon at all.
    if (colon <= 0) {
        error(file, line,
              QStringLiteral("not understood: a sentence is written "
                             "\"role: English | 中文\""));
        return;
    }
    Sentence s;
    s.line = line;
    s.role = text.left(colon).trimmed();
    const QString rest = text.mid(colon + 1);
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    // simplified() also collapses inner runs of spaces in the English, while the Chinese is only
    // trimmed.
    s.english = (bar < 0 ? rest : rest.left(bar)).simplified();
    s.chinese = bar < 0 ? QString() : rest.mid(bar + 1).trimmed();
    s.number = static_cast<int>(lesson.sentences.size()) + 1;
    // The sentence is numbered and stored before any check, so a faulty line still takes its place
    // and the recordings keep matching file order.
    lesson.sentences.append(s);

    if (!lesson.role(s.role)) {
        QStringList names;
        for (const Role& r : lesson.roles)
            names << r.name;
        error(file, line,
              QStringLiteral("\"%1\" is not one of the lesson's roles (%2)")
                  .arg(s.role, names.isEmpty() ? QStringLiteral("none listed")
                                               : names.join(QStringLiteral(", "))));
    }
    if (s.english.isEmpty())
        error(file, line, QStringLiteral("the English sentence is missing"));
    if (bar < 0 || s.chinese.isEmpty())
        error(file, line,
              QStringLiteral("the Chinese translation is missing: write it after "
                             "\"|\""));
    // Only the first "|" splits the line, so any further bars end up in the Chinese text.
    if (rest.count(QLatin1Char('|')) > 1)
        error(file, line, QStringLiteral("more than one \"|\" in the sentence"));
    static const QRegularExpression digits(QStringLiteral("[0-9]"));
    if (s.english.contains(digits))
        error(file, line,
              QStringLiteral("write numbers as words (\"seven thirty\", not "
                             "\"7:30\"): the recogniser listens for words"));
    static const QRegularExpression foreign(
        QStringLiteral("[^\\x20-\\x7E\u2018\u2019\u201C\u201D\u2013\u2014\u2026]"));
    const auto bad = foreign.match(s.english);
    if (bad.hasMatch())
        error(file, line,
              QStringLiteral("the English sentence has the character \"%1\", which "
                             "the recogniser cannot read")
                  .arg(bad.captured(0)));
    else if (!s.english.isEmpty() && Sentence::recogniserText(s.english).isEmpty())
        error(file, line, QStringLiteral("the English sentence has no words"));
    // Lengths are counted in UTF-16 code units.
    if (s.english.size() > kMaxEnglish)
        error(file, line,
              QStringLiteral("the English sentence is %1 characters long; a grid "
                             "row holds %2: split it")
                  .arg(s.english.size())
                  .arg(kMaxEnglish));
    if (s.chinese.size() > kMaxChinese)
        error(file, line,
              QStringLiteral("the Chinese translation is %1 characters long; a grid "
                             "row holds %2: split it")
                  .arg(s.chinese.size())
                  .arg(kMaxChinese));
    // An empty translation was already reported above.
    if (!s.chinese.isEmpty() && !encodableInGbk(s.chinese))
        error(file, line,
              QStringLiteral("the Chinese translation has characters outside "
                             "code page 936 (simplified Chinese)"));
}

void CourseReader::checkLesson(const Lesson& lesson) {
    if (lesson.title.isEmpty())
        error(lesson.file, 0, QStringLiteral("no \"title:\" line with the lesson's Chinese title"));
    if (lesson.scene.isEmpty())
        error(lesson.file, 0,
              QStringLiteral("no \"scene:\" line; scenes: %1")
                  .arg(sceneNames().join(QStringLiteral(", "))));
    if (lesson.roles.isEmpty())
        error(lesson.file, 0, QStringLiteral("no \"role:\" line"));
    if (lesson.sentences.isEmpty())
        error(lesson.file, 0, QStringLiteral("the lesson has no sentences"));
    // Index kMaxNumber is the first sentence over the limit, and its line is the one cited.
    if (lesson.sentences.size() > kMaxNumber)
        error(lesson.file, lesson.sentences[kMaxNumber].line,
              QStringLiteral("a lesson has at most 99 sentences"));
    for (const Role& r : lesson.roles) {
        const bool speaks = std::any_of(lesson.sentences.begin(), lesson.sentences.end(),
                                        [&](const Sentence& s) { return s.role == r.name; });
        // There is no warning when the lesson has no sentences, since that case is already an
        // error.
        if (!speaks && !lesson.sentences.isEmpty())
            warning(lesson.file, r.line,
                    QStringLiteral("the role \"%1\" says nothing").arg(r.name));
    }
    // Two sentences with the same words cannot be told apart by the recogniser.
    for (int i = 0; i < lesson.sentences.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (Sentence::recogniserText(lesson.sentences[i].english)
                        .compare(Sentence::recogniserText(lesson.sentences[j].english),
                                 Qt::CaseInsensitive) == 0 &&
                !lesson.sentences[i].english.isEmpty())
                error(lesson.file, lesson.sentences[i].line,
                      QStringLiteral("the same words as the sentence on line %1: the recogniser "
                                     "cannot tell them apart")
                          .arg(lesson.sentences[j].line));
}

} // namespace course

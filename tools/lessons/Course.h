#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A course as a teacher writes it (one text file per lesson in folders of
// parts and units), read into the rows the lesson database, the recordings
// and the CD's lesson lists are made from. Every id is derived from the
// numbers that begin the folder and file names.
namespace course {

struct Role {
    QString name;
    QString voice;
    int speed = 100; // per cent of the voice's own pace
    int line = 0;
};

struct Sentence {
    int number = 0; // 1-based position in the lesson (DlgNum)
    int line = 0;
    QString role;
    QString english;   // EDlg, as written
    QString chinese;   // CDlg
    QString recording; // the teacher's own recording, empty when none

    // DlgID: the lesson id, the sentence number in five digits, then "0".
    QString dlgId(const QString& unitId) const;
    // EDlgSB: the English words only, as the recogniser expects them.
    static QString recogniserText(const QString& english);
};

struct Lesson {
    int number = 0;
    QString file;
    QString title; // CName
    QString scene;
    QList<Role> roles;
    QList<Sentence> sentences;
    QString unitId; // LLUUDD

    QString dlgObj() const;  // role names separated by ","
    QString dlgObjE() const; // "A: Li Ming   B: Anna"
    const Role* role(const QString& name) const;
};

struct Unit {
    int number = 0;
    QString folder;
    QString title;
    QList<Lesson> lessons;
    QString unitId; // LLUU00
};

struct Part {
    int number = 0;
    QString folder;
    QString title;
    QList<Unit> units;
    QString unitId; // LL0000
};

struct Course {
    QString folder;
    QList<Part> parts;

    // Every lesson in id order.
    QList<const Lesson*> lessons() const;
};

// The scenes a lesson can play in, each with the background the scenario
// recordings have under the voices (sox synth arguments).
QStringList sceneNames();
QStringList sceneNoise(const QString& scene);

enum class Severity { Error, Warning };

// One finding of the checks: where (file and line, 0 when it concerns the
// whole file) and what.
struct Diagnostic {
    Severity severity = Severity::Error;
    QString file;
    int line = 0;
    QString message;

    QString text() const; // "file:line: error: message"
};

} // namespace course

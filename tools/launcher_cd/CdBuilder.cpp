/*
 * Builds the demo CD folder in three independent steps: it paints the launcher's background into
 * launcher.jpg, writes a short SWF intro movie under games/, and copies the program folder tree
 * under program/. Each step returns false on failure, and main runs them in that order after
 * creating the CD folder.
 */
#include "CdBuilder.h"

#include "SwfWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

bool CdBuilder::writeBackground() const {
    // Every rectangle below is in pixel coordinates of this 640×480 canvas.
    QImage art(640, 480, QImage::Format_RGB32);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(18, 52, 110));
    sky.setColorAt(1, QColor(6, 18, 44));
    p.fillRect(art.rect(), sky);
    QFont title("Liberation Serif");
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 214, 90));
    p.drawText(QRect(30, 40, 440, 60), Qt::AlignLeft | Qt::AlignVCenter, "Verbaro");
    QFont sub("AR PL UMing CN");
    sub.setPixelSize(20);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(32, 95, 440, 28), Qt::AlignLeft, "英语口语对话训练  演示光盘");
    // The install/run spot.
    p.setBrush(QColor(255, 190, 60));
    p.setPen(QPen(QColor(255, 240, 180), 3));
    p.drawEllipse(QRect(505, 35, 82, 82));
    p.setPen(QColor(80, 30, 0));
    p.setFont(sub);
    // Using the ellipse's own rectangle with AlignCenter centres both text lines inside the spot.
    p.drawText(QRect(505, 35, 82, 82), Qt::AlignCenter, "安装\n运行");
    // The text panel's place.
    p.setPen(QPen(QColor(120, 160, 220), 2));
    p.setBrush(QColor(10, 30, 70));
    p.drawRoundedRect(QRect(141, 121, 452, 209), 8, 8);
    // The player's buttons and quit, each a round key with its symbol.
    p.setPen(QColor(40, 70, 120));
    p.setBrush(QColor(30, 60, 110));
    p.drawRoundedRect(QRect(140, 332, 455, 82), 12, 12);
    struct Key {
        QRect r;
        QString symbol;
    } keys[] = {{{316, 342, 51, 60}, "■"},
                {{372, 344, 51, 60}, "◀◀"},
                {{425, 340, 51, 60}, "▶"},
                {{477, 342, 51, 60}, "▶▶"},
                {{527, 341, 51, 60}, "✕"}};
    for (const Key& k : keys) {
        // Each key gets a 46×46 circle centred on its rectangle; for the first key the centre of
        // (316, 342, 51, 60) is (341, 371), so the ring starts at (318, 348).
        const QRect ring = QRect(0, 0, 46, 46).translated(k.r.center() - QPoint(23, 23));
        p.setPen(QPen(QColor(200, 220, 255), 2));
        p.setBrush(QColor(50, 100, 170));
        p.drawEllipse(ring);
        p.setPen(Qt::white);
        QFont f = sub;
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(ring, Qt::AlignCenter, k.symbol);
    }
    // The lesson list's place and the help key under the "?".
    p.fillRect(QRect(151, 345, 137, 24), QColor(220, 230, 245));
    p.setPen(QPen(QColor(255, 220, 220), 2));
    p.setBrush(QColor(255, 245, 230));
    p.drawEllipse(QRect(60, 374, 44, 44));
    // Painting is ended here so that the image is complete before it is saved.
    p.end();
    return art.save(QDir(m_cdDir).filePath("launcher.jpg"), "JPG", 90);
}

bool CdBuilder::writeIntroMovie() const {
    // Three seconds at 12 frames per second, then the movie asks to close.
    SwfWriter movie(640, 480, 12.0, QColor(18, 52, 110));
    // 36 blank frames at 12 per second make up the three seconds, and the frame carrying "Quit"
    // follows them.
    for (int frame = 0; frame < 36; ++frame)
        movie.addFrame();
    movie.addFrame({{"Quit", ""}});
    QDir(m_cdDir).mkpath("games");
    QFile file(QDir(m_cdDir).filePath("games/zorvik.swf"));
    const QByteArray bytes = movie.bytes(true);
    // Truncate keeps an older, longer file from leaving a tail. A short write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool CdBuilder::copyProgramFolder() const {
    const QDir from(m_programDir);
    const QDir to(QDir(m_cdDir).filePath("program"));
    // Hidden files are copied as well. Only files are listed, so empty folders are not recreated
    // under program/.
    QDirIterator it(m_programDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to.filePath(from.relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy will not overwrite an existing file, so the old copy is removed first;
        // without this a second run would fail on the first file.
        QFile::remove(target);
        // The copy stops at the first failure, and the files already copied stay in place.
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

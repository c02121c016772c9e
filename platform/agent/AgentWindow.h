#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace platform {

// The character's own window: frameless, translucent, above other windows,
// never taking the keyboard focus. It shows one frame image at a time. Besides
// the translucent background it clips itself to the frame's opaque pixels, so
// the character has its shape also on an X server without a compositor.
// "Above other windows" is a wish the window manager grants; where none runs
// (or it lets a newly shown window cover ours), the window raises itself
// again each time another window of the program is shown.
//
// In a Wayland session the compositor places every window as it likes (also
// those of X programs through XWayland, which may get a dark square of
// shadow around them), so there the character stands inside the program's
// main window instead (the largest one shown, which covers the designed
// screen), at the same place relative to it, and moves along when another
// main window comes up.
class AgentWindow : public QWidget {
public:
    explicit AgentWindow(QSize frameSize);

    void setFrame(const QImage& image, const QRegion& shape);
    // Stands at `pos`, counted from `origin`: the designed screen's corner on
    // the screen, where the main window's inside begins.
    void place(QPoint origin, QPoint pos);
    // Shows the character; inside the main window where it has to be.
    void appear();
    void disappear();

    // True when the character stands inside a main window.
    bool insideWindow() const { return m_inside; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveInto(QWidget* stage);
    QWidget* largestStage(const QWidget* leaving) const;

    QImage m_image;
    bool m_inside = false;
    bool m_waiting = false; // shown, but no main window to stand in yet
    QPointer<QWidget> m_stage;
    QPoint m_origin;
    QPoint m_pos;
};

} // namespace platform

#pragma once

#include <QScrollBar>

namespace platform {

// A vertical scroll bar for a level whose top end is the loudest: its
// maximum is drawn at the top, and every control agrees with the drawing.
// The top arrow, a click in the trough above the thumb, the wheel turned up
// and the Up and Page Up keys raise the value and move the thumb up.
class LevelBar : public QScrollBar {
public:
    explicit LevelBar(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void mirrorStep(int action);
};

} // namespace platform

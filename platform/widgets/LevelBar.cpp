#include "widgets/LevelBar.h"

#include <QWheelEvent>

namespace platform {

LevelBar::LevelBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setInvertedAppearance(true);
    // A scroll bar steps its value down for the top arrow and the trough
    // above the thumb, which moves the thumb of an upside-down bar away from
    // the click. The step is turned round before the value is taken.
    connect(this, &QAbstractSlider::actionTriggered, this, &LevelBar::mirrorStep);
}

void LevelBar::mirrorStep(int action) {
    switch (action) {
    case SliderSingleStepAdd:
    case SliderSingleStepSub:
    case SliderPageStepAdd:
    case SliderPageStepSub:
        // The position moved by one step from the value, which is not yet
        // changed: move it by that step the other way.
        setSliderPosition(2 * value() - sliderPosition());
        break;
    default:
        break;
    }
}

// The wheel turned up (away from the learner) raises the level.
void LevelBar::wheelEvent(QWheelEvent* event) {
    QWheelEvent turned(event->position(), event->globalPosition(), -event->pixelDelta(),
                       -event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                       event->inverted(), event->source(), event->pointingDevice());
    QScrollBar::wheelEvent(&turned);
    event->setAccepted(turned.isAccepted());
}

} // namespace platform

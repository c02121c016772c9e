#include "agent/AgentWindow.h"
#include "widgets/WaylandSession.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

namespace platform {

namespace {

constexpr Qt::WindowFlags kOwnWindow = Qt::Tool | Qt::FramelessWindowHint |
                                       Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                       Qt::NoDropShadowWindowHint;

// A window of the program that may come up over the character: not a
// character itself, nor a menu or tool tip, which close again at once.
bool mayCover(QObject* object, const QWidget* self) {
    if (object == self || !object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    if (!widget->isWindow() || dynamic_cast<const AgentWindow*>(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

// A main window of the program, which the character may stand in.
bool isStage(QObject* object, const QWidget* self) {
    return mayCover(object, self) &&
           static_cast<const QWidget*>(object)->windowType() == Qt::Window;
}

int area(const QWidget* w) {
    return w->width() * w->height();
}

} // namespace

AgentWindow::AgentWindow(QSize frameSize)
    : QWidget(nullptr, kOwnWindow), m_inside(InWaylandSession()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(frameSize);
    QCoreApplication::instance()->installEventFilter(this);
}

void AgentWindow::setFrame(const QImage& image, const QRegion& shape) {
    m_image = image;
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
    update();
}

void AgentWindow::place(QPoint origin, QPoint pos) {
    m_origin = origin;
    m_pos = pos;
    move(m_inside && m_stage ? pos : origin + pos);
}

void AgentWindow::appear() {
    if (m_inside && !m_stage)
        moveInto(largestStage(nullptr));
    if (m_inside && !m_stage) {
        m_waiting = true;
        return;
    }
    show();
    raise();
}

void AgentWindow::disappear() {
    m_waiting = false;
    hide();
}

void AgentWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, m_image);
}

// The shown main window with the largest inside (the unit menu or the
// exercise window, not a dialog over them), other than `leaving`.
QWidget* AgentWindow::largestStage(const QWidget* leaving) const {
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != leaving && w->isVisible() && isStage(w, this) && (!best || area(w) > area(best)))
            best = w;
    }
    return best;
}

// Without a main window shown the character waits, hidden and on its own,
// for the next one: the window it stood in is about to be destroyed.
void AgentWindow::moveInto(QWidget* stage) {
    if (stage == m_stage)
        return;
    const bool shown = isVisible() || m_waiting;
    m_stage = stage;
    setParent(stage, stage ? Qt::WindowFlags(Qt::Widget) : kOwnWindow);
    move(stage ? m_pos : m_origin + m_pos);
    m_waiting = shown && !stage;
    if (shown && stage) {
        show();
        raise();
    }
}

bool AgentWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_inside) {
        if (event->type() == QEvent::Show && isStage(watched, this)) {
            auto* shown = static_cast<QWidget*>(watched);
            if (!m_stage || area(shown) >= area(m_stage))
                moveInto(shown);
        } else if (watched == m_stage &&
                   (event->type() == QEvent::Hide || event->type() == QEvent::DeferredDelete)) {
            moveInto(largestStage(m_stage));
        }
        return QWidget::eventFilter(watched, event);
    }
    // The Show event comes before the other window is mapped: raise once the
    // event loop has run on, so the raise reaches the server after the map.
    if (event->type() == QEvent::Show && isVisible() && mayCover(watched, this))
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                raise();
        });
    return QWidget::eventFilter(watched, event);
}

} // namespace platform

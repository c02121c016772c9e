/*
 * Runs a loaded character's requests one at a time: Show, Hide, MoveTo and Play push Actions onto
 * a queue, and enqueue starts the next one only when nothing is current. Three timers drive the
 * work. The single-shot frame timer steps through an animation's frames, the repeating move timer
 * updates a move, and the idle timer plays "Idle" after a quiet spell. Each finished action goes
 * through finishCurrent into startNext, and an empty queue ends in becomeIdle, which shows the
 * first frame of "RestPose" and arms the idle timer. Each IAgentCharacter method first calls
 * ensureLoaded, so a retired character throws.
 */
#include "agent/AgentCharacter.h"

#include "PlatformError.h"
#include "agent/AgentWindow.h"

#include <QBitmap>
#include <cmath>

namespace platform {

namespace {

// Interval of the repeating move timer, so a move updates its position about every 15 ms.
constexpr int kMoveTickMs = 15;
// Quiet time after the queue empties before "Idle" is played.
constexpr int kIdleAfterMs = 8000;

} // namespace

// m_shapes gets one empty slot per frame image; each window shape is built the first time that
// image is shown.
AgentCharacter::AgentCharacter(const QString& name, AgentFile file)
    : m_name(name), m_file(std::move(file)), m_shapes(m_file.images.size()),
      m_window(new AgentWindow(m_file.frameSize)) {
    m_window->setWindowTitle(m_name);
    m_frameTimer.setSingleShot(true);
    // Single-shot because each frame has its own duration; advanceFrame restarts it with the next
    // frame's duration.
    m_frameTimer.callOnTimeout([this] { advanceFrame(); });
    m_moveTimer.setInterval(kMoveTickMs);
    m_moveTimer.callOnTimeout([this] { stepMove(); });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleAfterMs);
    m_idleTimer.callOnTimeout([this] { playIdle(); });
    placeWindow();
    // Not null-checked: AgentFile::parse runs validate, which rejects any file without a
    // "RestPose" animation.
    showImage(m_file.find("RestPose")->frames.front().image);
}

AgentCharacter::~AgentCharacter() {
    // The QPointer is null if retire already deleted the window or another widget destroyed it,
    // and deleting null does nothing.
    delete m_window.data();
}

void AgentCharacter::ensureLoaded() const {
    if (m_retired)
        throw PlatformError(QString("the character \"%1\" has been unloaded").arg(m_name));
}

int AgentCharacter::LanguageID() const {
    ensureLoaded();
    return m_languageID;
}

void AgentCharacter::setLanguageID(int id) {
    ensureLoaded();
    m_languageID = id;
}

int AgentCharacter::BalloonStyle() const {
    ensureLoaded();
    return m_balloonStyle;
}

void AgentCharacter::setBalloonStyle(int style) {
    ensureLoaded();
    m_balloonStyle = style;
}

void AgentCharacter::Show() {
    ensureLoaded();
    if (m_visible)
        return;
    m_visible = true;
    m_window->appear();
    // "Showing" is optional; without it the window appears and nothing is queued.
    if (const AgentFile::Animation* showing = m_file.find("Showing"))
        enqueue({Kind::Play, showing, {}, 0});
}

void AgentCharacter::Hide() {
    ensureLoaded();
    if (!m_visible)
        return;
    m_visible = false;
    // A Hide action is queued even when there is no "Hiding" animation (null). startNext then
    // finishes it at once, and the window disappears only when the action ends.
    enqueue({Kind::Hide, m_file.find("Hiding"), {}, 0});
}

bool AgentCharacter::Visible() const {
    ensureLoaded();
    return m_visible;
}

int AgentCharacter::Left() const {
    ensureLoaded();
    return m_pos.x();
}

void AgentCharacter::setLeft(int x) {
    ensureLoaded();
    m_pos.setX(x);
    placeWindow();
}

int AgentCharacter::Top() const {
    ensureLoaded();
    return m_pos.y();
}

void AgentCharacter::setTop(int y) {
    ensureLoaded();
    m_pos.setY(y);
    placeWindow();
}

void AgentCharacter::MoveTo(int x, int y, int speed) {
    ensureLoaded();
    // speed is used directly as the move's duration in milliseconds; negatives become 0, which
    // makes the move a jump.
    enqueue({Kind::Move, nullptr, QPoint(x, y), std::max(0, speed)});
}

void AgentCharacter::Play(const QString& animation) {
    ensureLoaded();
    const AgentFile::Animation* found = m_file.find(animation);
    if (!found)
        throw PlatformError(
            QString("the character \"%1\" has no animation \"%2\"").arg(m_name, animation));
    enqueue({Kind::Play, found, {}, 0});
}

// Clears the queue and the current action; becomeIdle then shows the rest pose and re-arms the
// idle timer.
void AgentCharacter::Stop() {
    ensureLoaded();
    m_queue.clear();
    m_frameTimer.stop();
    m_moveTimer.stop();
    m_current.reset();
    m_idling = false;
    // A hide that was asked for still happens, only without its animation.
    if (!m_visible)
        m_window->disappear();
    becomeIdle();
}

void AgentCharacter::retire() {
    // Queued and current Actions point into m_file.animations, so timers and actions are cleared
    // before m_file is replaced below.
    m_frameTimer.stop();
    m_moveTimer.stop();
    m_idleTimer.stop();
    m_queue.clear();
    m_current.reset();
    delete m_window.data();
    m_file = AgentFile();
    m_shapes.clear();
    m_visible = false;
    m_retired = true;
}

QString AgentCharacter::playingAnimation() const {
    // A Hide with a "Hiding" animation also reports that animation's name.
    if (m_current && m_current->kind != Kind::Move && m_current->animation)
        return m_current->animation->name;
    return {};
}

bool AgentCharacter::isMoving() const {
    return m_current && m_current->kind == Kind::Move;
}

int AgentCharacter::queuedActions() const {
    return static_cast<int>(m_queue.size());
}

bool AgentCharacter::isBusy() const {
    // An idle animation does not count as busy, because any new request cuts it off.
    return (m_current && !m_idling) || !m_queue.empty();
}

QWidget* AgentCharacter::window() const {
    return m_window.data();
}

QSize AgentCharacter::frameSize() const {
    return m_file.frameSize;
}

void AgentCharacter::enqueue(const Action& action) {
    m_queue.push_back(action);
    // Only an idle animation is interrupted; a requested action keeps running and the new one
    // waits behind it.
    if (m_idling) {
        m_frameTimer.stop();
        m_current.reset();
        m_idling = false;
    }
    if (!m_current)
        startNext();
}

void AgentCharacter::startNext() {
    m_idleTimer.stop();
    if (m_queue.empty()) {
        becomeIdle();
        return;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    switch (m_current->kind) {
    case Kind::Play:
        startAnimation(m_current->animation);
        break;
    case Kind::Hide:
        if (m_current->animation)
            startAnimation(m_current->animation);
        else
            finishCurrent();
        break;
    case Kind::Move:
        // The move starts from the position at the moment it begins, not when it was queued. After
        // MoveTo(100,0) then MoveTo(100,50), the second move starts at (100,0).
        m_moveFrom = m_pos;
        m_moveClock.start();
        // With duration 0, stepMove sees elapsed >= 0, jumps to the target and finishes before
        // returning.
        if (m_current->durationMs == 0)
            stepMove();
        else
            m_moveTimer.start();
        break;
    }
}

void AgentCharacter::finishCurrent() {
    // If Show ran while the hide waited in the queue, m_visible is true again and the window
    // stays.
    if (m_current && m_current->kind == Kind::Hide && !m_visible)
        m_window->disappear();
    m_current.reset();
    m_idling = false;
    // Chains to the next action. Hides without an animation and zero-length moves finish inside
    // startNext, so several can run through in one call.
    startNext();
}

void AgentCharacter::startAnimation(const AgentFile::Animation* animation) {
    m_frame = 0;
    showImage(animation->frames.front().image);
    m_frameTimer.start(animation->frames.front().durationMs);
}

void AgentCharacter::advanceFrame() {
    if (!m_current)
        return;
    const auto& frames = m_current->animation->frames;
    // With 3 frames, the timeout after frame index 2 makes m_frame 3, so the action finishes
    // instead of showing a frame.
    if (++m_frame >= frames.size()) {
        finishCurrent();
        return;
    }
    showImage(frames[m_frame].image);
    m_frameTimer.start(frames[m_frame].durationMs);
}

void AgentCharacter::stepMove() {
    const Action& move = *m_current;
    const qint64 elapsed = m_moveClock.elapsed();
    // Once the time is up, the position is set exactly to the target rather than to a rounded
    // step.
    if (elapsed >= move.durationMs) {
        m_moveTimer.stop();
        m_pos = move.target;
        placeWindow();
        finishCurrent();
        return;
    }
    // Linear progress: for a 300 ms move from (0,0) to (100,-40), elapsed 150 gives t 0.5 and
    // position (50,-20).
    const double t = static_cast<double>(elapsed) / move.durationMs;
    const QPoint delta = move.target - m_moveFrom;
    m_pos = m_moveFrom + QPoint(static_cast<int>(std::lround(delta.x() * t)),
                                static_cast<int>(std::lround(delta.y() * t)));
    placeWindow();
}

void AgentCharacter::showImage(int index) {
    // The window shape is the frame's alpha mask, built once per image index and cached.
    std::optional<QRegion>& shape = m_shapes[index];
    // frameImage may decode a PNG left pending by OnFirstUse loading.
    const QImage& image = m_file.frameImage(index);
    if (!shape)
        shape = QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
    m_window->setFrame(image, *shape);
}

void AgentCharacter::setOrigin(QPoint origin) {
    m_origin = origin;
    placeWindow();
}

void AgentCharacter::placeWindow() {
    // m_window is null after retire or if the window was destroyed elsewhere.
    if (m_window)
        m_window->place(m_origin, m_pos);
}

void AgentCharacter::becomeIdle() {
    showImage(m_file.find("RestPose")->frames.front().image);
    // The idle timer is armed only while visible and only if the file has an "Idle" animation.
    if (m_visible && m_file.find("Idle"))
        m_idleTimer.start();
}

void AgentCharacter::playIdle() {
    // Does nothing if the timer fires after a request has started or the character has been
    // hidden.
    if (m_current || !m_queue.empty() || !m_visible)
        return;
    m_current = Action{Kind::Play, m_file.find("Idle"), {}, 0};
    // Marks the current action as idle, so enqueue may cut it off.
    m_idling = true;
    startAnimation(m_current->animation);
}

} // namespace platform

/*
 * Steps registered Animated objects from one timer and supplies the values they move. While an
 * object runs, timeout passes its elapsed milliseconds to step; the step usually feeds them
 * through stepValues into ivalue, fvalue or AnimatedColor. Starts and stops made inside a tick are
 * parked in two sets and merged once the loop is over.
 */
#include "gui/animation.h"

#include "core/clock.h"

#include <cmath>

namespace {

// Set by the manager's constructor and null again after its destructor, so objects that outlive
// the manager can still be destroyed.
AnimationManager *manager = nullptr;

// Half away from zero, as the animated values promise.
int roundHalfAway(double value) {
    return int(std::round(value));
}

} // namespace

Animated::~Animated() {
    if (animating_ && manager) {
        manager->stop(this);
    }
}

Animation::~Animation() {
    delete func_;
    func_ = nullptr;
    // Stop here, while this is still an Animation: a tick must not reach a
    // half-destroyed object.
    if (animating() && manager) {
        manager->stop(this);
    }
}

AnimationManager::AnimationManager(Clock clock) : clock_(std::move(clock)) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationManager::timeout);
    manager = this;
}

AnimationManager::~AnimationManager() {
    // A manager made later has already replaced the pointer, and destroying the older one must not
    // unpublish it.
    if (manager == this) {
        manager = nullptr;
    }
    for (Animated *obj : qAsConst(objects_)) {
        obj->animating_ = false;
    }
    for (Animated *obj : qAsConst(starting_)) {
        obj->animating_ = false;
    }
}

double AnimationManager::now() const {
    return clock_ ? clock_() : double(elapsedMs());
}

// Starting an object that already runs only resets its start time, so its next step counts from
// zero again. Within a tick the last call wins, because start and stop each take the object out of
// the other's set.
void AnimationManager::start(Animated *obj) {
    obj->animStart_ = now();
    if (iterating_) {
        starting_.insert(obj);
        if (!stopping_.isEmpty()) {
            stopping_.remove(obj);
        }
    } else {
        if (objects_.isEmpty()) {
            timer_.start(kTickMs);
        }
        objects_.insert(obj);
    }
    obj->animating_ = true;
}

void AnimationManager::stop(Animated *obj) {
    if (iterating_) {
        stopping_.insert(obj);
        if (!starting_.isEmpty()) {
            starting_.remove(obj);
        }
    } else if (objects_.remove(obj) && objects_.isEmpty()) {
        timer_.stop();
    }
    obj->animating_ = false;
}

void AnimationManager::timeout() {
    iterating_ = true;
    // One reading serves the whole tick, so objects started at the same moment stay in step.
    const double ms = now();
    // start and stop leave objects_ alone while iterating_ is set; the erase below is the loop's
    // only change to it, which keeps the iterator valid.
    for (auto i = objects_.begin(); i != objects_.end();) {
        Animated *obj = *i;
        // An object stopped or destroyed earlier in this tick is not stepped;
        // one that stopped and restarted itself is in `starting` and stays.
        if (stopping_.contains(obj)) {
            ++i;
            continue;
        }
        if (!obj->step(ms - obj->animStart_)) {
            // A step that restarted its own object keeps it registered.
            if (starting_.remove(obj)) {
                ++i;
                continue;
            }
            i = objects_.erase(i);
            obj->animating_ = false;
        } else {
            ++i;
        }
    }
    iterating_ = false;
    for (Animated *obj : qAsConst(starting_)) {
        objects_.insert(obj);
    }
    starting_.clear();
    for (Animated *obj : qAsConst(stopping_)) {
        objects_.remove(obj);
    }
    stopping_.clear();
    // A stop during the tick does not touch the timer, so the last object's end is noticed here.
    if (objects_.isEmpty()) {
        timer_.stop();
    }
}

AnimationManager *animationManager() {
    return manager;
}

void animationStart(Animated *obj) {
    if (manager) {
        manager->start(obj);
    }
}

void animationStop(Animated *obj) {
    if (manager) {
        manager->stop(obj);
    }
}

namespace anim {

void ivalue::update(double dt, AnimTransition transition) {
    current = roundHalfAway(from + transition(delta, dt));
}

void ivalue::finish() {
    current = roundHalfAway(from + delta);
    from = current;
    delta = 0.;
}

} // namespace anim

AnimatedColor::AnimatedColor(const StyleColor &color) : AnimatedColor(color.isNull() ? QColor() : color.color()) {}

AnimatedColor::AnimatedColor(const QColor &color)
    : current_(color), r_(color.redF()), g_(color.greenF()), b_(color.blueF()), a_(color.alphaF()) {}

// Starts from the colour shown now, so a fade reversed halfway continues without a jump.
void AnimatedColor::start(const QColor &to) {
    r_ = current_.redF();
    g_ = current_.greenF();
    b_ = current_.blueF();
    a_ = current_.alphaF();
    dr_ = to.redF() - r_;
    dg_ = to.greenF() - g_;
    db_ = to.blueF() - b_;
    da_ = to.alphaF() - a_;
}

void AnimatedColor::update(double dt, AnimTransition transition) {
    // Clamped because QColor accepts components from 0 to 1 only, and a transition may overshoot.
    current_.setRedF(qBound(0., r_ + transition(dr_, dt), 1.));
    current_.setGreenF(qBound(0., g_ + transition(dg_, dt), 1.));
    current_.setBlueF(qBound(0., b_ + transition(db_, dt), 1.));
    current_.setAlphaF(qBound(0., a_ + transition(da_, dt), 1.));
}

void AnimatedColor::finish() {
    current_.setRgbF(qBound(0., r_ + dr_, 1.), qBound(0., g_ + dg_, 1.), qBound(0., b_ + db_, 1.),
                     qBound(0., a_ + da_, 1.));
    // Restarting towards the same colour zeroes the deltas, so a later update or finish changes
    // nothing.
    start(current_);
}

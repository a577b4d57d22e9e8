#pragma once

#include "style/style_color.h"
#include "style/style_transitions.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

// Every transition of the interface is an Animated object registered with the
// one AnimationManager, which steps all running objects from one repeating
// 7 ms timer with the milliseconds since each object started, until the
// object's step answers false.

class Animated {
public:
    Animated() = default;
    Animated(const Animated &) = delete;
    Animated &operator=(const Animated &) = delete;

    // ms since animationStart; answer false when finished.
    virtual bool step(double ms) = 0;
    // Stops a running animation while the manager exists.
    virtual ~Animated();

    bool animating() const { return animating_; }

private:
    friend class AnimationManager;
    double animStart_ = 0.;
    bool animating_ = false;
};

class AnimationFunc {
public:
    virtual bool call(double ms) = 0;
    virtual ~AnimationFunc() = default;
};

// Calls a member of an owner; owns neither.
template <typename Owner>
class AnimationFuncOwned : public AnimationFunc {
public:
    using Method = bool (Owner::*)(double);
    AnimationFuncOwned(Owner *owner, Method method) : owner_(owner), method_(method) {}
    bool call(double ms) override { return (owner_->*method_)(ms); }

private:
    Owner *owner_;
    Method method_;
};

// One of several independent animations of a widget; owns its function.
class Animation : public Animated {
public:
    explicit Animation(AnimationFunc *func) : func_(func) {}
    ~Animation() override;
    bool step(double ms) override { return func_->call(ms); }

private:
    AnimationFunc *func_;
};

class AnimationManager : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<double()>;
    static constexpr int kTickMs = 7;

    // The one manager; publishes itself until destroyed. Without a clock the
    // process's millisecond clock is read.
    explicit AnimationManager(Clock clock = Clock());
    ~AnimationManager() override;

    void start(Animated *obj);
    void stop(Animated *obj);

    bool timerActive() const { return timer_.isActive(); }
    int runningCount() const { return objects_.size(); }

public slots:
    void timeout();

private:
    double now() const;

    QSet<Animated *> objects_, starting_, stopping_;
    QTimer timer_;
    Clock clock_;
    bool iterating_ = false;
};

// Null before the application makes the manager and after it deletes it.
AnimationManager *animationManager();

// Both do nothing while there is no manager.
void animationStart(Animated *obj);
void animationStop(Animated *obj);

// The common shape of a fade over `duration` ms: at or past the end every
// value finishes and the answer is false; before it every value moves by the
// transition and the answer is true. A duration of 0 or less ends at once.
template <typename... Values>
bool stepValues(double ms, double duration, AnimTransition transition, Values &...values) {
    const double progress = duration > 0 ? ms / duration : 1.;
    if (progress >= 1) {
        (values.finish(), ...);
        return false;
    }
    (values.update(progress, transition), ...);
    return true;
}

namespace anim {

struct ivalue {
    explicit ivalue(int value = 0) : current(value), from(value) {}
    void start(int to) {
        from = current;
        delta = to - current;
    }
    void update(double dt, AnimTransition transition);
    void finish();

    int current;
    double from;
    double delta = 0.;
};

struct fvalue {
    explicit fvalue(double value = 0.) : current(value), from(value) {}
    void start(double to) {
        from = current;
        delta = to - current;
    }
    void update(double dt, AnimTransition transition) { current = from + transition(delta, dt); }
    void finish() {
        current = from + delta;
        from = current;
        delta = 0.;
    }

    double current;
    double from;
    double delta = 0.;
};

} // namespace anim

// A colour moving between two values, component by component in 0..1.
class AnimatedColor {
public:
    AnimatedColor() = default;
    explicit AnimatedColor(const StyleColor &color);
    explicit AnimatedColor(const QColor &color);

    void start(const QColor &to);
    void update(double dt, AnimTransition transition);
    void finish();

    const QColor &current() const { return current_; }

private:
    QColor current_;
    double r_ = 0., g_ = 0., b_ = 0., a_ = 0.;
    double dr_ = 0., dg_ = 0., db_ = 0., da_ = 0.;
};

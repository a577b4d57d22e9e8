// The animation manager on a clock moved by hand, and the animated values.
#include "gui/animation.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An object whose step runs a test-given function and records its calls.
class Probe : public Animated {
public:
    // With no body given, step answers true, so such a probe keeps running until something stops
    // it.
    explicit Probe(std::function<bool(Probe &, double)> body = {}) : body_(std::move(body)) {}
    bool step(double ms) override {
        // The time is recorded before the body runs, so a step in which the object stops or
        // restarts itself still counts.
        steps.push_back(ms);
        return body_ ? body_(*this, ms) : true;
    }
    std::vector<double> steps;

private:
    std::function<bool(Probe &, double)> body_;
};

TEST(Animation, TimerRunsExactlyWhileSomethingAnimates) {
    // The clock is declared ahead of the probes, so it is destroyed after them and they can still
    // leave its manager.
    ManualClock clock;
    EXPECT_EQ(animationManager(), &clock.manager());
    Probe once([](Probe &, double) { return false; });
    EXPECT_FALSE(clock.manager().timerActive());
    animationStart(&once);
    EXPECT_TRUE(clock.manager().timerActive());
    EXPECT_TRUE(once.animating());
    clock.tick(7);
    EXPECT_EQ(once.steps, std::vector<double>{7});
    EXPECT_FALSE(once.animating());
    EXPECT_FALSE(clock.manager().timerActive());
}

TEST(Animation, StartsAndStopsInsideATickTakeEffectAfterIt) {
    ManualClock clock;
    Probe later;
    Probe starter([&](Probe &, double) {
        animationStart(&later);
        return false;
    });
    // The first tick steps starter, which starts later and ends itself by answering false. The
    // second tick hands later 7 and not 14, so the time before its start is not charged to it.
    animationStart(&starter);
    clock.tick(7);
    EXPECT_TRUE(later.steps.empty()); // stepped from the next tick on
    EXPECT_TRUE(later.animating());
    clock.tick(7);
    EXPECT_EQ(later.steps, std::vector<double>{7}); // from its own start

    // Stopping itself and answering true: removed at the end of the tick.
    Probe selfStop([](Probe &self, double) {
        animationStop(&self);
        return true;
    });
    animationStart(&selfStop);
    clock.tick(7);
    EXPECT_FALSE(selfStop.animating());
    clock.tick(7);
    EXPECT_EQ(selfStop.steps.size(), 1u);

    // Inside one tick: stop then start leaves it running; start then stop
    // leaves it stopped.
    Probe a, b;
    // Both a and b are running before the driver's first step, so the last call made for each of
    // them within a tick decides: a goes on and b ends.
    animationStart(&b);
    Probe driver([&](Probe &, double) {
        animationStop(&a);
        animationStart(&a);
        animationStart(&b);
        animationStop(&b);
        return true;
    });
    animationStart(&a);
    animationStart(&driver);
    clock.tick(7);
    clock.tick(7);
    EXPECT_TRUE(a.animating());
    EXPECT_FALSE(b.animating());
    // How many steps b got before its stop is not fixed here, so the count is only compared with
    // itself after one more tick.
    const size_t bSteps = b.steps.size();
    clock.tick(7);
    EXPECT_EQ(b.steps.size(), bSteps);
    animationStop(&driver);
    animationStop(&a);
    animationStop(&later);
}

TEST(Animation, AnObjectRestartingItselfAndAnsweringFalseStaysRegistered) {
    ManualClock clock;
    int restarts = 0;
    Probe looping([&](Probe &self, double) {
        // The three calls see 0, 1 and 2, so the first two restart the object and the third lets
        // its false answer end it.
        if (restarts++ < 2) {
            animationStart(&self);
        }
        return false;
    });
    animationStart(&looping);
    clock.tick(7);
    EXPECT_TRUE(looping.animating());
    clock.tick(7);
    clock.tick(7);
    EXPECT_EQ(looping.steps.size(), 3u);
    EXPECT_FALSE(looping.animating());
    EXPECT_FALSE(clock.manager().timerActive());

    // Restarted and left running: its destructor takes it off the manager.
    {
        Probe restarting([](Probe &self, double) {
            animationStart(&self);
            return false;
        });
        animationStart(&restarting);
        clock.tick(7);
        EXPECT_EQ(clock.manager().runningCount(), 1);
    }
    EXPECT_EQ(clock.manager().runningCount(), 0);
    EXPECT_FALSE(clock.manager().timerActive());
}

TEST(Animation, AnObjectDestroyedEarlierInATickIsNotStepped) {
    ManualClock clock;
    // Whichever of the two the set visits first, the victim, once deleted by
    // the killer, must never be stepped again.
    auto *victim = new Probe;
    // The killer keeps running after the first tick, and this flag stops it from deleting the
    // victim a second time.
    bool victimAlive = true;
    Probe guard([&](Probe &, double) { return true; });
    Probe killer([&](Probe &, double) {
        if (victimAlive) {
            delete victim;
            victimAlive = false;
        }
        return true;
    });
    animationStart(victim);
    animationStart(&killer);
    animationStart(&guard);
    clock.tick(7);
    clock.tick(7);
    // Three objects were started; the killer and the guard are the two that remain.
    EXPECT_EQ(clock.manager().runningCount(), 2);
    animationStop(&killer);
    animationStop(&guard);
}

TEST(Animation, AnimationOwnsItsFunctionAndStopsOnDestruction) {
    ManualClock clock;
    struct Owner {
        bool tick(double ms) {
            last = ms;
            // A step of 10 answers true, so the animation is still running when its scope closes
            // and only its destruction can take it off the manager.
            return ms < 20;
        }
        double last = 0;
    } owner;
    {
        Animation animation(new AnimationFuncOwned<Owner>(&owner, &Owner::tick));
        animationStart(&animation);
        clock.tick(10);
        EXPECT_EQ(owner.last, 10);
        EXPECT_TRUE(animation.animating());
    }
    EXPECT_EQ(clock.manager().runningCount(), 0);
}

TEST(Animation, ObjectsOutlivingTheManagerDoNothing) {
    // Declared outside the inner scope so that it is still registered when the clock and its
    // manager go away.
    Probe survivor;
    {
        ManualClock clock;
        animationStart(&survivor);
    }
    EXPECT_EQ(animationManager(), nullptr);
    animationStart(&survivor); // no manager: nothing happens
}

TEST(Animation, ValuesAndTransitions) {
    anim::ivalue i(10);
    i.start(15);
    i.update(0.5, easeLinear);
    // Halfway from 10 to 15 is 12.5, which rounds to 13; the negative run below gives -12.5 and
    // -13, so halves round away from zero.
    EXPECT_EQ(i.current, 13);
    i.finish();
    EXPECT_EQ(i.current, 15);
    EXPECT_EQ(i.delta, 0);
    anim::ivalue n(-10);
    n.start(-15);
    n.update(0.5, easeLinear);
    EXPECT_EQ(n.current, -13);

    // The circular curves at one half: 100 * sqrt(1 - 0.25) is 86.6 easing out, and 100 minus that
    // is 13.4 easing in.
    EXPECT_NEAR(easeOutCirc(100, 0.5), 86.6, 0.05);
    EXPECT_NEAR(easeInCirc(100, 0.5), 13.4, 0.05);
    EXPECT_NEAR(easeSineInOut(100, 0.5), 50, 1e-9);

    AnimatedColor color(QColor(0, 0, 0, 255));
    color.start(QColor(255, 255, 255, 0));
    color.update(0.5, easeLinear);
    // Red reaches one half although the end colour is fully transparent, so the channels are
    // blended apart from alpha; premultiplied blending would leave red at 0.
    EXPECT_NEAR(color.current().redF(), 0.5, 0.01);
    EXPECT_NEAR(color.current().alphaF(), 0.5, 0.01);
    color.finish();
    EXPECT_EQ(color.current(), QColor(255, 255, 255, 0));
}

} // namespace

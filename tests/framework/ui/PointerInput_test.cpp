/*
 * Feeds hand-made mouse events to ConsecutiveClickAggregator, GestureTracker, GestureRecogniser
 * and GestureMerger, then checks what their listeners receive. The aggregator reports each press
 * at once and holds back the down and up until the click count is known. The tracker keeps one
 * gesture per press, with distance, speed and direction. The recogniser classifies the tracker's
 * gestures, and the merger averages presses that start close in time. Deliveries that wait on
 * timers are awaited by pumping the message thread with runUntil.
 */
#include "framework/ui/ConsecutiveClickAggregator.h"
#include "framework/ui/GestureRecogniser.h"
#include "framework/ui/GestureTracker.h"
#include "tests/framework/ui/DesktopFixture.h"

#include <vector>

// The click aggregator and the gesture tracker, fed with mouse events made by the test.

namespace
{
using Aggregator = tavrin::ConsecutiveClickAggregator;
using Tracker = tavrin::GestureTracker;

// A single listener call as logged: its kind, the click count it carried, and the screen point
// where the press began.
struct Delivery
{
    juce::String kind;
    int clicks;
    juce::Point<int> downAt;
};

// Logs every aggregator callback in order; kinds() joins kind and count, so a down with two clicks
// reads "down2".
struct RecordingAggregatorListener : Aggregator::Listener
{
    void mousePressed(const Aggregator::Event& e) override
    {
        log.push_back({"pressed", e.event.getNumberOfClicks(), e.mouseDownScreenPosition});
    }
    void mouseDown(const Aggregator::Event& e) override
    {
        log.push_back({"down", e.event.getNumberOfClicks(), e.mouseDownScreenPosition});
    }
    void mouseDrag(const Aggregator::Event& e) override
    {
        log.push_back({"drag", e.event.getNumberOfClicks(), e.mouseDownScreenPosition});
    }
    void mouseUp(const Aggregator::Event& e) override
    {
        log.push_back({"up", e.event.getNumberOfClicks(), e.mouseDownScreenPosition});
    }

    juce::StringArray kinds() const
    {
        juce::StringArray k;
        for (const auto& d : log)
            k.add(d.kind + juce::String(d.clicks));
        return k;
    }
    std::vector<Delivery> log;
};

class PointerInputTest : public tavrin::test::DesktopFixture
{
public:
    // An event on `area` (placed at the screen origin) at a local point, pressed at downAt.
    juce::MouseEvent event(juce::Point<int> at, juce::Point<int> downAt, juce::int64 timeMs, juce::int64 downTimeMs,
                           bool dragged = false)
    {
        // The click count in the event is always 1, so any higher count in a logged delivery comes
        // from the aggregator. Both the event component and the originating component are `area`.
        return {juce::Desktop::getInstance().getMainMouseSource(),
                at.toFloat(),
                juce::ModifierKeys(),
                juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation,
                juce::MouseInputSource::defaultRotation,
                juce::MouseInputSource::defaultTiltX,
                juce::MouseInputSource::defaultTiltY,
                &area,
                &area,
                juce::Time(timeMs),
                downAt.toFloat(),
                juce::Time(downTimeMs),
                1,
                dragged};
    }

    juce::Component area;
};

TEST_F(PointerInputTest, ClicksAreCountedWithinTheDelayAndNearTheFirstPress)
{
    struct Case
    {
        const char* name;
        std::function<void(Aggregator&, PointerInputTest&)> input;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {"single click, delivered when the delay ends",
         [](Aggregator& a, PointerInputTest& t)
         {
             // A single press and release: "pressed1" comes at once, and the down and up only
             // after the wait ends without a second press.
             a.mouseDown(t.event({10, 10}, {10, 10}, 1000, 1000));
             a.mouseUp(t.event({10, 10}, {10, 10}, 1010, 1000));
         },
         {"pressed1", "down1", "up1"}},
        {"double click: one down and one up with two clicks",
         [](Aggregator& a, PointerInputTest& t)
         {
             a.mouseDown(t.event({10, 10}, {10, 10}, 1000, 1000));
             a.mouseUp(t.event({10, 10}, {10, 10}, 1010, 1000));
             // The second press comes 20 ms after the first and 1 pixel away, so it joins the
             // first and the held events go out as two clicks.
             a.mouseDown(t.event({11, 10}, {11, 10}, 1020, 1020));
             a.mouseUp(t.event({11, 10}, {11, 10}, 1030, 1020));
         },
         {"pressed1", "down2", "up2"}},
        {"a second press far away is a press of its own",
         [](Aggregator& a, PointerInputTest& t)
         {
             a.mouseDown(t.event({10, 10}, {10, 10}, 1000, 1000));
             a.mouseUp(t.event({10, 10}, {10, 10}, 1010, 1000));
             // 190 pixels from the first press, so it is not counted with it. Each press gets its
             // own "pressed1" at once, and both pairs of down and up follow later.
             a.mouseDown(t.event({200, 10}, {200, 10}, 1020, 1020));
             a.mouseUp(t.event({200, 10}, {200, 10}, 1030, 1020));
         },
         {"pressed1", "pressed1", "down1", "up1", "down1", "up1"}},
        {"a drag delivers the down at once",
         [](Aggregator& a, PointerInputTest& t)
         {
             a.mouseDown(t.event({10, 10}, {10, 10}, 1000, 1000));
             // A drag ends the wait, so the held down goes out before the drag.
             a.mouseDrag(t.event({30, 10}, {10, 10}, 1010, 1000, true));
             a.mouseUp(t.event({30, 10}, {10, 10}, 1020, 1000, true));
         },
         {"pressed1", "down1", "drag1", "up1"}},
        {"a release without a press goes straight through",
         [](Aggregator& a, PointerInputTest& t) {
             // With nothing pending, a release is passed on as it arrives.
             a.mouseUp(t.event({10, 10}, {10, 10}, 1010, 1000));
         },
         {"up1"}},
    };

    for (const auto& c : cases)
    {
        // Every case gets a fresh aggregator and listener, so nothing is held over between cases.
        Aggregator aggregator(40, 3, 5.0);
        RecordingAggregatorListener listener;
        aggregator.addListener(&listener);
        c.input(aggregator, *this);
        // Held deliveries arrive from the message loop, so it is pumped until none are pending.
        EXPECT_TRUE(runUntil([&] { return aggregator.getNumPending() == 0; })) << c.name;
        EXPECT_EQ(listener.kinds(), c.expected) << c.name;
    }
}

TEST_F(PointerInputTest, ReachingTheClickLimitDeliversWithoutWaiting)
{
    Aggregator aggregator(60000, 2, 5.0);
    RecordingAggregatorListener listener;
    aggregator.addListener(&listener);
    aggregator.mouseDown(event({10, 10}, {10, 10}, 1000, 1000));
    aggregator.mouseUp(event({10, 10}, {10, 10}, 1010, 1000));
    aggregator.mouseDown(event({10, 10}, {10, 10}, 1020, 1020));
    aggregator.mouseUp(event({10, 10}, {10, 10}, 1030, 1020));
    // No pumping is needed: with a limit of 2, the second press delivers at once even though the
    // wait is 60 seconds.
    EXPECT_EQ(listener.kinds(), juce::StringArray({"pressed1", "down2", "up2"}));
    EXPECT_EQ(aggregator.getNumPending(), 0);
}

TEST_F(PointerInputTest, APressOfADeletedComponentIsNeverMatchedAgain)
{
    Aggregator aggregator(60000, 5, 5.0);
    RecordingAggregatorListener listener;
    aggregator.addListener(&listener);
    {
        juce::Component gone;
        // A press on a component that is destroyed at the end of this block.
        aggregator.mouseDown({juce::Desktop::getInstance().getMainMouseSource(),
                              {10, 10},
                              {},
                              1,
                              0,
                              0,
                              0,
                              0,
                              &gone,
                              &gone,
                              juce::Time(1000),
                              {10, 10},
                              juce::Time(1000),
                              1,
                              false});
    }
    aggregator.mouseDown(event({10, 10}, {10, 10}, 1020, 1020));
    // The new press is at the same point within the wait, yet it stays a separate pending press
    // because the earlier one belongs to the deleted component.
    EXPECT_EQ(aggregator.getNumPending(), 2);
}

TEST(GestureTracker, StepsHaveADirectionAndStillnessStopsTheSpeed)
{
    struct Step
    {
        juce::Point<int> step;
        int direction;
    };
    // Diagonals and the zero step resolve to horizontal directions: (2, −2) gives right, (−2, 2)
    // gives left, and (0, 0) gives left.
    const Step steps[] = {{{0, -3}, Tracker::up},   {{0, 3}, Tracker::down},   {{-3, 0}, Tracker::left},
                          {{3, 0}, Tracker::right}, {{2, -2}, Tracker::right}, {{-2, 2}, Tracker::left},
                          {{0, 0}, Tracker::left}};
    for (const auto& s : steps)
        EXPECT_EQ(Tracker::directionOf(s.step), s.direction) << s.step.toString();

    Tracker::Gesture gesture;
    gesture.keepHistory = true;
    // Starts the history by hand at time 0 and (0, 0), before any addSample.
    gesture.samples = {{0, {0, 0}}};
    gesture.addSample(100, {30, 40});
    // Worked: a 30-by-40 step is 50 pixels long (3-4-5), and 50 pixels in 100 ms is 500 pixels per
    // second.
    EXPECT_DOUBLE_EQ(gesture.distance, 50.0);
    EXPECT_DOUBLE_EQ(gesture.speed, 500.0);
    EXPECT_EQ(gesture.lastDirection, Tracker::down);
    gesture.addSample(200, {30, 40}); // still for 0.1 s: speed kept
    EXPECT_DOUBLE_EQ(gesture.speed, 500.0);
    gesture.addSample(401, {30, 40}); // still for more than 0.2 s
    EXPECT_DOUBLE_EQ(gesture.speed, 0.0);
    // Only the start and the (30, 40) sample are stored; the two still samples add nothing.
    EXPECT_EQ(gesture.samples.size(), 2u) << "still samples are not recorded";
}

TEST(GestureTracker, AveragingGesturesOfDifferentDirectionsLeavesNone)
{
    Tracker::Gesture upwards, rightwards;
    // Two equal starting samples are given, so addSample measures from a known point. The upward
    // gesture moves 10 pixels from (10, 10) to (10, 0).
    upwards.samples = {{0, {10, 10}}, {0, {10, 10}}};
    upwards.addSample(100, {10, 0});
    rightwards.samples = {{0, {20, 20}}, {0, {20, 20}}};
    // The rightward gesture moves 20 pixels from (20, 20) to (40, 20).
    rightwards.addSample(100, {40, 20});

    Tracker::Gesture average;
    // Each gesture is merged with its index, and the result is their mean.
    Tracker::mergeInto(average, upwards, 0);
    Tracker::mergeInto(average, rightwards, 1);
    EXPECT_EQ(average.directionDistance, (std::array<double, 5>{1.0, 0.0, 0.0, 0.0, 0.0}));
    // Mean distance (10 + 20) / 2 = 15.
    EXPECT_DOUBLE_EQ(average.distance, (10.0 + 20.0) / 2.0);
    // Mean start ((10 + 20) / 2, (10 + 20) / 2) = (15, 15). Mean end ((10 + 40) / 2, (0 + 20) / 2)
    // = (25, 10).
    EXPECT_EQ(average.samples.front().position, juce::Point<int>(15, 15));
    EXPECT_EQ(average.samples.back().position, juce::Point<int>(25, 10));
    // With unlike directions, the per-direction distances keep only the first entry, and
    // orientation() gives 0.
    EXPECT_EQ(average.orientation(), 0);
}

TEST_F(PointerInputTest, PressesAtOnePlaceButAtDifferentTimesAreSeparateGestures)
{
    struct Recorder : Tracker::Listener
    {
        void gestureEnded(Tracker&, const Tracker::Gesture&) override { ++ended; }
        void allGesturesEnded(Tracker&) override { ++allEnded; }
        int ended = 0, allEnded = 0;
    } recorder;
    Tracker tracker;
    tracker.addListener(&recorder);

    auto mouseDown = event({10, 10}, {10, 10}, 1000, 1000);
    tracker.mouseDown(mouseDown);
    tracker.mouseDrag(event({20, 10}, {10, 10}, 1100, 1000, true));
    ASSERT_EQ(tracker.getGestures().size(), 1u);
    // A drag from (10, 10) to (20, 10) adds 10 pixels to the gesture of the first press.
    EXPECT_DOUBLE_EQ(tracker.getGestures()[0].distance, 10.0);

    // Another press at the same place but pressed at another time: another gesture.
    tracker.mouseDown(event({10, 10}, {10, 10}, 1200, 1200));
    EXPECT_EQ(tracker.getGestures().size(), 2u);
    EXPECT_EQ(tracker.getNumUnfinished(), 2);
    // The release carries the first press's time and position, so it ends the first gesture only;
    // allGesturesEnded waits for the second.
    tracker.mouseUp(event({20, 10}, {10, 10}, 1300, 1000, true));
    EXPECT_EQ(recorder.allEnded, 0);
    tracker.mouseUp(event({10, 10}, {10, 10}, 1300, 1200));
    EXPECT_EQ(recorder.ended, 2);
    // Both gestures have ended once, then a single allGesturesEnded follows, and the tracker holds
    // no gestures.
    EXPECT_EQ(recorder.allEnded, 1);
    EXPECT_TRUE(tracker.getGestures().empty());
}

} // namespace

namespace
{
// Counts long presses and ends of gestures, and records the recogniser's kind at each change.
struct RecognitionLog : tavrin::GestureRecogniser::Listener
{
    void longPressed(tavrin::GestureRecogniser&) override { ++longPresses; }
    void gestureChanged(tavrin::GestureRecogniser& r) override { kinds.add(r.getKind()); }
    void gestureOver(tavrin::GestureRecogniser&) override { ++overs; }
    int longPresses = 0, overs = 0;
    juce::Array<int> kinds;
};

// All three periods are set to 50 ms, so timed recognitions such as the long press happen quickly
// under runUntil.
tavrin::GestureRecogniser::Tuning quickTuning()
{
    tavrin::GestureRecogniser::Tuning tuning;
    tuning.periodMs = {50, 50, 50};
    return tuning;
}

TEST_F(PointerInputTest, AStillPressBecomesALongPressAfterItsPeriod)
{
    tavrin::GestureRecogniser recogniser(quickTuning());
    RecognitionLog log;
    recogniser.addListener(&log);
    auto& tracker = recogniser.getTracker();

    tracker.mouseDown(event({10, 10}, {10, 10}, 1000, 1000));
    EXPECT_EQ(recogniser.getKind(), tavrin::GestureRecogniser::press);
    // The long press is raised from the message loop after the period, so it is awaited.
    ASSERT_TRUE(runUntil([&] { return log.longPresses == 1; }));
    EXPECT_TRUE(recogniser.isLongPress());

    // A move of 1 pixel keeps the press a press, even after it has become a long one.
    tracker.mouseDrag(event({11, 10}, {10, 10}, 1400, 1000, true)); // within the tap distance
    EXPECT_EQ(recogniser.getKind(), tavrin::GestureRecogniser::press);
    tracker.mouseUp(event({11, 10}, {10, 10}, 1500, 1000, true));
    EXPECT_EQ(log.overs, 1);
    // After release the gesture is over once, and the kind falls back to noKind.
    EXPECT_EQ(recogniser.getKind(), tavrin::GestureRecogniser::noKind);
}

TEST_F(PointerInputTest, TwoPointersMovingApartPinchOutAndTogetherPinchIn)
{
    struct Case
    {
        int spread; // pixels each pointer moves away from the other (negative: towards)
        bool scalesUp;
    };
    // The pointers start 200 pixels apart on one row. A spread of 30 ends them 260 apart, and −30
    // ends them 140 apart.
    for (const Case c : {Case{30, true}, Case{-30, false}})
    {
        tavrin::GestureRecogniser recogniser(quickTuning());
        auto& tracker = recogniser.getTracker();
        tracker.mouseDown(event({100, 100}, {100, 100}, 1000, 1000));
        tracker.mouseDown(event({300, 100}, {300, 100}, 1001, 1001));
        tracker.mouseDrag(event({100 - c.spread, 100}, {100, 100}, 1100, 1000, true));
        tracker.mouseDrag(event({300 + c.spread, 100}, {300, 100}, 1101, 1001, true));

        EXPECT_EQ(recogniser.getKind(), tavrin::GestureRecogniser::pinch) << c.spread;
        // Moving apart gives a scale above 1, and moving together gives one below 1.
        EXPECT_EQ(recogniser.getScale() > 1.0, c.scalesUp) << recogniser.getScale();
        EXPECT_EQ(recogniser.getOrientation(), 1) << "both horizontal";
        EXPECT_EQ(recogniser.getMaxPointers(), 2);
    }
}

TEST_F(PointerInputTest, ALongFastStrokeIsASwipeAndASlowOneADrag)
{
    struct Case
    {
        juce::int64 durationMs;
        int kind;
    };
    for (const Case c : {Case{50, tavrin::GestureRecogniser::swipe}, Case{4000, tavrin::GestureRecogniser::drag}})
    {
        tavrin::GestureRecogniser recogniser(quickTuning());
        auto& tracker = recogniser.getTracker();
        // 60 mm to the right, in one step, at the display's own density.
        const int length = juce::roundToInt(tavrin::millimetresToPixels(60.0, {100, 100}));
        tracker.mouseDown(event({100, 100}, {100, 100}, 1000, 1000));
        // The same length covered in 50 ms is fast enough for a swipe, while in 4000 ms it stays a
        // drag.
        tracker.mouseDrag(event({100 + length, 100}, {100, 100}, 1000 + c.durationMs, 1000, true));
        EXPECT_EQ(recogniser.getKind(), c.kind) << c.durationMs;
        EXPECT_EQ(recogniser.getDirection(), tavrin::GestureTracker::right);
    }
}
} // namespace

namespace
{
// Records the pointer count of each merged start and end, and the first and last positions of the
// averaged gesture.
struct MergeLog : tavrin::GestureMerger::Listener
{
    void startMerged(tavrin::GestureMerger&, int count, const tavrin::GestureTracker::Gesture& g) override
    {
        starts.add(count);
        startAt = g.samples.front().position;
    }
    void endMerged(tavrin::GestureMerger&, int count, const tavrin::GestureTracker::Gesture& g) override
    {
        ends.add(count);
        endAt = g.samples.back().position;
    }
    juce::Array<int> starts, ends;
    juce::Point<int> startAt, endAt;
};

TEST_F(PointerInputTest, PressesCloseInTimeMergeIntoOneAveragedStartAndEnd)
{
    // The presses below are 5 ms apart, inside the 40 passed here, so they count as one merged
    // gesture.
    tavrin::GestureMerger merger(40);
    MergeLog log;
    merger.addListener(&log);
    auto& tracker = merger.getTracker();

    tracker.mouseDown(event({100, 100}, {100, 100}, 1000, 1000));
    tracker.mouseDown(event({200, 300}, {200, 300}, 1005, 1005));
    // The merged start is delivered from the message loop, not inside mouseDown.
    ASSERT_TRUE(runUntil([&] { return !log.starts.isEmpty(); }));
    EXPECT_EQ(log.starts, juce::Array<int>({2}));
    // Averaged start: ((100 + 200) / 2, (100 + 300) / 2) = (150, 200).
    EXPECT_EQ(log.startAt, juce::Point<int>(150, 200));
    EXPECT_TRUE(log.ends.isEmpty()) << "the pointers are still down";

    tracker.mouseUp(event({110, 100}, {100, 100}, 1100, 1000, true));
    tracker.mouseUp(event({210, 300}, {200, 300}, 1100, 1005, true));
    // The end comes with the last release, without waiting. The averaged end is ((110 + 210) / 2,
    // (100 + 300) / 2) = (160, 200).
    EXPECT_EQ(log.ends, juce::Array<int>({2}));
    EXPECT_EQ(log.endAt, juce::Point<int>(160, 200));
}
} // namespace

// The host's handler calls and the views' input events on a display built
// with a fuzzed node count, last view id and display area: ids, indexes,
// counts, areas and the 26 words of every event record are untrusted. Counts
// up to INT_MAX come with a build that stops early (view ids near INT_MAX,
// or no background element), as a host running out of ids or the UI library
// failing would make it.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_host.h"

namespace {

using FerrinComponentInterface::NodeEvent;
using FerrinComponentInterface::Rect;

/// At most this many nodes are built, however large the count.
constexpr int kMostNodes = 16;

// Returns a coordinate in one of four forms, chosen by the input: an integer in -2000..2000, any
// float the provider makes, a float in -1e10..1e10, or any int converted to float.
float consumeCoordinate(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return static_cast<float>(input.ConsumeIntegralInRange<int>(-2000, 2000));
    case 1:
        return input.ConsumeFloatingPoint<float>();
    case 2:
        return input.ConsumeFloatingPointInRange<float>(-1e10f, 1e10f);
    default:
        return static_cast<float>(input.ConsumeIntegral<int>());
    }
}

/// A view id: mostly one the display handed out, sometimes any int.
int consumeViewId(FuzzedDataProvider& input, int lastViewId) {
    // Half the time the id is any int, whether or not the display handed it out.
    if (input.ConsumeBool()) return input.ConsumeIntegral<int>();
    // Summing in long long keeps lastViewId + offset from overflowing int. The offset is at most 3
    // * 16 + 2 = 50, so INT_MAX - 10 + 50 clamps to INT_MAX.
    const long long id = static_cast<long long>(lastViewId) +
                         input.ConsumeIntegralInRange<int>(0, 3 * kMostNodes + 2);
    return id > INT_MAX ? INT_MAX : static_cast<int>(id);
}

// Every word starts as raw input. Then, each by its own coin flip, the kind word may become one of
// the four listed values and the view id word may become an id near the display's own.
NodeEvent consumeEvent(FuzzedDataProvider& input, int lastViewId) {
    NodeEvent event;
    for (auto& word : event.words) word = input.ConsumeIntegral<int32_t>();
    static const int kinds[] = {5, 7, 8, 15};
    if (input.ConsumeBool())
        event.words[NodeEvent::kKindWord] = kinds[input.ConsumeIntegralInRange<int>(0, 3)];
    if (input.ConsumeBool()) event.words[NodeEvent::kViewIdWord] = consumeViewId(input, lastViewId);
    return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzHost::Host fixture;
    auto& slots = fixture.displayManager.slots;

    int nodeCount = input.ConsumeIntegral<int>();
    int lastViewId = input.ConsumeIntegral<int>();
    // stop 1 refuses the background element, so the build stops early and nodeCount is left
    // unbounded. stop 2 keeps a large count but sets lastViewId so that ids run out. Any other
    // case with a count above kMostNodes is reduced modulo 17.
    const int stop = input.ConsumeIntegralInRange<int>(0, 2);
    if (stop == 1) fixture.ui.refusedElements.insert("FilledRegShape");
    if (stop == 2 && nodeCount > kMostNodes) {
        // Ids run out near INT_MAX after at most kMostNodes nodes.
        lastViewId = INT_MAX - 2 * input.ConsumeIntegralInRange<int>(0, kMostNodes) - 2;
    } else if (stop != 1 && nodeCount > kMostNodes) {
        // For example, 100 % 17 = 15. Negative counts are not above kMostNodes, so they pass
        // through unchanged.
        nodeCount = nodeCount % (kMostNodes + 1);
    }
    fixture.displayManager.lastViewId = lastViewId;
    fixture.displayManager.displayRect = {consumeCoordinate(input), consumeCoordinate(input),
                                          consumeCoordinate(input), consumeCoordinate(input)};
    // The window is refused on one input in sixteen (value 0 of 0..15).
    fixture.ui.refuseWindows = input.ConsumeIntegralInRange<int>(0, 15) == 0;
    fixture.load();
    fixture.createDisplay(nodeCount);
    // An empty relayout slot means no display was built, so no handler can be driven.
    if (slots.relayout.empty()) return 0;

    // Runs at most 64 steps, and stops early once the input is used up.
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 17)) {
        case 0:
            slots.relayout(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(),
                           input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
            break;
        case 1:
            slots.relayout(input.ConsumeIntegralInRange<int>(-100, 100),
                           input.ConsumeIntegralInRange<int>(-100, 100),
                           input.ConsumeIntegralInRange<int>(-2000, 2000),
                           input.ConsumeIntegralInRange<int>(-2000, 2000));
            break;
        case 2:
            // The index ranges from two below zero to one past kMostNodes, reaching both sides of
            // the built nodes.
            slots.selectView(input.ConsumeIntegralInRange<int>(-2, kMostNodes + 1),
                             input.ConsumeIntegral<int>());
            break;
        case 3:
            slots.selectView(input.ConsumeIntegral<int>(), 0);
            break;
        case 4:
            slots.viewIdAt(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
            slots.nodeIndexOf(consumeViewId(input, lastViewId));
            break;
        case 5:
            slots.viewHandle(consumeViewId(input, lastViewId));
            slots.setViewValue(consumeViewId(input, lastViewId), input.ConsumeIntegral<int>());
            slots.setViewValueFlag(consumeViewId(input, lastViewId), input.ConsumeIntegral<int>());
            break;
        case 6:
            slots.viewBounds(consumeViewId(input, lastViewId));
            slots.viewAltBounds(consumeViewId(input, lastViewId));
            break;
        case 7:
            slots.showNodeImage(consumeViewId(input, lastViewId), input.ConsumeBool());
            // Runs the tasks that the image request posted, so their work happens within this
            // step.
            fixture.framework.runTasks();
            break;
        case 8:
            slots.nodeTotal();
            slots.selectedViewId();
            slots.selectedViewHandle();
            slots.queryTrue();
            slots.queryZero(input.ConsumeIntegral<int>());
            break;
        case 9:
        case 10: {
            const NodeEvent event = consumeEvent(input, lastViewId);
            // The view is picked only when at least one exists; with zero views, count - 1 would
            // wrap and give no valid range.
            const size_t count = fixture.ui.views.size();
            if (count > 0)
                fixture.ui.views[input.ConsumeIntegralInRange<size_t>(0, count - 1)].deliver(event);
            break;
        }
        case 11:
            fixture.ui.display.deliver(consumeEvent(input, lastViewId));
            break;
        case 12:
            fixture.call("SetSplitNum",
                         "{\"num\":" + std::to_string(input.ConsumeIntegral<int>()) + "}");
            break;
        case 13:
            // Unlike case 12, the count is kept between 0 and kMostNodes + 1.
            fixture.call(
                "SetSplitNum",
                "{\"num\":" + std::to_string(input.ConsumeIntegralInRange<int>(0, kMostNodes + 1)) +
                    "}");
            break;
        case 14:
            fixture.call("SetSplitRowAndCol",
                         "{\"row\":" + std::to_string(input.ConsumeIntegral<int>()) +
                             ",\"col\":" + std::to_string(input.ConsumeIntegral<int>()) + "}");
            break;
        case 15:
            fixture.call(input.ConsumeBool() ? "SetFullscreen" : "ExitFullscreen", "{}");
            break;
        case 16:
            // Replaces the display area in mid-run; later relayouts and calls see the new
            // rectangle.
            fixture.displayManager.displayRect = {
                consumeCoordinate(input), consumeCoordinate(input), consumeCoordinate(input),
                consumeCoordinate(input)};
            break;
        default:
            // Null events go to the first view (when there is one) and to the display.
            fixture.ui.views.empty() ? void() : (void)fixture.ui.views.front().deliver(nullptr);
            fixture.ui.display.deliver(nullptr);
            break;
        }
    }
    return 0;
}

// The display following the host's signals, filling the display manager's
// slots, publishing its methods and building its nodes on the task thread.
#include "tests/display_fixture.h"

#include "simulated_host/realtime_stream_manager.h"

namespace DisplayTest {
namespace {

using Calls = std::vector<std::string>;

// The log text for the unscoped service look-ups, with an empty scope before the '|'.
const char kWinEventManagerLookUp[] =
    "queryObject |struct FerrinComponentInterface::IWinEventManagerSet";
const char kDisplayManagerLookUp[] =
    "queryObject |struct FerrinComponentInterface::IMultiNodeDisplayMgrSet";
const char kRemoteDeviceLookUp[] =
    "queryObject |struct FerrinComponentInterface::IRemoteDeviceMgrSet";

using DisplayWiringTest = DisplayFixture;

// Loading registers the display object and connects the load and plugin signals at once. The
// display creation signal is connected only on "ImplComLoaded", which also looks up customer
// information.
TEST_F(DisplayWiringTest, RegistersItselfAndFollowsTheHostSignals) {
    ASSERT_TRUE(module.ready());
    module.LoadImplObjects(&framework.context, nullptr);
    const Calls calls = log.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "registerObject |class Tamsel::CMultiNodeVideoDisplay"),
              calls.end());
    EXPECT_GE(framework.handlerCount("ImplComLoaded"), 1);
    EXPECT_GE(framework.handlerCount("PluginInitializedSignal"), 1);
    EXPECT_EQ(framework.handlerCount("UserDisplayCreateSignal"), 0);

    log.clear();
    framework.raiseSignal("ImplComLoaded");
    EXPECT_EQ(framework.handlerCount("UserDisplayCreateSignal"), 1);
    EXPECT_EQ(callsStartingWith("connectSignal UserDisplayCreateSignal").size(), 1u);
    EXPECT_FALSE(callsStartingWith("queryObject |struct FerrinComponentInterface::ICustomerInfoSet")
                     .empty());
}

// For the target "Customer", the handler looks up both managers, registers five methods and then
// posts the build. The fourth argument is the node count.
TEST_F(DisplayWiringTest, DisplayCreationForCustomerWiresPublishesAndPosts) {
    load();
    log.clear();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "ignored", "Other", 4);
    EXPECT_EQ(
        log.calls(),
        (Calls{kWinEventManagerLookUp, kDisplayManagerLookUp, "registerMethod SetSplitNum 0",
               "registerMethod SetFullscreen 0", "registerMethod ExitFullscreen 0",
               "registerMethod SetSplitRowAndCol 0", "registerMethod OpenPath 0", "postTask"}));
    // The nodes are built only when this task runs.
    EXPECT_EQ(framework.pendingTasks(), 1u);

    auto& slots = displayManager.slots;
    // Each display manager slot listed here has been filled by the module.
    for (bool empty :
         {slots.relayout.empty(), slots.selectedViewId.empty(), slots.selectedViewHandle.empty(),
          slots.viewHandle.empty(), slots.selectView.empty(), slots.nodeTotal.empty(),
          slots.queryTrue.empty(), slots.setViewValue.empty(), slots.setViewValueFlag.empty(),
          slots.viewBounds.empty(), slots.viewAltBounds.empty(), slots.viewIdAt.empty(),
          slots.nodeIndexOf.empty(), slots.queryZero.empty(), slots.showNodeImage.empty()}) {
        EXPECT_FALSE(empty);
    }
    // The window event operations are the window event manager's own.
    log.clear();
    // These two slots pass their arguments to the window event manager and return its answers
    // unchanged.
    EXPECT_EQ(slots.winEventOpA(2, 3), 5);
    EXPECT_EQ(slots.winEventOpB(2, 3), -1);
    EXPECT_EQ(log.calls(), (Calls{"winEventOpA 2 3", "winEventOpB 2 3"}));
    EXPECT_TRUE(slots.queryTrue());
    EXPECT_EQ(slots.queryZero(7), 0);
}

TEST_F(DisplayWiringTest, OnlyExactlyCustomerIsAddressed) {
    load();
    // The target is compared exactly: case, spaces, a prefix, a longer name and the empty string
    // all leave the handler doing nothing.
    for (const char* target : {"customer", "Customer ", "Custome", "CustomerX", "", " Customer"}) {
        log.clear();
        framework.raiseSignal("UserDisplayCreateSignal", target, "", "Customer", 4);
        EXPECT_TRUE(log.calls().empty()) << '"' << target << '"';
    }
    // A null target is ignored too, and no build is posted.
    framework.raiseSignal("UserDisplayCreateSignal", nullptr, "", "Customer", 4);
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(framework.pendingTasks(), 0u);
}

// Only one exact customer name in the third argument hooks the remote device notifications. Near
// misses, the empty string and null hook nothing.
TEST_F(DisplayWiringTest, OnlyExactlyLumacrestGetsTheRemoteDeviceHook) {
    auto& remote = framework.provide<FerrinComponentInterface::IRemoteDeviceMgrSet>();
    load();
    for (const char* customer :
         {"Lumacrest ", "LumacrestX", "lumacrest", "Lumacres", "", "Customer"}) {
        log.clear();
        framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", customer, 1);
        EXPECT_TRUE(callsStartingWith(kRemoteDeviceLookUp).empty()) << customer;
        EXPECT_TRUE(remote.remoteNotify.empty()) << customer;
    }
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", nullptr, 1);
    EXPECT_TRUE(remote.remoteNotify.empty());

    log.clear();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Lumacrest", 1);
    const Calls calls = log.calls();
    ASSERT_GE(calls.size(), 3u);
    // With that name, the remote device look-up comes third, right after the two manager look-ups.
    EXPECT_EQ(calls[2], kRemoteDeviceLookUp);
    EXPECT_FALSE(remote.remoteNotify.empty());
    // No stream manager yet: the notification is dropped.
    log.clear();
    // Without a stream manager, the notification answers 0 and reaches no host object.
    EXPECT_EQ(remote.remoteNotify(1, 2, 3, 4), 0);
    EXPECT_TRUE(log.calls().empty());
}

// "PluginInitializedSignal" asks the customer information for its scope name and looks up the
// realtime stream manager under that scope. An empty name or no name looks up nothing.
TEST_F(DisplayWiringTest, ScopeNameDecidesTheStreamManagerLookUp) {
    SimulatedHost::RealtimeStreamManager streams(framework, "site-7");
    auto& remote = framework.provide<FerrinComponentInterface::IRemoteDeviceMgrSet>();

    // Before "ImplComLoaded" there is no customer information: no look-up.
    ASSERT_TRUE(module.ready());
    module.LoadImplObjects(&framework.context, nullptr);
    log.clear();
    // Customer information is fetched only on "ImplComLoaded", so setting the scope has no effect
    // yet.
    customerInfo.scopeName = "site-7";
    framework.raiseSignal("PluginInitializedSignal");
    EXPECT_TRUE(log.calls().empty());

    framework.raiseSignal("ImplComLoaded");
    // Sets the scope name, raises the plugin signal and returns the calls that followed.
    const auto lookUpAfter = [&](std::optional<std::string> scopeName) {
        customerInfo.scopeName = scopeName;
        log.clear();
        framework.raiseSignal("PluginInitializedSignal");
        return log.calls();
    };
    EXPECT_EQ(lookUpAfter(std::string()), (Calls{"getScopeName"}));
    EXPECT_EQ(lookUpAfter(std::nullopt), (Calls{"getScopeName"}));
    EXPECT_EQ(lookUpAfter(std::string("site-7")),
              (Calls{"getScopeName",
                     "queryObject site-7|struct FerrinComponentInterface::IRealtimeStreamMgrSet"}));
    // With getScopeName unbound, not even the query is made.
    customerInfo.slots.getScopeName = {};
    EXPECT_EQ(lookUpAfter(std::string("site-7")), Calls{});

    // The stream manager found earlier under "site-7" is the one that now receives the
    // notifications.
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Lumacrest", 1);
    log.clear();
    EXPECT_EQ(remote.remoteNotify(1, 2, 3, 4), 0);
    // The first two arguments reach the stream manager, and the answer is still 0.
    EXPECT_EQ(log.calls(), (Calls{"handleRemoteNotify 1 2"}));
}

// A failed look-up ends the creation handler at that point, with no methods registered and no
// build posted.
TEST_F(DisplayWiringTest, MissingServiceEndsTheHandlerWhereTheLookUpFailed) {
    framework.withdraw("", "struct FerrinComponentInterface::IMultiNodeDisplayMgrSet");
    load();
    log.clear();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", 4);
    EXPECT_EQ(log.calls(), (Calls{kWinEventManagerLookUp, kDisplayManagerLookUp}));
    EXPECT_EQ(framework.pendingTasks(), 0u);

    // A look-up answered with a pointer to nothing leaves nothing to fill or build on.
    framework.provideEmpty<FerrinComponentInterface::IMultiNodeDisplayMgrSet>();
    log.clear();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", 4);
    EXPECT_EQ(callsStartingWith("registerMethod").size(), 5u);
    log.clear();
    EXPECT_EQ(framework.runTasks(), 1);
    EXPECT_TRUE(log.calls().empty());

    // Without customer information "ImplComLoaded" still attaches the signal.
    SimulatedHost::HostFramework bare;
    module.LoadImplObjects(&bare.context, nullptr);
    // Without customer information the signal is still connected, yet the later signals post no
    // build.
    bare.raiseSignal("ImplComLoaded");
    EXPECT_EQ(bare.handlerCount("UserDisplayCreateSignal"), 1);
    bare.raiseSignal("PluginInitializedSignal");
    bare.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Lumacrest", 4);
    EXPECT_EQ(bare.pendingTasks(), 0u);
}

TEST_F(DisplayWiringTest, BuildsOneNodeInTheGivenOrderOfCalls) {
    load();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", 1);
    log.clear();
    framework.runTasks();
    // View ids follow getLastViewId: base 101, image 102, overlay 103. The frame is made after
    // every node. The first layout gives the lone node the whole area and hides the overlay view,
    // its elements and the frame.
    const Calls expected = {
        "getLastViewId", "getDisplayView", "display.setEventHandler", "display.surface",
        "surface.createElement FilledRegShape -> element1", "element1.setColor 127 127 127 1",
        // the node: base view
        "display.surface", "surface.childContainer", "getFactoryFunction Tessaron|CreateView",
        "CreateView -> view1", "view1.window", "window1.attach container 4 101",
        "container.addChild window1", "view1.createElement FilledRegShape -> element2",
        "element2.setColor 4 4 4 1",
        // image view
        "getFactoryFunction Tessaron|CreateView", "CreateView -> view2", "view2.setEventHandler",
        "view2.window", "window2.attach container 4 102", "container.addChild window2",
        "view2.createElement ImageShape -> element3", "element3.setColor 4 4 4 1",
        "element3.setImageFile background.png", "view2.createElement TextEle -> element4",
        "element4.setColor 4 4 4 1",
        // overlay view
        "getFactoryFunction Tessaron|CreateView", "CreateView -> view3", "view3.setEventHandler",
        "view3.window", "window3.attach container 4 103", "container.addChild window3",
        "view3.createElement FilledRegShape -> element5", "element5.setColor 65 65 65 1",
        "view3.createElement TextEle -> element6", "view3.createElement TextEle -> element7",
        "nodeCreated 0 0",
        // the frame, after the nodes
        "display.surface", "surface.createElement FrameRegShape -> element8",
        "element8.setColor 0 255 0 1",
        // the first layout: one node alone over the whole area, no frame
        "getDisplayRect", "display.setGeometry 0 0 800 600", "element1.setGeometry 0 0 800 600",
        "view2.setGeometry 0 0 800 600", "element3.setGeometry 0 0 800 600",
        "element4.setGeometry 0 0 800 600", "view1.setGeometry 0 0 800 600",
        "element2.setGeometry 0 0 800 600", "view3.setGeometry 0 0 0 0",
        "element5.setGeometry 0 0 0 0", "element6.setGeometry 0 0 0 0",
        "element7.setGeometry 0 0 0 0", "element8.setGeometry 0 0 0 0", "display.layoutDone",
        "nodesReady 1 1"};
    // Comparing the whole list also fixes the order of every step.
    EXPECT_EQ(log.calls(), expected);
}

// Each node takes two ids after the last view id: base 101 + 2k, image 102 + 2k, overlay 103 + 2k.
// Node k's overlay therefore shares its id with node k + 1's base view.
TEST_F(DisplayWiringTest, NumbersViewsByTwoPerNodeAndFindsNodesByImageViewId) {
    load();
    log.clear();
    createDisplay(4);
    ASSERT_EQ(ui.views.size(), 12u);
    const int expectedIds[4][3] = {
        {101, 102, 103}, {103, 104, 105}, {105, 106, 107}, {107, 108, 109}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(baseView(k).windowObject.viewId, expectedIds[k][0]);
        EXPECT_EQ(imageView(k).windowObject.viewId, expectedIds[k][1]);
        EXPECT_EQ(overlayView(k).windowObject.viewId, expectedIds[k][2]);
    }
    EXPECT_EQ(callsStartingWith("node"),
              (Calls{"nodeCreated 0 0", "nodeCreated 1 0", "nodeCreated 2 0", "nodeCreated 3 0",
                     "nodesReady 4 1"}));
    // The factory is resolved once per view: 3 x 4 = 12.
    EXPECT_EQ(callsStartingWith("getFactoryFunction").size(),
              12u);  // resolved afresh for each view

    auto& slots = displayManager.slots;
    EXPECT_EQ(slots.nodeIndexOf(104), 1);
    EXPECT_EQ(slots.nodeIndexOf(103), -1);  // shared by an overlay and a base view
    EXPECT_EQ(slots.nodeIndexOf(0), 0);
    // nodeTotal is the count given to the build.
    EXPECT_EQ(slots.nodeTotal(), 4);
}

// The grid side is the truncated square root of the count. A count of 5 gives side 2 and hides the
// fifth node; 10 gives side 3 and hides the tenth.
TEST_F(DisplayWiringTest, GridSideIsTheTruncatedSquareRootOfTheCount) {
    struct Case {
        int count;
        Geometry firstNode;
        Geometry lastNode;
    };
    const Case cases[] = {
        {1, {0, 0, 800, 600}, {0, 0, 800, 600}},     {4, {1, 1, 398, 298}, {401, 301, 398, 298}},
        {5, {1, 1, 398, 298}, {0, 0, 0, 0}},  // the fifth node lies outside the 2 x 2 grid
        {9, {1, 1, 264, 198}, {533, 401, 264, 198}}, {10, {1, 1, 264, 198}, {0, 0, 0, 0}},
    };
    // A fresh host for each case, so builds do not add up.
    for (const Case& c : cases) {
        SimulatedHost::HostFramework otherHost;
        SimulatedHost::UiLibrary otherUi(otherHost);
        SimulatedHost::DisplayManager otherManager(otherHost, &otherUi.display);
        SimulatedHost::WindowEventManager otherEvents(otherHost);
        module.LoadImplObjects(&otherHost.context, nullptr);
        otherHost.raiseSignal("ImplComLoaded");
        otherHost.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", c.count);
        otherHost.runTasks();
        ASSERT_EQ(otherUi.views.size(), 3u * c.count);
        // views[1] is the first node's image view, and views[3(count - 1) + 1] is the last node's.
        EXPECT_EQ(otherUi.views[1].geometry, c.firstNode) << c.count;
        EXPECT_EQ(otherUi.views[3 * (c.count - 1) + 1].geometry, c.lastNode) << c.count;
        EXPECT_EQ(otherManager.slots.nodeTotal(), c.count);
    }
}

// Counts of zero or below, INT_MIN included, create no view yet still report nodesReady with zero
// nodes.
TEST_F(DisplayWiringTest, CountsOfZeroAndBelowBuildNoNode) {
    load();
    for (int count : {0, -3, std::numeric_limits<int>::min()}) {
        log.clear();
        createDisplay(count);
        EXPECT_TRUE(callsStartingWith("CreateView").empty()) << count;
        EXPECT_EQ(callsStartingWith("nodesReady"), (Calls{"nodesReady 0 1"})) << count;
    }
    // With no node, id 0 gets no index and nothing is selected.
    EXPECT_EQ(displayManager.slots.nodeIndexOf(0), -1);
    EXPECT_EQ(displayManager.slots.selectedViewId(), -1);
}

// A second build appends its nodes, and their indexes start again from 0. Ids of both builds stay
// findable, while nodeTotal is the latest build's count.
TEST_F(DisplayWiringTest, SecondBuildAppendsNodesWhoseIndexesStartAgain) {
    load();
    createDisplay(2);
    // The second build's ids start at 201.
    displayManager.lastViewId = 200;
    log.clear();
    createDisplay(3);
    // 2 + 3 nodes in all.
    EXPECT_EQ(callsStartingWith("nodesReady"), (Calls{"nodesReady 5 1"}));
    auto& slots = displayManager.slots;
    EXPECT_EQ(slots.nodeIndexOf(104), 1);  // first build
    EXPECT_EQ(slots.nodeIndexOf(202), 0);  // second build
    EXPECT_EQ(slots.nodeIndexOf(206), 2);
    EXPECT_EQ(slots.nodeTotal(), 3);
    // The second build creates its own background and frame again.
    EXPECT_EQ(callsStartingWith("surface.createElement").size(), 2u);
}

// Ids are checked before each node. From INT_MAX - 6, nodes 0 and 1 use ids up to INT_MAX - 1, and
// node 2's overlay would need INT_MAX + 1, so the build stops at two nodes.
TEST_F(DisplayWiringTest, LastViewIdNearTheIntRangeEndsTheBuildBeforeIdsOverflow) {
    load();
    displayManager.lastViewId = std::numeric_limits<int>::max() - 6;
    log.clear();
    createDisplay(4);
    // Ids max-5 .. max-1 fit two nodes; the third would reach past max.
    EXPECT_EQ(callsStartingWith("node"),
              (Calls{"nodeCreated 0 0", "nodeCreated 1 0", "nodesReady 2 1"}));
    EXPECT_EQ(displayManager.slots.nodeIndexOf(std::numeric_limits<int>::max() - 2), 1);
}

// Node k's image id is lastViewId + 2 + 2k; for -3 that gives -1, 1, 3 and 5. Every node is still
// found by its image id and its handle.
TEST_F(DisplayWiringTest, ViewIdsAroundZeroKeepEveryNodeFindable) {
    // The last view id -3, -2 or -1 puts an id of 0 on node 0's views.
    for (int lastViewId : {-3, -2, -1}) {
        SimulatedHost::HostFramework otherHost;
        SimulatedHost::UiLibrary otherUi(otherHost);
        SimulatedHost::DisplayManager otherManager(otherHost, &otherUi.display);
        SimulatedHost::WindowEventManager otherEvents(otherHost);
        otherManager.lastViewId = lastViewId;
        module.LoadImplObjects(&otherHost.context, nullptr);
        otherHost.raiseSignal("ImplComLoaded");
        otherHost.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", 4);
        otherHost.runTasks();
        for (int k = 0; k < 4; ++k) {
            const int imageId = lastViewId + 2 + 2 * k;
            EXPECT_EQ(otherManager.slots.nodeIndexOf(imageId), k) << lastViewId << " node " << k;
            // views[3k + 1] is node k's image view.
            EXPECT_EQ(otherManager.slots.viewHandle(imageId),
                      otherUi.views.at(3 * k + 1).handleValue);
        }
        EXPECT_EQ(otherManager.slots.nodeIndexOf(0), 0);  // the smallest image view id
    }
}

// Only two of INT_MAX nodes are built, yet the grid side stays the square root of the count,
// 46340.
TEST_F(DisplayWiringTest, HugeCountWithABuildThatStopsEarlyLaysOutTheBuiltNodesOnly) {
    // Two nodes fit below INT_MAX, and the build stops there: every later
    // pass ends at the last built node, whatever the square of the count.
    constexpr int kMax = std::numeric_limits<int>::max();
    displayManager.lastViewId = kMax - 6;
    // Cells of 4 x 2 in the 46340 x 46340 grid of the count.
    displayManager.displayRect = {0, 0, 46340 * 4, 46340 * 2};
    load();
    createDisplay(kMax);
    ASSERT_EQ(callsStartingWith("nodesReady"), (Calls{"nodesReady 2 1"}));
    const Geometry first{1, 1, 2, 0}, second{5, 1, 2, 0};
    EXPECT_EQ(imageView(0).geometry, first);
    EXPECT_EQ(imageView(1).geometry, second);
    // The frame covers node 0's whole 4 x 2 cell.
    EXPECT_EQ(frame().geometry, (Geometry{0, 0, 4, 2}));
    // Repeated layouts must give the same geometry every time.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(displayManager.slots.relayout(0, 0, 46340 * 4, 46340 * 2));
    }
    EXPECT_EQ(imageView(1).geometry, second);
    // Enlarge and restore lay out again with the same grid.
    EXPECT_TRUE(imageView(1).deliver(event(7, kMax - 2)));
    // Enlarged, node 1 covers the whole area.
    EXPECT_EQ(imageView(1).geometry, (Geometry{0, 0, 46340 * 4, 46340 * 2}));
    EXPECT_TRUE(imageView(1).deliver(event(8, kMax - 2)));
    EXPECT_EQ(imageView(1).geometry, second);
    EXPECT_EQ(imageView(0).geometry, first);
}

// Whatever the UI library fails to deliver, the display builds what it can
// and no later operation reaches a missing object.
TEST_F(DisplayWiringTest, EveryOperationStaysSafeWhenTheUiLibraryFails) {
    // Each case breaks one part of the UI library before loading. It names the nodesReady entry to
    // expect, or null when the build stops before any node.
    struct Case {
        const char* name;
        void (*script)(DisplayHost&);
        const char* nodesReady;  // null: the build stops before any node
    };
    // A missing display view, getter, surface or background stops the build before the nodes. A
    // missing view, window or element still reports four nodes.
    const Case cases[] = {
        {"no display view", [](DisplayHost& f) { f.displayManager.displayView = nullptr; },
         nullptr},
        {"getDisplayView unbound",
         [](DisplayHost& f) { f.displayManager.slots.getDisplayView = {}; }, nullptr},
        {"no surface", [](DisplayHost& f) { f.ui.refuseSurface = true; }, nullptr},
        {"no background", [](DisplayHost& f) { f.ui.refusedElements = {"FilledRegShape"}; },
         nullptr},
        {"no views", [](DisplayHost& f) { f.ui.refuseViews = true; }, "nodesReady 4 1"},
        {"getFactoryFunction unbound",
         [](DisplayHost& f) { f.framework.context.getFactoryFunction = {}; }, "nodesReady 4 1"},
        {"no windows", [](DisplayHost& f) { f.ui.refuseWindows = true; }, "nodesReady 4 1"},
        {"no node elements or frame",
         [](DisplayHost& f) {
             f.ui.refusedElements = {"ImageShape", "TextEle", "FrameRegShape"};
         },
         "nodesReady 4 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayHost f;
        c.script(f);
        f.load();
        f.createDisplay(4);
        EXPECT_EQ(f.callsStartingWith("nodesReady"), c.nodesReady ? Calls{c.nodesReady} : Calls{});

        auto& slots = f.displayManager.slots;
        // Drives every slot and every event kind with zero, image and unknown ids on every view
        // and on the display view. There are no expectations: the case only has to run to its end.
        for (int id : {0, 102, 104, 999}) {
            slots.viewHandle(id);
            slots.setViewValue(id, 3);
            slots.setViewValueFlag(id, 3);
            slots.viewBounds(id);
            slots.viewAltBounds(id);
            slots.showNodeImage(id, false);
            for (int kind : {5, 7, 8, 7, 8, 15}) {
                const NodeEvent input = event(kind, id);
                for (auto& view : f.ui.views) view.deliver(input);
                f.ui.display.deliver(input);
            }
        }
        // Runs the tasks posted by showNodeImage.
        f.framework.runTasks();
        for (int index : {-1, 0, 3, 4}) {
            slots.selectView(index, 0);
            slots.viewIdAt(index, 0);
        }
        slots.selectedViewId();
        slots.selectedViewHandle();
        slots.relayout(0, 0, 800, 600);
        f.call("SetSplitNum", R"({"num" : 1})");
        f.call("SetSplitNum", R"({"num" : 0})");
        f.call("SetSplitRowAndCol", R"({"row" : 2, "col" : 2})");
        f.call("SetFullscreen");
        f.call("ExitFullscreen");
    }
}

// Releasing the host's objects after a build makes no logged host call and disposes no extra
// block.
TEST_F(DisplayWiringTest, DestructionMakesNoHostCall) {
    load();
    createDisplay(4);
    log.clear();
    const int disposedBefore = framework.blockEvents.disposed;
    framework.releaseObjects();
    EXPECT_TRUE(log.calls().empty());
    // The display released its services: the host's own blocks remain.
    EXPECT_EQ(framework.blockEvents.disposed, disposedBefore);
}

}  // namespace
}  // namespace DisplayTest

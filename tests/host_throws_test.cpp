// A host whose delegates throw: every entry point of the module contains the
// throw, nothing is leaked (LeakSanitizer in the sanitizer build), and the
// objects still serve the host once its delegates work again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulated_host/host.h"
#include "testing/call_log.h"
#include "testing/remote_device_manager.h"
#include "tests/display_fixture.h"

namespace {

// The second image part, offset 2 and length 9, reaches past the five bytes of kData.
constexpr char kPictureEvent[] =
    R"({"params":{"info":{"Events":[{"Code":"CitizenPictureCompare","Data":{"ImageInfo":)"
    R"([{"Offset":0,"Length":3},{"Offset":2,"Length":9}]}}]}}})";
constexpr char kEvent[] = R"({"params":{"info":{"Events":[{"Code":"VideoMotion"}]}}})";
const unsigned char kData[] = {1, 2, 3, 4, 5};

struct ThrowingHost : SimulatedHost::Host {
    // The customer scope "site" gets a stream manager, and the instance and configuration replies
    // are scripted, so the traffic can reach the display and device paths as well as the
    // subscriber.
    ThrowingHost() : SimulatedHost::Host(SimulatedHost::LoadedModule::besideProgram("Tamsel")) {
        customerInfo.scopeName = "site";
        addStreamManager("site");
        devices.reply("snapManager.factory.instance", R"({"result":7})");
        devices.reply("configManager.getConfig", R"({"result":true,"params":{"a":1}})");
    }

    TestUtil::RemoteDeviceManager devices{framework};
    TestUtil::CallLog log{framework};

    std::string call(const char* name, const char* params) {
        std::string reply;
        const std::string request = std::string("{\"id\":1,\"params\":") + params + "}";
        // callMethod's result is ignored, because during the throwing pass any delegate may fail.
        framework.callMethod(name, 1, request.c_str(), &reply);
        return reply;
    }

    /// The host's whole traffic: signals, tasks, every client method, the
    /// display manager's slots, view input and device events.
    void traffic() {
        // The signals come first so that the objects wire themselves before the methods, events
        // and view input that need them. The exit signal comes last.
        framework.raiseSignal("ImplComLoaded");
        framework.raiseSignal("PluginInitializedSignal");
        framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", 4);
        framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Lumacrest", 2);
        framework.runTasks();
        call("SubscribeEvent", R"({"channel":1,"event":"All"})");
        call("GetDeviceConfig", R"({"deviceID":3,"name":"Encode"})");
        call("SetSplitNum", R"({"num":1})");
        call("SetSplitRowAndCol", R"({"row":2,"col":2})");
        call("SetFullscreen", "{}");
        call("ExitFullscreen", "{}");
        devices.deliverEvent(kEvent, kData, sizeof kData);
        devices.deliverEvent(kPictureEvent, kData, sizeof kData);
        auto& slots = displayManager.slots;
        // The display manager's slots, the remote notify slot and views 4 and 5 exist only if
        // wiring got far enough. These checks keep the traffic runnable whichever delegate threw.
        if (!slots.relayout.empty()) {
            slots.relayout(0, 0, 400, 300);
            slots.selectView(2, 0);
            slots.showNodeImage(104, false);
            slots.viewBounds(104);
            slots.viewAltBounds(104);
            slots.viewHandle(104);
            slots.setViewValue(104, 1);
            slots.setViewValueFlag(104, 1);
        }
        if (!devices.slots.remoteNotify.empty()) devices.slots.remoteNotify(1, 2, 3, 4);
        framework.runTasks();
        if (ui.views.size() > 4) {
            for (int kind : {5, 7, 7, 8, 15}) {
                ui.views[4].deliver(DisplayTest::DisplayHost::event(kind, 104));
                ui.views[5].deliver(DisplayTest::DisplayHost::event(kind, 104));
            }
        }
        ui.display.deliver(DisplayTest::DisplayHost::event(15, 0));
        call("UnSubscribeEvent", R"({"channel":1,"event":"All"})");
        framework.raiseSignal("localFuncOPExitSignal");
    }
};

TEST(HostThrowsTest, EveryDelegateThatThrowsIsContainedAndLeaksNothing) {
    // The first words of the host's log entries: each names a delegate the
    // host offers, in the context, in its services or in the UI objects.
    const char* const delegates[] = {"connectSignal",
                                     "registerObject",
                                     "queryObject",
                                     "registerMethod",
                                     "postTask",
                                     "notifyClient",
                                     "getFactoryFunction",
                                     "getScopeName",
                                     "getCustomerName",
                                     "getDeviceID",
                                     "sendRequest",
                                     "sendAttachRequest",
                                     "sendDetachRequest",
                                     "getDisplayView",
                                     "getLastViewId",
                                     "getDisplayRect",
                                     "enterFullscreen",
                                     "exitFullscreen",
                                     "nodesReady",
                                     "nodeCreated",
                                     "handleRemoteNotify",
                                     "dispatchNodeEvent",
                                     "CreateView",
                                     "view",
                                     "window",
                                     "element",
                                     "display.",
                                     "surface.",
                                     "container."};
    // Each delegate gets a fresh host. throwFrom makes the log throw from every call whose entry
    // starts with that word, both while loading and during the first traffic.
    for (const char* delegate : delegates) {
        ThrowingHost fixture;
        ASSERT_TRUE(fixture.module.ready());
        fixture.log.throwFrom = delegate;
        EXPECT_NO_THROW(fixture.module.LoadImplObjects(&fixture.framework.context, nullptr))
            << delegate;
        EXPECT_NO_THROW(fixture.traffic()) << delegate;

        // The host's delegates work again: what was wired serves the client.
        fixture.log.throwFrom.clear();
        // The second traffic, with working delegates, wires whatever the first pass left undone.
        fixture.traffic();
        // When connectSignal throws during loading, no handler is ever attached, so later signals
        // reach nothing and no method appears; only cleanup remains.
        if (std::string(delegate) == "connectSignal") {
            EXPECT_TRUE(fixture.framework.methods.empty());  // never told of any signal
            fixture.module.ClearModule(nullptr);
            continue;
        }
        // Clearing the client messages first lets the check below see only what the delivered
        // event produced.
        fixture.framework.clearClientMessages();
        EXPECT_EQ(fixture.call("SetSplitNum", R"({"num":4})"),
                  "{\n   \"id\" : 1,\n   \"result\" : true\n}\n")
            << delegate;
        EXPECT_EQ(fixture.call("SubscribeEvent", R"({"channel":2,"event":"All"})"),
                  "{\n   \"id\" : 1,\n   \"result\" : true\n}\n")
            << delegate;
        // A positive count and a client message show that the subscription made just above
        // forwards device events to the client.
        EXPECT_GT(fixture.devices.deliverEvent(kEvent, kData, sizeof kData), 0) << delegate;
        EXPECT_FALSE(fixture.framework.clientMessages().empty()) << delegate;
        EXPECT_TRUE(fixture.displayManager.slots.relayout(0, 0, 800, 600)) << delegate;
        // Objects the host did not take go while their services still exist.
        fixture.module.ClearModule(nullptr);
    }
}

}  // namespace

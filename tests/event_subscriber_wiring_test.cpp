// CEventSubscrible's wiring to the host: creation, "ImplComLoaded", the
// customer check, the published methods and the exit signal.
#include "tests/event_subscriber_host.h"

#include <functional>
#include <utility>

namespace {

using EventSubscriberTesting::EventSubscriberHost;
using Strings = std::vector<std::string>;

// These are the type names the call log prints after "queryObject |". The tests also withdraw the
// services from the host by these same names.
const char kRemoteName[] = "struct FerrinComponentInterface::IRemoteDeviceMgrSet";
const char kDeviceName[] = "struct FerrinComponentInterface::IDeviceManagerSet";
const char kCustomerName[] = "struct FerrinComponentInterface::ICustomerInfoSet";

// The subscriber's "ImplComLoaded" handler makes these calls in this order, before the customer
// name decides anything: remote devices, then device manager, then customer information, then the
// name query. A host with any other name logs exactly this prefix.
const Strings kLookUps = {std::string("queryObject |") + kRemoteName,
                          std::string("queryObject |") + kDeviceName,
                          std::string("queryObject |") + kCustomerName, "getCustomerName"};

// The display, created second, follows each signal after the subscriber.
Strings thenDisplay(Strings calls) {
    // The display's handler is attached to the same signal after the subscriber's. Its
    // connectSignal and its customer look-up therefore always trail the subscriber's entries in
    // the log.
    calls.insert(calls.end(), {"connectSignal UserDisplayCreateSignal",
                               std::string("queryObject |") + kCustomerName});
    return calls;
}

// This is the full log for a host whose customer is "Customer": the look-ups, three method
// registrations, the exit signal connection, then the display's tail.
Strings wiredCalls() {
    Strings calls = kLookUps;
    calls.insert(calls.end(),
                 {"registerMethod SubscribeEvent 0", "registerMethod UnSubscribeEvent 0",
                  "registerMethod GetDeviceConfig 0", "connectSignal localFuncOPExitSignal"});
    return thenDisplay(calls);
}

using EventSubscriberWiringTest = EventSubscriberHost;

TEST_F(EventSubscriberWiringTest, CreationAttachesToImplComLoadedThenRegisters) {
    // Loading alone makes no look-up. Each object first connects to "ImplComLoaded" and then
    // registers itself, and only the display also connects "PluginInitializedSignal".
    load();
    EXPECT_EQ(
        log.calls(),
        (Strings{"connectSignal ImplComLoaded", "registerObject |class Tamsel::CEventSubscrible",
                 "connectSignal ImplComLoaded", "connectSignal PluginInitializedSignal",
                 "registerObject |class Tamsel::CMultiNodeVideoDisplay"}));
    EXPECT_EQ(framework.handlerCount("ImplComLoaded"), 2);  // the subscriber's and the display's
}

TEST_F(EventSubscriberWiringTest, CustomerGetsThreeMethodsThenTheExitHandler) {
    load();
    // The load entries are cleared so that only the signal's effects are compared.
    log.clear();
    framework.raiseSignal("ImplComLoaded");
    EXPECT_EQ(log.calls(), wiredCalls());
    // The host keeps methods in registration order, so indexes 0 to 2 check the order as well as
    // the names.
    ASSERT_EQ(framework.methods.size(), 3u);
    EXPECT_EQ(framework.methods[0].first, "SubscribeEvent");
    EXPECT_EQ(framework.methods[1].first, "UnSubscribeEvent");
    EXPECT_EQ(framework.methods[2].first, "GetDeviceConfig");
    EXPECT_EQ(framework.handlerCount("localFuncOPExitSignal"), 1);
}

TEST_F(EventSubscriberWiringTest, MethodsNameTheirParameters) {
    wire();
    // parameterNames writes each name into its own 100-byte slot, so the second name starts at
    // names + 100. The 200 bytes hold exactly the two names asked for.
    char names[200] = {};
    ASSERT_TRUE(framework.method("SubscribeEvent")->parameterNames(names, 2));
    EXPECT_STREQ(names, "channel");
    EXPECT_STREQ(names + 100, "event");
    char configNames[200] = {};
    ASSERT_TRUE(framework.method("GetDeviceConfig")->parameterNames(configNames, 2));
    EXPECT_STREQ(configNames, "deviceID");
    EXPECT_STREQ(configNames + 100, "name");
}

// Only exactly "Customer" is wired; the three services are held either way.
TEST_F(EventSubscriberWiringTest, OtherCustomersGetNothingButTheServicesAreHeld) {
    // The names differ from "Customer" in case, by a trailing blank, as a prefix, as empty and as
    // a longer word. No method appearing for any of them shows that the match is exact.
    for (const char* name : {"customer", "CUSTOMER", "Customer ", "Custom", "", "Customers"}) {
        SCOPED_TRACE(name);
        // Each name gets a fresh host with its own services and log, so no case sees methods or
        // handlers left by another. Only the loaded module is shared.
        SimulatedHost::HostFramework otherHost;
        TestUtil::RemoteDeviceManager otherDevices(otherHost);
        SimulatedHost::DeviceManager otherDeviceManager(otherHost);
        SimulatedHost::CustomerInfo otherCustomer(otherHost);
        otherCustomer.customerName = name;
        TestUtil::CallLog otherLog(otherHost);
        ASSERT_TRUE(module.LoadImplObjects(&otherHost.context, nullptr));
        otherLog.clear();
        otherHost.raiseSignal("ImplComLoaded");
        EXPECT_EQ(otherLog.calls(), thenDisplay(kLookUps));
        EXPECT_TRUE(otherHost.methods.empty());
        EXPECT_EQ(otherHost.handlerCount("localFuncOPExitSignal"), 0);
        // Withdrawing the services from the host disposes none of them while the subscriber still
        // holds them. Releasing the objects then disposes three, one per service.
        otherHost.withdraw("", kRemoteName);
        otherHost.withdraw("", kDeviceName);
        otherHost.withdraw("", kCustomerName);
        EXPECT_EQ(otherHost.blockEvents.disposed, 0);
        otherHost.releaseObjects();
        EXPECT_EQ(otherHost.blockEvents.disposed, 3);
    }
}

TEST_F(EventSubscriberWiringTest, NoCustomerNameOrNoServiceObjectPublishesNothing) {
    using Setup = std::function<void(SimulatedHost::HostFramework&, SimulatedHost::CustomerInfo&)>;
    // Each case removes one thing the wiring needs: the name's value, the name delegate, or one
    // service's object. Any one of them alone stops publication and the exit handler.
    const std::vector<std::pair<const char*, Setup>> cases = {
        {"null name", [](auto&, auto& info) { info.customerName.reset(); }},
        {"unbound name", [](auto&, auto& info) { info.slots.getCustomerName = {}; }},
        {"no remote device service object",
         [](auto& host, auto&) {
             host.template provideEmpty<FerrinComponentInterface::IRemoteDeviceMgrSet>();
         }},
        {"no device manager object",
         [](auto& host, auto&) {
             host.template provideEmpty<FerrinComponentInterface::IDeviceManagerSet>();
         }},
        {"no customer information object",
         [](auto& host, auto&) {
             host.template provideEmpty<FerrinComponentInterface::ICustomerInfoSet>();
         }},
    };
    for (const auto& [name, setup] : cases) {
        SCOPED_TRACE(name);
        SimulatedHost::HostFramework otherHost;
        TestUtil::RemoteDeviceManager otherDevices(otherHost);
        SimulatedHost::DeviceManager otherDeviceManager(otherHost);
        SimulatedHost::CustomerInfo otherCustomer(otherHost);
        setup(otherHost, otherCustomer);
        ASSERT_TRUE(module.LoadImplObjects(&otherHost.context, nullptr));
        otherHost.raiseSignal("ImplComLoaded");
        EXPECT_TRUE(otherHost.methods.empty());
        EXPECT_EQ(otherHost.handlerCount("localFuncOPExitSignal"), 0);
    }
}

// A failed look-up ends the handler without reaching the host; the service
// found before it stays held.
TEST_F(EventSubscriberWiringTest, FailedLookUpEndsTheHandlerQuietly) {
    load();
    // Withdrawing the device manager makes the second look-up fail. The log stops there, with no
    // customer look-up or name query from the subscriber.
    framework.withdraw("", kDeviceName);
    log.clear();
    framework.raiseSignal("ImplComLoaded");
    EXPECT_EQ(log.calls(), thenDisplay({std::string("queryObject |") + kRemoteName,
                                        std::string("queryObject |") + kDeviceName}));
    EXPECT_TRUE(framework.methods.empty());
    // The remote device service found before the failure is still held, so withdrawing it from the
    // host disposes nothing more.
    const int disposed = framework.blockEvents.disposed;  // the withdrawn device manager
    framework.withdraw("", kRemoteName);
    EXPECT_EQ(framework.blockEvents.disposed, disposed);

    // With queryObject unbound even the first look-up cannot run, and the handler still publishes
    // nothing.
    framework.context.queryObject = {};
    framework.raiseSignal("ImplComLoaded");
    EXPECT_TRUE(framework.methods.empty());
}

TEST_F(EventSubscriberWiringTest, SecondImplComLoadedRepeatsEverything) {
    wire();
    // A second signal repeats every look-up and registration, so the methods grow from three to
    // six and the exit handlers from one to two.
    framework.raiseSignal("ImplComLoaded");
    EXPECT_EQ(log.calls(), wiredCalls());
    EXPECT_EQ(framework.methods.size(), 6u);
    EXPECT_EQ(framework.handlerCount("localFuncOPExitSignal"), 2);
    // The first look-ups' references were released: only the second ones remain.
    framework.withdraw("", kRemoteName);
    framework.withdraw("", kDeviceName);
    framework.withdraw("", kCustomerName);
    // Three disposals after the release mean exactly one reference per service was left.
    framework.releaseObjects();
    EXPECT_EQ(framework.blockEvents.disposed, 3);
}

TEST_F(EventSubscriberWiringTest, UnboundRegisterMethodPublishesNothing) {
    load();
    // Emptying registerMethod skips publication, but the exit handler is still connected: the two
    // steps do not depend on each other.
    framework.context.registerMethod = {};
    framework.raiseSignal("ImplComLoaded");
    EXPECT_TRUE(framework.methods.empty());
    EXPECT_EQ(framework.handlerCount("localFuncOPExitSignal"), 1);
}

TEST_F(EventSubscriberWiringTest, ExitSignalDetachesAllOnChannelMinusOne) {
    wire();
    deviceManager.deviceId = 7;
    // On exit the subscriber asks for an instance (12 here) and detaches channel -1, event "All",
    // on it. Each of the two requests is preceded by a getDeviceID.
    devices.reply("snapManager.factory.instance", R"({"result":12})");
    EXPECT_EQ(framework.raiseSignal("localFuncOPExitSignal"), 1);
    EXPECT_EQ(log.calls(),
              (Strings{"getDeviceID", "sendRequest 7 snapManager.factory.instance", "getDeviceID",
                       "sendDetachRequest 7 snapManager.detachFileProc"}));
    const auto requests = devices.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The request of the example: instance 12, channel -1, event "All".
    EXPECT_EQ(requests[1].text, EventSubscriberTesting::fileProcRequest(
                                    "snapManager.detachFileProc", "12", "-1", "\"All\""));
}

TEST_F(EventSubscriberWiringTest, DestructionMakesNoHostCall) {
    wire();
    // Releasing the objects after full wiring logs no host call: destruction neither unregisters
    // nor detaches.
    framework.releaseObjects();
    EXPECT_TRUE(log.calls().empty());
}

}  // namespace

// A second host, built in Microsoft's x64 ABI without any runtime, that
// drives the Windows deliverables through the contract alone:
//
//   msvc_abi_host module [Tamsel.dll]     loads the module through its four
//                                         exports and drives its objects
//   msvc_abi_host launcher [folder]       runs Harbex.exe of the folder with
//                                         the Microsoft-ABI Pellory.dll beside it
//
// One line per step, "<step>: ok" or "<step>: FAIL: <why>"; the first
// failure ends the process with a non-zero exit code, a crash included.
#include "tests/msvc_host/contract.h"
#include "tests/msvc_host/freestanding.h"
#include "tests/msvc_host/host.h"
#include "tests/msvc_host/win32.h"

namespace MsvcHost {
namespace {

using Freestanding::textEquals;
using UiLibrary::HostElement;

// The step name used by every "ok" and "FAIL" line and by the crash filter; it starts as "start"
// so that a failure before the first step, such as the usage message, still carries a label.
const char* currentStep = "start";

void beginStep(const char* name) { currentStep = name; }

// Reports the step named by the last beginStep; it is called only after every check of that step
// has held, because each failing check has already ended the process.
void stepPassed() { Freestanding::writeOut((Text(currentStep) << ": ok\n").c_str()); }

// Installed as the unhandled exception filter, so a crash inside the module or the host names the
// running step, the exception code and the faulting address in hex. It exits with 2, which keeps a
// crash apart from a failed check, which exits with 1.
long __stdcall onCrash(Win32::ExceptionPointers* pointers) {
    Text line(currentStep);
    line << ": FAIL: crashed with exception ";
    line.hex(pointers->record->code) << " at ";
    line.hex(reinterpret_cast<unsigned long long>(pointers->record->address)) << "\n";
    Freestanding::writeOut(line.c_str());
    ExitProcess(2);
}

/// The index-th blank-separated argument of the command line (0: the
/// program); double quotes group blanks.
Text argument(int index) {
    // Walks the raw command line word by word until it reaches the requested index. An index past
    // the last word answers an empty Text; for example, in `prog module "C:\a b\x.dll"` index 2
    // gives `C:\a b\x.dll` with its quotes dropped.
    const char* line = GetCommandLineA();
    for (int i = 0;; ++i) {
        while (*line == ' ' || *line == '\t') ++line;
        if (!*line) return Text();
        Text word;
        bool quoted = false;
        // A blank ends a word only outside quotes, and each double quote toggles the quoted state
        // without being copied.
        for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line) {
            if (*line == '"') {
                quoted = !quoted;
            } else {
                word.append(line, 1);
            }
        }
        if (i == index) return word;
    }
}

/// The folder of this program, without a trailing separator.
Text ownFolder() {
    char name[1024] = {};
    // One byte is held back from the zero-filled buffer, so a truncated path still ends in a
    // terminator.
    GetModuleFileNameA(nullptr, name, sizeof name - 1);
    // cut ends as the index of the last backslash or slash, and only the characters before it are
    // kept. For `C:\t\host.exe`, cut is 4 and the result is `C:\t`; a name without any separator
    // gives an empty folder.
    SizeT cut = 0;
    for (SizeT i = 0; name[i]; ++i) {
        if (name[i] == '\\' || name[i] == '/') cut = i;
    }
    return Text().append(name, cut);
}

// Formats a rectangle as "(left, top, right, bottom)" for failure messages; the colour checks use
// the same format.
Text describe(const Rect& r) {
    Text text;
    text << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return text;
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

Text quoted(const Text& text) { return Text("\"") << text << "\""; }

// A delegate matches only if both its object pointer and its function match, so a copy that kept
// just one half of the pair fails.
bool sameDelegate(const WinEventOp& a, const WinEventOp& b) {
    return a.object == b.object && a.function == b.function;
}

// The module's four exports, typed as this host calls them; they are resolved by name, and each
// one must be present before any of them is called.
struct ModuleExports {
    void (*checkModule)();
    void (*initModule)(void*);
    bool (*loadImplObjects)(HostContext*, void*);
    void (*clearModule)(void*);
};

template <class F>
F exportOf(Win32::Handle module, const char* name) {
    void* address = GetProcAddress(module, name);
    check(address != nullptr, Text("no export ") << name);
    return reinterpret_cast<F>(address);
}

// Answers the first method published under the name. If no method has that name, fail ends the
// process, so control never leaves the loop without a result.
IComInterface* methodNamed(Host& host, const char* name) {
    for (SizeT i = 0; i < host.methods.size(); ++i) {
        if (host.methods[i].name == name) return host.methods[i].object;
    }
    fail(Text("no method ") << name << " was published");
}

// Checks the methods published from index `from` on: their count must be exactly `count`, and they
// must appear in the given order. Every failure message lists all the names seen since `from`.
void expectMethods(Host& host, SizeT from, const char* const* names, SizeT count) {
    Text seen;
    for (SizeT i = from; i < host.methods.size(); ++i) seen << host.methods[i].name << " ";
    check(host.methods.size() == from + count, Text("methods published: ") << seen);
    for (SizeT i = 0; i < count; ++i) {
        check(host.methods[from + i].name == names[i], Text("methods published: ") << seen);
    }
}

void expectUseCount(const Foundation::Detail::CSPCountedBase* block, long expected,
                    const char* service) {
    // The cast below holds only for blocks the host made as HostBlock; a module block passed here
    // would be read as the wrong type.
    check(block->useCount == expected, Text("the use count of the host's ")
                                           << service << " is " << block->useCount << ", not "
                                           << expected);
    auto* hostBlock = static_cast<const HostBlock*>(block);
    check(hostBlock->disposals == 0 && hostBlock->destroys == 0,
          Text("the host's ") << service << " block was disposed or destroyed by the module");
}

/// Runs and releases a posted task through its slots, as the host's task
/// thread does.
void runTask(ITask* task) {
    // Both slots must answer true; the release slot is called right after a successful run, as the
    // host's task thread would call it.
    check(task->run(), "the task's run slot answered false");
    check(task->release(), "the task's release slot answered false");
}

void expectGeometry(const UiLibrary::Geometry& g, float x, float y, float w, float h,
                    const char* what) {
    check(g.is(x, y, w, h), Text(what) << " was placed at " << UiLibrary::describe(g) << ", not "
                                       << UiLibrary::describe({x, y, w, h}));
}

void driveMethodObject(Host& host) {
    beginStep("method object SubscribeEvent");
    IComInterface* method = methodNamed(host, "SubscribeEvent");
    // The module must report two parameters, and its template must match exactly, including the
    // three-space indentation and the trailing newline.
    const int count = method->parameterCount();
    check(count == 2, Text("parameterCount answered ") << count);
    Text parameterTemplate = method->parameterTemplate();
    check(parameterTemplate == "{\n   \"channel\" : 0,\n   \"event\" : \"\"\n}\n",
          Text("parameterTemplate answered ") << quoted(parameterTemplate));
    // parameterNames writes each name into its own 100-byte slot, so the second name starts at
    // names + 100. A count below the true count of two must be refused.
    char names[200] = {};
    check(!method->parameterNames(names, 1), "parameterNames accepted a count of 1");
    check(method->parameterNames(names, 2), "parameterNames refused a count of 2");
    check(textEquals(names, "channel") && textEquals(names + 100, "event"),
          Text("parameterNames wrote ") << quoted(names) << " and " << quoted(names + 100));

    const char* request =
        "{\"id\":1,\"method\":\"SubscribeEvent\",\"params\":"
        "{\"channel\":3,\"event\":\"Motion\"}}";
    // checkParameters must agree on both the count and the JSON: a wrong count, a number where the
    // event text belongs and a truncated document are each refused.
    check(method->checkParameters(2, request), "checkParameters refused a good request");
    check(!method->checkParameters(1, request), "checkParameters accepted a count of 1");
    check(!method->checkParameters(2, "{\"params\":{\"channel\":3,\"event\":5}}"),
          "checkParameters accepted a number as the event");
    check(!method->checkParameters(2, "{\"params\":"), "checkParameters accepted broken JSON");

    // The reply delegate calls back into Host::onReply on this host, which records each reply, so
    // the step can count them and read them afterwards.
    Foundation::ReplyDelegate reply = fastdelegate::bind(&host, &Host::onReply);
    check(method->invoke(7, request, reply), "invoke answered false");
    check(host.replies.size() == 1, Text("invoke replied ") << host.replies.size() << " times");
    check(host.replies[0] == "{\n   \"id\" : 7,\n   \"result\" : true\n}\n",
          Text("invoke replied ") << quoted(host.replies[0]));
    // A single invoke must reach all three of the host's service calls: an instance request
    // through sendRequest, then an attach request for channel 3 and "Motion" that hands over the
    // device event handler used in the next step.
    check(host.requests.size() == 1 &&
              host.requests[0].text.contains("\"method\" : \"snapManager.factory.instance\"") &&
              host.requests[0].device == 5 && host.requests[0].capacity == 1023 &&
              host.requests[0].timeout == 20000,
          "no instance request (device 5, capacity 1023, time-out 20000) reached sendRequest");
    check(host.attachRequests.size() == 1, "no attach request reached sendAttachRequest");
    const Text& attach = host.attachRequests[0].text;
    check(attach.contains("\"object\" : 12") && attach.contains("\"Channels\" : [ 3 ]") &&
              attach.contains("\"Events\" : [ \"Motion\" ]"),
          Text("the attach request reads ") << quoted(attach));
    check(!host.deviceEventHandler.empty(), "the attach request carried no event handler");

    // The host owns the method object and destroys it through slot 0.
    delete method;
    // Clears the host's entry for the deleted object, so the teardown loop deletes a null pointer
    // there instead of deleting the method object a second time.
    for (SizeT i = 0; i < host.methods.size(); ++i) {
        if (host.methods[i].object == method) host.methods[i].object = nullptr;
    }
    stepPassed();
}

void deliverDeviceEvent(Host& host) {
    beginStep("device event");
    const unsigned char data[3] = {'a', 'b', 'c'};
    // Calls the handler the module handed over with its attach request, passing a JSON event and
    // three bytes of data. The module must answer with exactly two notifyClient messages, the
    // event first and the data chunk second.
    host.deviceEventHandler("{\"params\":{\"info\":{\"Events\":[{\"Code\":\"Motion\"}]}}}", data,
                            3);
    check(host.clientMessages.size() == 2, Text("notifyClient received ")
                                               << host.clientMessages.size() << " messages, not 2");
    const Text& event = host.clientMessages[0];
    const Text& chunk = host.clientMessages[1];
    check(event.contains("\"event\" : \"SnapManagerEvent\"") &&
              event.contains("\"totalLength\" : 5") && event.contains("Motion"),
          Text("the event message reads ") << quoted(event));
    check(chunk.contains("\"buffer\" : \"YWJj\"") && chunk.contains("\"bufferLengtn\" : 5") &&
              chunk.contains("\"code\" : \"Motion\"") && chunk.contains("\"totalLength\" : 5"),
          Text("the data message reads ") << quoted(chunk));
    stepPassed();
}

void createDisplay(Host& host) {
    beginStep("UserDisplayCreateSignal");
    // The plugin's initialization handler must look up the stream manager in the host's
    // "CustomerScope" scope; the last recorded query is the one checked.
    check(host.raise("PluginInitializedSignal") == 1, "PluginInitializedSignal has no handler");
    check(host.queries.size() > 0 &&
              host.queries[host.queries.size() - 1] ==
                  "CustomerScope|struct FerrinComponentInterface::IRealtimeStreamMgrSet",
          "PluginInitializedSignal did not look up the stream manager in the host's scope");
    // Methods are counted from here on, so only the five that the display creation publishes are
    // compared, in order, and not the subscriber's three.
    const SizeT methodsBefore = host.methods.size();
    check(host.raiseUserDisplayCreate("Customer", "second", "Lumacrest", 4) == 1,
          "UserDisplayCreateSignal has no handler");
    static const char* const kDisplayMethods[] = {"SetSplitNum", "SetFullscreen", "ExitFullscreen",
                                                  "SetSplitRowAndCol", "OpenPath"};
    expectMethods(host, methodsBefore, kDisplayMethods, 5);
    check(host.tasks.size() == 1, Text("postTask received ") << host.tasks.size() << " tasks");
    const IMultiNodeDisplayMgrSet& display = *host.displayMgr.pointer;
    check(!display.relayout.empty() && !display.viewBounds.empty() &&
              !display.viewAltBounds.empty() && !display.showNodeImage.empty() &&
              !display.selectView.empty() && !display.nodeIndexOf.empty() &&
              !display.queryZero.empty(),
          "the display manager's slots were not filled");
    check(sameDelegate(display.winEventOpA, host.winEventMgr.pointer->winEventOpA) &&
              sameDelegate(display.winEventOpB, host.winEventMgr.pointer->winEventOpB),
          "the window event operations were not copied whole");
    check(!host.remoteDeviceMgr.pointer->remoteNotify.empty(), "remoteNotify was not filled");
    // Each count is the host's own reference plus those the module took. The remote device manager
    // went from 2 to 3 and the customer information stayed at 3, while the other four services
    // each stand at 2.
    expectUseCount(host.remoteDeviceMgr.counter, 3, "remote device manager");
    expectUseCount(host.deviceManager.counter, 2, "device manager");
    expectUseCount(host.customerInfo.counter, 3, "customer information");
    expectUseCount(host.realtimeStreamMgr.counter, 2, "stream manager");
    expectUseCount(host.winEventMgr.counter, 2, "window event manager");
    expectUseCount(host.displayMgr.counter, 2, "display manager");
    stepPassed();

    beginStep("display task");
    ITask* task = host.tasks[0];
    runTask(task);
    // Four nodes with three views each make 12 views, stored node by node, so views[3 * k + v] is
    // view v of node k.
    check(host.views.size() == 12, Text("CreateView made ") << host.views.size() << " views");
    for (int k = 0; k < 4; ++k) {
        for (int v = 0; v < 3; ++v) {
            const UiLibrary::HostNodeWindow& window = host.views[3 * k + v]->ownWindow;
            // Ids run from 101 and move by two per node: node 0 gets 101 to 103, and node 1's view
            // 1 gets 101 + 2 + 1 = 104, the id the display manager step uses.
            const int expected = 101 + 2 * k + v;
            check(window.viewId == expected && window.style == 4 &&
                      window.container == &host.displayView.ownSurface.container,
                  Text("view ") << v << " of node " << k << " was attached with id "
                                << window.viewId << " and style " << window.style);
        }
    }
    check(host.displayView.ownSurface.container.children == 12, "not every view became a child");
    check(host.createdNodes.size() == 4 && host.createdNodes[3] == 3,
          "nodeCreated was not called for every node");
    check(host.readyCount == 4 && host.readyOne == 1,
          Text("nodesReady(") << host.readyCount << ", " << host.readyOne << ")");
    const auto& surfaceElements = host.displayView.ownSurface.elements;
    check(surfaceElements.size() == 2 && surfaceElements[0]->className == "FilledRegShape" &&
              surfaceElements[1]->className == "FrameRegShape",
          "the background and the selection frame were not made on the display's surface");
    // The colour is carried in a Rect, with its four fields compared in order.
    check(sameRect(surfaceElements[0]->color, {127, 127, 127, 1}),
          Text("the background's colour is ") << describe(surfaceElements[0]->color));
    HostElement* image = host.views[1]->elements.size() ? host.views[1]->elements[0] : nullptr;
    check(image && image->className == "ImageShape" && image->imageFile == "background.png" &&
              sameRect(image->color, {4, 4, 4, 1}),
          "the image view has no ImageShape showing background.png");
    check(!host.displayView.eventHandler.empty() && !host.views[1]->eventHandler.empty() &&
              !host.views[2]->eventHandler.empty(),
          "the display's event handlers were not handed to the views");
    // The layout reads getDisplayRect (0, 0, 800, 600) and fits each node
    // one unit inside its 400 x 300 cell through inflateRect.
    expectGeometry(host.displayView.geometry, 0, 0, 800, 600, "the display view");
    expectGeometry(host.views[1]->geometry, 1, 1, 398, 298, "the image view of node 0");
    expectGeometry(host.views[10]->geometry, 401, 301, 398, 298, "the image view of node 3");
    expectGeometry(host.views[9]->geometry, 401, 301, 398, 298, "the base view of node 3");
    // The check expects node 0's overlay view to keep an all-zero geometry after the layout.
    expectGeometry(host.views[2]->geometry, 0, 0, 0, 0, "the overlay view of node 0");
    // The frame covers node 0's whole 400 x 300 cell, with no inset.
    expectGeometry(surfaceElements[1]->geometry, 0, 0, 400, 300, "the selection frame");
    check(host.displayView.layouts == 1, "layoutDone was not called once");
    stepPassed();
}

void driveDisplayManager(Host& host) {
    beginStep("display manager slots");
    IMultiNodeDisplayMgrSet& display = *host.displayMgr.pointer;
    const int node1 = 104;  // the image view id of node 1
    // bounds and altBounds of views[4], node 1's image view, are what the module must answer for
    // id 104. An id that no view has must give an all-zero rect.
    Rect bounds = display.viewBounds(node1);
    Rect expected = host.views[4]->bounds();
    check(sameRect(bounds, expected), Text("viewBounds(104) answered ")
                                          << describe(bounds) << ", not " << describe(expected));
    Rect alternate = display.viewAltBounds(node1);
    expected = host.views[4]->altBounds();
    check(sameRect(alternate, expected), Text("viewAltBounds(104) answered ")
                                             << describe(alternate) << ", not "
                                             << describe(expected));
    Rect none = display.viewBounds(9999);
    check(sameRect(none, {0, 0, 0, 0}), Text("viewBounds(9999) answered ") << describe(none));
    check(display.nodeIndexOf(node1) == 1, "nodeIndexOf(104) is not 1");
    // 108 is the id the attach loop gave views[10], view 1 of node 3: 101 + 2 * 3 + 1.
    check(display.viewIdAt(3, 0) == 108, "viewIdAt(3) is not 108");
    check(display.nodeTotal() == 4, "nodeTotal is not 4");
    check(display.viewHandle(node1) == host.views[4]->handleValue, "viewHandle(104) is wrong");
    check(display.setViewValue(node1, 7) == 21, "setViewValue(104, 7) was not relayed");
    check(display.queryTrue() && display.queryZero(5) == 0, "queryTrue or queryZero is wrong");

    // A 400 x 200 display halves into 200 x 100 cells, and the one-unit inset places node 0's
    // image view at (1, 1, 198, 98).
    check(display.relayout(0, 0, 400, 200), "relayout answered false");
    expectGeometry(host.views[1]->geometry, 1, 1, 198, 98, "after relayout the image view");

    const SizeT tasksBefore = host.tasks.size();
    // showNodeImage only posts a task. The picture must stay untouched until that task runs, and
    // the task must then hide it (the false argument) and refresh the view once.
    check(display.showNodeImage(node1, false), "showNodeImage answered false");
    check(host.tasks.size() == tasksBefore + 1, "showNodeImage posted no task");
    HostElement* image = host.views[4]->elements[0];
    check(image->shownCalls == 0, "showNodeImage changed the picture before its task ran");
    runTask(host.tasks[tasksBefore]);
    check(image->shownCalls == 1 && !image->shown && host.views[4]->refreshCalls == 1 &&
              host.views[4]->lastRedraw,
          "the task did not hide node 1's picture and refresh its view");

    // Only the first two of the four arguments reach handleRemoteNotify, and the module must
    // answer 0.
    check(host.remoteDeviceMgr.pointer->remoteNotify(5, 6, 7, 8) == 0,
          "remoteNotify answered non-zero");
    check(host.remoteNotifications == 1 && host.lastNotifyA == 5 && host.lastNotifyB == 6,
          "remoteNotify was not relayed as handleRemoteNotify(5, 6)");
    stepPassed();
}

void runModuleSteps(const Text& modulePath) {
    Host host;

    beginStep("exports");
    Win32::Handle module = LoadLibraryA(modulePath.c_str());
    check(module != nullptr, Text("cannot load ") << modulePath);
    ModuleExports exports = {
        exportOf<void (*)()>(module, "CheckModule"),
        exportOf<void (*)(void*)>(module, "InitModule"),
        exportOf<bool (*)(HostContext*, void*)>(module, "LoadImplObjects"),
        exportOf<void (*)(void*)>(module, "ClearModule"),
    };
    exports.checkModule();
    exports.initModule(nullptr);
    stepPassed();

    beginStep("LoadImplObjects");
    // The host context is passed by address, and its operations check that they run on this host.
    check(exports.loadImplObjects(&host.context, nullptr), "LoadImplObjects answered false");
    check(host.registrations.size() == 2 &&
              host.registrations[0].typeName == "class Tamsel::CEventSubscrible" &&
              host.registrations[1].typeName == "class Tamsel::CMultiNodeVideoDisplay",
          "the two objects were not registered by their type names");
    // Right after the factory, each registered object must be held only by the host's copy in the
    // Any, so the module has kept no reference of its own.
    for (SizeT i = 0; i < host.registrations.size(); ++i) {
        Foundation::Detail::CSPCountedBase* block =
            heldIn<CSharedPtr<void>>(*host.registrations[i].object).counter;
        check(block->useCount == 1, Text(host.registrations[i].typeName)
                                        << " has use count " << block->useCount
                                        << " after the factory, not 1 (the host's)");
    }
    stepPassed();

    beginStep("ImplComLoaded");
    // Both registered objects handle ImplComLoaded, and the subscriber's three methods must be the
    // first ones published.
    check(host.raise("ImplComLoaded") == 2, "ImplComLoaded does not have two handlers");
    static const char* const kSubscriberMethods[] = {"SubscribeEvent", "UnSubscribeEvent",
                                                     "GetDeviceConfig"};
    expectMethods(host, 0, kSubscriberMethods, 3);
    expectUseCount(host.remoteDeviceMgr.counter, 2, "remote device manager");
    expectUseCount(host.deviceManager.counter, 2, "device manager");
    expectUseCount(host.customerInfo.counter, 3, "customer information");
    stepPassed();

    driveMethodObject(host);
    deliverDeviceEvent(host);
    createDisplay(host);
    driveDisplayManager(host);

    beginStep("localFuncOPExitSignal");
    check(host.raise("localFuncOPExitSignal") == 1, "localFuncOPExitSignal has no handler");
    check(host.detachRequests.size() == 1 &&
              host.detachRequests[0].text.contains("\"Channels\" : [ -1 ]") &&
              host.detachRequests[0].text.contains("\"Events\" : [ \"All\" ]"),
          "no detach request for channel -1 and \"All\"");
    stepPassed();

    beginStep("teardown");
    // The method objects and signal handlers the host owns are deleted before any service
    // reference is dropped; the remaining service references are the ones the module's objects
    // still hold.
    for (SizeT i = 0; i < host.methods.size(); ++i) delete host.methods[i].object;
    for (SizeT i = 0; i < host.connections.size(); ++i) delete host.connections[i].handler;
    // The host lets go of its services first, so that the module's last
    // release of each calls the host's block through its slots.
    HostBlock* const blocks[] = {static_cast<HostBlock*>(host.remoteDeviceMgr.counter),
                                 static_cast<HostBlock*>(host.deviceManager.counter),
                                 static_cast<HostBlock*>(host.customerInfo.counter),
                                 static_cast<HostBlock*>(host.realtimeStreamMgr.counter),
                                 static_cast<HostBlock*>(host.winEventMgr.counter),
                                 static_cast<HostBlock*>(host.displayMgr.counter)};
    const char* const serviceNames[] = {"remote device manager", "device manager",
                                        "customer information",  "stream manager",
                                        "window event manager",  "display manager"};
    // What stays after the host's own reference is gone: the counts checked after display creation
    // minus one, for example 3 - 1 = 2 for the remote device manager and 2 - 1 = 1 for the device
    // manager.
    const long heldByModule[] = {2, 1, 2, 1, 1, 1};
    host.remoteDeviceMgr.reset();
    host.deviceManager.reset();
    host.customerInfo.reset();
    host.realtimeStreamMgr.reset();
    host.winEventMgr.reset();
    host.displayMgr.reset();
    for (int i = 0; i < 6; ++i) expectUseCount(blocks[i], heldByModule[i], serviceNames[i]);
    // The host's last references to the module's objects are copies of its
    // own, released through the module's counted blocks.
    List<CSharedPtr<void>*> objects;
    for (SizeT i = 0; i < host.registrations.size(); ++i) {
        Any* registered = host.registrations[i].object;
        // The copy is made before the Any is deleted, so the last release of each object happens
        // on a pointer the host made, through the module's counted block.
        objects.add(new CSharedPtr<void>(heldIn<CSharedPtr<void>>(*registered)));
        delete registered;
    }
    for (SizeT i = 0; i < objects.size(); ++i) delete objects[i];
    // The objects are gone, and with them the module's service references.
    for (int i = 0; i < 6; ++i) {
        // With the module's objects gone, each host block must have reached 0, with exactly one
        // dispose and one destroy.
        check(blocks[i]->useCount == 0 && blocks[i]->disposals == 1 && blocks[i]->destroys == 1,
              Text("the host's ") << serviceNames[i] << " block has use count "
                                  << blocks[i]->useCount << " and was disposed "
                                  << blocks[i]->disposals << " and destroyed "
                                  << blocks[i]->destroys << " times, not 0, 1 and 1");
    }
    // ClearModule and FreeLibrary come last, because the releases above run through the module's
    // code, which must still be loaded.
    exports.clearModule(nullptr);
    check(FreeLibrary(module) != 0, "FreeLibrary failed");
    stepPassed();
}

Text readFile(const Text& path) {
    Text content;
    Win32::Handle file =
        CreateFileA(path.c_str(), Win32::kGenericRead, Win32::kFileShareRead, nullptr,
                    Win32::kOpenExisting, Win32::kFileAttributeNormal, nullptr);
    // A file that cannot be opened reads as empty, so a missing log shows up as an empty quoted
    // text in the message.
    if (file == Win32::invalidHandle()) return content;
    char buffer[512];
    Win32::Dword read = 0;
    // Reads in 512-byte pieces until ReadFile fails or reads zero bytes at the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    CloseHandle(file);
    return content;
}

void runLauncherSteps(const Text& folder) {
    beginStep("Harbex runs a task");
    const Text harbex = Text(folder) << "\\Harbex.exe";
    const Text log = Text(folder) << "\\msvc_task.log";
    // Removes any log left by an earlier run, so the only log the step can read is the one written
    // by this launch.
    DeleteFileA(log.c_str());
    // The program path is quoted so that a folder with blanks stays one word, followed by the
    // single harbex address argument.
    Text commandLine = Text("\"") << harbex << "\" harbex://23490";
    Win32::StartupInfoA startup = {};
    startup.cb = sizeof startup;
    Win32::ProcessInformation process = {};
    // CreateProcessA takes a writable command line, hence the const_cast. The child starts in the
    // folder, so Harbex finds the library beside it and writes its log there.
    check(CreateProcessA(harbex.c_str(), const_cast<char*>(commandLine.c_str()), nullptr, nullptr,
                         0, 0, nullptr, folder.c_str(), &startup, &process) != 0,
          Text("cannot start ") << harbex);
    // After 60 seconds without an end, the child is terminated and the step fails, quoting
    // whatever log exists by then.
    if (WaitForSingleObject(process.process, 60000) != Win32::kWaitObject0) {
        TerminateProcess(process.process, 1);
        fail(Text("Harbex did not end within 60 s; the service library logged: ")
             << quoted(readFile(log)));
    }
    // Starts at 1, so a GetExitCodeProcess that fails leaves a non-zero code and the step fails.
    Win32::Dword exitCode = 1;
    GetExitCodeProcess(process.process, &exitCode);
    CloseHandle(process.thread);
    CloseHandle(process.process);
    const Text logged = readFile(log);
    check(exitCode == 0, Text("Harbex ended with ")
                             << Text().hex(exitCode)
                             << "; the service library logged: " << quoted(logged));
    // The log must match exactly: start on port 23490, run and release on the main thread, the
    // task freed, then stop, in that order.
    check(logged ==
              "start 127.0.0.1 23490\n"
              "run on the main thread\n"
              "release on the main thread\n"
              "task freed\n"
              "stop 23490\n",
          Text("the service library logged: ") << quoted(logged));
    stepPassed();
}

}  // namespace

// Writes the step's failure line and exits with 1, which check and the other helpers rely on to
// never return.
void fail(const Text& why) {
    Freestanding::writeOut((Text(currentStep) << ": FAIL: " << why << "\n").c_str());
    ExitProcess(1);
}

}  // namespace MsvcHost

extern "C" void hostMain() {
    using namespace MsvcHost;
    // The filter is installed before any step runs, so a crash anywhere is reported against the
    // running step.
    SetUnhandledExceptionFilter(&onCrash);
    const Text mode = argument(1);
    Text path = argument(2);
    // The first argument picks the mode, and the optional second one replaces the default path
    // beside this program; any other mode fails with the usage line.
    if (mode == "module") {
        runModuleSteps(path.size() ? path : ownFolder() << "\\Tamsel.dll");
    } else if (mode == "launcher") {
        runLauncherSteps(path.size() ? path : ownFolder() << "\\msvc_harbex");
    } else {
        fail("usage: msvc_abi_host module [Tamsel.dll] | launcher [folder]");
    }
    // Exit code 0 is reached only after every step of the chosen mode has passed.
    ExitProcess(0);
}

/*
 * Plays the host framework for a module built for the Microsoft x64 ABI. The constructor binds the
 * context's delegates, and those of six zeroed service sets, to its own member functions. It then
 * records itself in theHost, and every bound operation first checks that it was reached with that
 * same `this`. Calls from the module are recorded in the host's lists, and the objects and
 * handlers the module hands over are kept as copies made through their holder's clone slot. raise
 * and raiseUserDisplayCreate later call the kept handlers, and createView, handed out by
 * getFactoryFunction, makes node views for the module.
 */
#include "tests/msvc_host/host.h"

namespace MsvcHost {

// Set only by the constructor; checkThis compares against it, and the static createView reaches
// the host through it, so both always use the most recently constructed host.
Host* theHost = nullptr;

namespace {

using fastdelegate::bind;

constexpr const char* kScopeName = "CustomerScope";
constexpr int kDeviceId = 5;
constexpr int kLastViewId = 100;

// Reads an object's first word, which in Microsoft's layout points to its table of virtual
// operations.
const void* vftableOf(const void* object) { return *static_cast<const void* const*>(object); }

/// The host's copy of an Any the module handed over, made through the
/// holder's clone slot. A holder of the same kind has the same table of
/// virtual operations as the original.
Any* copyThroughClone(Any& given, const char* what) {
    check(given.content != nullptr, Text(what) << " came with an empty Any");
    Any::PlaceHolder* copy = given.content->clone();
    check(copy != nullptr && vftableOf(copy) == vftableOf(given.content),
          Text("the clone slot of the ") << what << " holder answered no holder of its kind");
    // The clone goes into a fresh heap Any, which the caller keeps in its lists.
    Any* kept = new Any;
    kept->content = copy;
    return kept;
}

/// Copies a reply into the host's buffer within the capacity it gave.
void writeReply(char* reply, int capacity, const char* text) {
    int i = 0;
    // Stops at the end of the text or at capacity. A null buffer is left alone, and a capacity
    // below 0 writes nothing.
    for (; reply && text[i] && i < capacity; ++i) reply[i] = text[i];
    if (reply && i <= capacity) reply[i] = 0;
}

template <class I>
CSharedPtr<I> makeService() {
    I* service = new I;
    // Zeroing gives each delegate the constructor does not bind, such as remoteNotify or relayout,
    // a null object word, so it reads as empty.
    __builtin_memset(static_cast<void*>(service), 0, sizeof(I));
    return CSharedPtr<I>(service, new HostBlock);
}

// Never defined: it serves only as the pointee type when the words of a registered shared pointer
// are compared.
class ModuleObject;  // what the module registers; the host only holds it

}  // namespace

Host::Host()
    : context{}, remoteDeviceMgr(makeService<IRemoteDeviceMgrSet>()),
      deviceManager(makeService<IDeviceManagerSet>()),
      customerInfo(makeService<ICustomerInfoSet>()),
      realtimeStreamMgr(makeService<IRealtimeStreamMgrSet>()),
      winEventMgr(makeService<IWinEventManagerSet>()),
      displayMgr(makeService<IMultiNodeDisplayMgrSet>()) {
    // The reserved slots are never bound and stay zero from context{}.
    context.connectSignal = bind(this, &Host::connectSignal);
    context.registerObject = bind(this, &Host::registerObject);
    context.queryObject = bind(this, &Host::queryObject);
    context.registerMethod = bind(this, &Host::registerMethod);
    context.postTask = bind(this, &Host::postTask);
    context.getFactoryFunction = bind(this, &Host::getFactoryFunction);
    context.notifyClient = bind(this, &Host::notifyClient);

    remoteDeviceMgr.pointer->sendRequest = bind(this, &Host::sendRequest);
    remoteDeviceMgr.pointer->sendAttachRequest = bind(this, &Host::sendAttachRequest);
    remoteDeviceMgr.pointer->sendDetachRequest = bind(this, &Host::sendDetachRequest);
    deviceManager.pointer->getDeviceID = bind(this, &Host::getDeviceID);
    customerInfo.pointer->getScopeName = bind(this, &Host::getScopeName);
    customerInfo.pointer->getCustomerName = bind(this, &Host::getCustomerName);
    realtimeStreamMgr.pointer->handleRemoteNotify = bind(this, &Host::handleRemoteNotify);
    winEventMgr.pointer->winEventOpA = bind(this, &Host::winEventOpA);
    winEventMgr.pointer->winEventOpB = bind(this, &Host::winEventOpB);
    winEventMgr.pointer->dispatchNodeEvent = bind(this, &Host::dispatchNodeEvent);
    IMultiNodeDisplayMgrSet& display = *displayMgr.pointer;
    display.getDisplayView = bind(this, &Host::getDisplayView);
    display.getLastViewId = bind(this, &Host::getLastViewId);
    display.getDisplayRect = bind(this, &Host::getDisplayRect);
    display.enterFullscreen = bind(this, &Host::enterFullscreen);
    display.exitFullscreen = bind(this, &Host::exitFullscreen);
    display.nodesReady = bind(this, &Host::nodesReady);
    display.nodeCreated = bind(this, &Host::nodeCreated);
    // Set last, after every delegate points at this host.
    theHost = this;
}

void Host::checkThis(const char* operation) const {
    // Every bound operation starts with this check, so a call that reaches the host with another
    // `this` fails and reports the address it received.
    check(this == theHost, Text(operation) << " was called on "
                                           << Text().hex(reinterpret_cast<unsigned long long>(this))
                                           << ", not on the host: `this` and the result "
                                              "pointer were passed in the other order");
}

void Host::connectSignal(const char* signal, Any& handler) {
    checkThis("connectSignal");
    // Keeps the signal name with the host's own copy of the handler, which raise reads later.
    connections.add({signal, copyThroughClone(handler, "signal handler")});
}

void Host::registerObject(const char* scope, const char* typeName, Any& object) {
    checkThis("registerObject");
    // Only the empty scope is accepted.
    check(Freestanding::textEquals(scope, ""), Text("registerObject with scope ") << scope);
    Any* kept = copyThroughClone(object, "registered object");
    // Both Anys are read as shared pointers to the undefined ModuleObject. Only their pointer and
    // counter words are compared, so the real type is never needed.
    auto& original = heldIn<CSharedPtr<ModuleObject>>(object);
    auto& copy = heldIn<CSharedPtr<ModuleObject>>(*kept);
    check(copy.pointer == original.pointer && copy.counter == original.counter,
          Text("the copy of ") << typeName << " holds another pointer");
    // The factory's pointer, its Any and the host's copy.
    check(copy.counter && copy.counter->useCount == 3,
          Text("the use count of ")
              << typeName << " is " << (copy.counter ? copy.counter->useCount : 0)
              << " after the host's copy, not 3");
    registrations.add({typeName, kept});
}

Any Host::queryObject(const char* scope, const char* typeName) {
    checkThis("queryObject");
    // Each query is recorded as scope|type name before it is answered.
    queries.add(Text(scope) << "|" << typeName);
    Text name(typeName);
    const bool plain = Freestanding::textEquals(scope, "");
    if (plain && name == "struct FerrinComponentInterface::IRemoteDeviceMgrSet") {
        // The Any holds a copy of the shared pointer, which adds one to its use count.
        return Any(remoteDeviceMgr);
    }
    if (plain && name == "struct FerrinComponentInterface::IDeviceManagerSet") {
        return Any(deviceManager);
    }
    if (plain && name == "struct FerrinComponentInterface::ICustomerInfoSet") {
        return Any(customerInfo);
    }
    if (plain && name == "struct FerrinComponentInterface::IWinEventManagerSet") {
        return Any(winEventMgr);
    }
    if (plain && name == "struct FerrinComponentInterface::IMultiNodeDisplayMgrSet") {
        return Any(displayMgr);
    }
    // The realtime stream set is answered only under the scope name getScopeName returns, never
    // under the empty scope.
    if (Freestanding::textEquals(scope, kScopeName) &&
        name == "struct FerrinComponentInterface::IRealtimeStreamMgrSet") {
        return Any(realtimeStreamMgr);
    }
    // Any other scope and type name get an empty Any.
    return Any();
}

void Host::registerMethod(const char* name, int zero, IComInterface* method) {
    checkThis("registerMethod");
    // The second argument must be 0 and the method object non-null.
    check(zero == 0 && method != nullptr, Text("registerMethod(")
                                              << name << ", " << zero << ", null method object)");
    methods.add({name, method});
}

void Host::postTask(ITask* task) {
    checkThis("postTask");
    check(task != nullptr, "postTask with a null task");
    // Posted tasks are only stored here, not run.
    tasks.add(task);
}

FactoryFunction Host::getFactoryFunction(const char* library, const char* function) {
    checkThis("getFactoryFunction");
    if (Freestanding::textEquals(library, "Tessaron") &&
        Freestanding::textEquals(function, "CreateView")) {
        // createView is static, so its address fits a plain function pointer; every other library
        // and function gets null.
        return reinterpret_cast<FactoryFunction>(&Host::createView);
    }
    return nullptr;
}

void Host::notifyClient(const char* message) {
    checkThis("notifyClient");
    clientMessages.add(message);
}

void Host::onReply(const char* reply) {
    checkThis("the reply delegate");
    replies.add(reply);
}

bool Host::sendRequest(unsigned device, const char* request, char* reply, int capacity,
                       int timeout) {
    checkThis("sendRequest");
    requests.add({device, request, capacity, timeout});
    // Only requests containing this text get a reply written; for others the buffer is left as
    // given, and the answer is true either way.
    if (Freestanding::textContains(request, "snapManager.factory.instance")) {
        writeReply(reply, capacity, "{\"result\" : 12}");
    }
    return true;
}

bool Host::sendAttachRequest(unsigned device, const char* request, char* reply, int capacity,
                             const DeviceEventHandler* handler, int timeout) {
    checkThis("sendAttachRequest");
    attachRequests.add({device, request, capacity, timeout});
    // The handler delegate is copied into the host, so it stays callable after the module's copy
    // is gone.
    if (handler) deviceEventHandler = *handler;
    writeReply(reply, capacity, "{\"result\" : true}");
    return true;
}

bool Host::sendDetachRequest(unsigned device, const char* request, char* reply, int capacity,
                             int timeout) {
    checkThis("sendDetachRequest");
    detachRequests.add({device, request, capacity, timeout});
    writeReply(reply, capacity, "{\"result\" : true}");
    return true;
}

int Host::getDeviceID() {
    checkThis("getDeviceID");
    return kDeviceId;
}

const char* Host::getScopeName() {
    checkThis("getScopeName");
    return kScopeName;
}

const char* Host::getCustomerName() {
    checkThis("getCustomerName");
    return "Customer";
}

void Host::handleRemoteNotify(int a, int b) {
    checkThis("handleRemoteNotify");
    // Counts notifications and keeps only the arguments of the last one.
    remoteNotifications += 1;
    lastNotifyA = a;
    lastNotifyB = b;
}

int Host::winEventOpA(int, int) {
    checkThis("winEventOpA");
    return 0;
}

int Host::winEventOpB(int, int) {
    checkThis("winEventOpB");
    return 0;
}

void Host::dispatchNodeEvent(const NodeEvent*) { checkThis("dispatchNodeEvent"); }

Tessaron::DisplayView* Host::getDisplayView() {
    checkThis("getDisplayView");
    return &displayView;
}

int Host::getLastViewId() {
    checkThis("getLastViewId");
    return kLastViewId;
}

Rect Host::getDisplayRect() {
    checkThis("getDisplayRect");
    return {0, 0, 800, 600};
}

void Host::enterFullscreen() { checkThis("enterFullscreen"); }

bool Host::exitFullscreen() {
    checkThis("exitFullscreen");
    return true;
}

void Host::nodesReady(int count, int one) {
    checkThis("nodesReady");
    readyCount = count;
    readyOne = one;
}

void Host::nodeCreated(int index, int zero) {
    checkThis("nodeCreated");
    // The second argument must be 0.
    check(zero == 0, Text("nodeCreated(") << index << ", " << zero << ")");
    createdNodes.add(index);
}

int Host::raise(const char* signal) {
    int raised = 0;
    // Handlers may connect further signals while they run: index afresh.
    for (SizeT i = 0; i < connections.size(); ++i) {
        if (!(connections[i].signal == signal)) continue;
        // The kept handler is read as a delegate with no arguments. The count also includes
        // matching handlers that were empty and so were not called.
        fastdelegate::FastDelegate0<void> handler =
            heldIn<fastdelegate::FastDelegate0<void>>(*connections[i].handler);
        if (!handler.empty()) handler();
        raised += 1;
    }
    return raised;
}

int Host::raiseUserDisplayCreate(const char* target, const char* second, const char* customer,
                                 int nodeCount) {
    using Handler = fastdelegate::FastDelegate4<const char*, const char*, const char*, int, void>;
    int raised = 0;
    for (SizeT i = 0; i < connections.size(); ++i) {
        // Only UserDisplayCreateSignal handlers are called, each with the four given arguments.
        if (!(connections[i].signal == "UserDisplayCreateSignal")) continue;
        Handler handler = heldIn<Handler>(*connections[i].handler);
        if (!handler.empty()) handler(target, second, customer, nodeCount);
        raised += 1;
    }
    return raised;
}

Tessaron::NodeView* Host::createView() {
    // Static, so it finds the host through theHost. Each view is numbered by how many views came
    // before it, the first being 0.
    auto* view = new UiLibrary::HostNodeView(static_cast<int>(theHost->views.size()));
    theHost->views.add(view);
    return view;
}

}  // namespace MsvcHost

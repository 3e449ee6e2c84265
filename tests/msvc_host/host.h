// A host framework built in Microsoft's ABI: the host context's operations,
// the six service interfaces and the UI library, each bound as a Microsoft
// member call, recording what the module asked so that the steps can check
// it. Every operation first checks that it was called on the host itself:
// a caller that passes `this` and a result pointer in the other order lands
// in another object.
#ifndef TESTS_MSVC_HOST_HOST_H
#define TESTS_MSVC_HOST_HOST_H

#include "tests/msvc_host/contract.h"
#include "tests/msvc_host/freestanding.h"
#include "tests/msvc_host/ui_library.h"

namespace MsvcHost {

using Foundation::Any;
using Foundation::CSharedPtr;
using Foundation::IComInterface;
using Foundation::ITask;
using Freestanding::List;
using Freestanding::Text;
using namespace FerrinComponentInterface;

/// Prints "<step>: FAIL: <why>" and ends the process with 1.
[[noreturn]] void fail(const Text& why);
inline void check(bool condition, const Text& why) {
    if (!condition) fail(why);
}

/// The value held in a full Any of the given kind.
template <class T>
T& heldIn(Any& any) {
    return static_cast<Any::Holder<T>*>(any.content)->held;
}

/// A counted block made by the host for one of its services. While the host
/// holds its own reference, a module that releases only what it took never
/// brings the count to 0. Dispose and destroy only count their calls, and
/// the block stays readable after them, so that a step can check them.
class HostBlock : public Foundation::Detail::CSPCountedBase {
public:
    bool dispose() override {
        disposals += 1;
        return true;
    }
    void destroy() override { destroys += 1; }

    int disposals = 0;
    int destroys = 0;
};

struct Connection {
    Text signal;
    Any* handler;  // the host's copy, made through the holder's clone slot
};

struct Registration {
    Text typeName;
    Any* object;  // the host's copy, which keeps the module's object alive
};

struct Method {
    Text name;
    IComInterface* object;  // owned by the host from registration on
};

struct Request {
    unsigned device;
    Text text;
    int capacity;
    int timeout;
};

class Host {
public:
    Host();

    // The host context's operations.
    void connectSignal(const char* signal, Any& handler);
    void registerObject(const char* scope, const char* typeName, Any& object);
    Any queryObject(const char* scope, const char* typeName);
    void registerMethod(const char* name, int zero, IComInterface* method);
    void postTask(ITask* task);
    FactoryFunction getFactoryFunction(const char* library, const char* function);
    void notifyClient(const char* message);

    /// The reply delegate's target.
    void onReply(const char* reply);

    // The services' operations.
    bool sendRequest(unsigned device, const char* request, char* reply, int capacity, int timeout);
    bool sendAttachRequest(unsigned device, const char* request, char* reply, int capacity,
                           const DeviceEventHandler* handler, int timeout);
    bool sendDetachRequest(unsigned device, const char* request, char* reply, int capacity,
                           int timeout);
    int getDeviceID();
    const char* getScopeName();
    const char* getCustomerName();
    void handleRemoteNotify(int a, int b);
    int winEventOpA(int a, int b);
    int winEventOpB(int a, int b);
    void dispatchNodeEvent(const NodeEvent* event);
    Tessaron::DisplayView* getDisplayView();
    int getLastViewId();
    Rect getDisplayRect();
    void enterFullscreen();
    bool exitFullscreen();
    void nodesReady(int count, int one);
    void nodeCreated(int index, int zero);

    /// Raises a signal without arguments; answers the number of handlers.
    int raise(const char* signal);
    /// Raises "UserDisplayCreateSignal"; answers the number of handlers.
    int raiseUserDisplayCreate(const char* target, const char* second, const char* customer,
                               int nodeCount);
    /// The "CreateView" function of the UI library.
    static Tessaron::NodeView* createView();

    HostContext context;

    CSharedPtr<IRemoteDeviceMgrSet> remoteDeviceMgr;
    CSharedPtr<IDeviceManagerSet> deviceManager;
    CSharedPtr<ICustomerInfoSet> customerInfo;
    CSharedPtr<IRealtimeStreamMgrSet> realtimeStreamMgr;
    CSharedPtr<IWinEventManagerSet> winEventMgr;
    CSharedPtr<IMultiNodeDisplayMgrSet> displayMgr;

    List<Connection> connections;
    List<Registration> registrations;
    List<Method> methods;
    List<ITask*> tasks;
    List<Text> clientMessages;
    List<Text> replies;
    List<Request> requests;  // sendRequest
    List<Request> attachRequests;
    List<Request> detachRequests;
    List<Text> queries;  // "scope|type name" of every queryObject
    DeviceEventHandler deviceEventHandler = {};
    int remoteNotifications = 0;
    int lastNotifyA = 0, lastNotifyB = 0;
    List<int> createdNodes;
    int readyCount = -1, readyOne = -1;

    UiLibrary::HostDisplayView displayView;
    List<UiLibrary::HostNodeView*> views;

private:
    void checkThis(const char* operation) const;
};

/// The one host of the process, for the UI library's factory function.
extern Host* theHost;

}  // namespace MsvcHost

#endif

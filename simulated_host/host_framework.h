// The simulated host framework: a HostContext whose slots are bound to this
// object, with signals, an object registry, host-made service interfaces,
// published methods, a task queue, factory functions and the client's log
// of messages. Tests drive the module through it, end to end.
#ifndef SIMULATED_HOST_HOST_FRAMEWORK_H
#define SIMULATED_HOST_HOST_FRAMEWORK_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contract/host_context.h"
#include "foundation/any.h"
#include "foundation/com_method.h"
#include "foundation/task.h"
#include "simulated_host/service_block.h"
#include "simulated_host/service_names.h"

namespace SimulatedHost {

/// A client of the service the host runs in, as the host tells them apart;
/// 0 is no client.
using ClientId = std::uint64_t;

class HostFramework {
public:
    HostFramework();
    ~HostFramework();
    HostFramework(const HostFramework&) = delete;
    HostFramework& operator=(const HostFramework&) = delete;

    /// The table handed to LoadImplObjects; every slot the module reads is
    /// bound to this host.
    FerrinComponentInterface::HostContext context;

    // --- watching the host's calls --------------------------------------------
    /// Sees every host call before the host acts on it. Entries:
    /// "connectSignal <name>", "registerObject <scope>|<type>",
    /// "queryObject <scope>|<type>", "registerMethod <name> <second>",
    /// "postTask", "getFactoryFunction <library>|<function>", "notifyClient",
    /// and those of the services and the UI library. An observer that throws
    /// stops the call, as a host whose delegate throws. Tests install one
    /// (testing/call_log.h); a host without one only acts.
    class CallObserver {
    public:
        virtual void onCall(const std::string& entry) = 0;

    protected:
        ~CallObserver() = default;
    };
    /// Installs `observer` (null: none), before the module is loaded or
    /// between calls; it must outlive its installation.
    void observe(CallObserver* observer) { callObserver = observer; }
    /// Tells the observer of a call; the services of the simulated host and
    /// its UI library call it before they act.
    void logCall(const std::string& entry) {
        if (callObserver) callObserver->onCall(entry);
    }

    // --- signals ------------------------------------------------------------
    /// Raises a signal whose handlers take no argument; answers how many ran.
    /// A handler of another kind is not called, as a host that knows each
    /// signal's handler type would not call it.
    int raiseSignal(const std::string& name);
    /// Raises a signal whose handlers take (text, text, text, int); likewise.
    int raiseSignal(const std::string& name, const char* a, const char* b, const char* c, int d);
    int handlerCount(const std::string& name) const;

    // --- objects ------------------------------------------------------------
    struct RegisteredObject {
        std::string scope;
        std::string typeName;
        Foundation::Any object;
    };
    std::vector<RegisteredObject> registeredObjects;
    /// Drops every registered object (the host's references).
    void releaseObjects();

    /// Makes a service interface the host answers queryObject with, under
    /// its type name and `scope`, in a block the host made. The host keeps
    /// one reference; the returned pointer stays valid while it does.
    template <class I>
    I& provide(const std::string& scope = "") {
        Foundation::CSharedPtr<I> service = makeHostShared<I>(&blockEvents);
        services[{scope, serviceName<I>()}] = Foundation::Any(service);
        return *service;
    }
    /// Answers queryObject for I under `scope` with a shared pointer that
    /// holds no object, as a host whose service is gone might.
    template <class I>
    void provideEmpty(const std::string& scope = "") {
        services[{scope, serviceName<I>()}] = Foundation::Any(Foundation::CSharedPtr<I>());
    }
    /// Drops the host's reference to a service; the module may hold more.
    void withdraw(const std::string& scope, const std::string& typeName);
    BlockEvents blockEvents;

    // --- methods ------------------------------------------------------------
    /// The methods in order of registration; the host owns them.
    std::vector<std::pair<std::string,
                          std::unique_ptr<Foundation::IComInterface, Foundation::SlotZeroDeleter>>>
        methods;
    /// The last method registered under `name`, or null.
    Foundation::IComInterface* method(const std::string& name) const;
    /// Calls a method as the host serves a client: invoke with a reply
    /// delegate. Answers whether invoke succeeded; the reply lands in `reply`.
    bool callMethod(const std::string& name, int requestId, const char* request,
                    std::string* reply);

    // --- tasks --------------------------------------------------------------
    size_t pendingTasks() const;
    /// Runs and releases the queued tasks in posting order, those posted
    /// meanwhile included; answers how many ran.
    int runTasks();

    // --- factory functions --------------------------------------------------
    void provideFunction(const std::string& library, const std::string& name,
                         FerrinComponentInterface::HostFunction function);

    // --- the client -----------------------------------------------------------
    std::vector<std::string> clientMessages() const;
    void clearClientMessages();

    // --- running inside a service ----------------------------------------------
    // Set before the module is loaded and not changed afterwards.
    /// When set, every posted task goes here instead of the host's queue; the
    /// receiver runs and releases it.
    std::function<void(Foundation::ITask*)> taskSink;
    /// When set, every client message goes here instead of the client's log,
    /// with the client it is for: the one whose attachment the module is
    /// forwarding an event of on this thread (see Recipient), else 0, every
    /// client.
    std::function<void(const char*, ClientId recipient)> clientSink;
    /// The client whose call runs now, 0 for the host's own work; set by the
    /// service around each call, on the thread that runs them. What the call
    /// makes (an attachment) belongs to that client.
    ClientId caller = 0;

    /// While one lives, the module's messages on this thread are for
    /// `client`: an attachment forwarding its event to the module.
    class Recipient {
    public:
        explicit Recipient(ClientId client);
        ~Recipient();
        Recipient(const Recipient&) = delete;
        Recipient& operator=(const Recipient&) = delete;
        /// The client of the innermost Recipient on this thread, or 0.
        static ClientId current();

    private:
        ClientId previous;
    };

private:
    void connectSignal(const char* name, Foundation::Any& handler);
    void registerObject(const char* scope, const char* typeName, Foundation::Any& object);
    Foundation::Any queryObject(const char* scope, const char* typeName);
    void registerMethod(const char* name, int second, Foundation::IComInterface* method);
    void postTask(Foundation::ITask* task);
    FerrinComponentInterface::HostFunction getFactoryFunction(const char* library,
                                                              const char* name);
    void notifyClient(const char* text);

    mutable std::mutex mutex;  // guards the queue and the client's log
    CallObserver* callObserver = nullptr;
    std::map<std::string, std::vector<Foundation::Any>> signals;
    std::map<std::pair<std::string, std::string>, Foundation::Any> services;
    std::deque<Foundation::ITask*> tasks;
    std::map<std::pair<std::string, std::string>, FerrinComponentInterface::HostFunction> functions;
    std::vector<std::string> messages;
};

}  // namespace SimulatedHost

#endif

/*
 * Implements the simulated host framework. The constructor binds every HostContext slot to a
 * private method, and each of those methods first logs an entry through the call observer. It then
 * either records what the module hands over (signal handlers, objects, methods, tasks, client
 * messages) or answers from services and factory functions the test provided. Tests replay that
 * state: raiseSignal calls the stored handlers, callMethod invokes published methods and runTasks
 * drains the queue. The mutex guards only the task queue and the message log.
 */
#include "simulated_host/host_framework.h"

#include <typeinfo>

namespace SimulatedHost {

using fastdelegate::MakeDelegate;

namespace {
// Holds the client of the innermost live Recipient on this thread, and 0 when there is none, which
// clientSink takes as every client.
thread_local ClientId threadRecipient = 0;

// Turns the module's reply delegate into a string: a null reply is stored as empty text, and each
// reply overwrites the last, so only the final reply of a call remains.
struct ReplySink {
    std::string* text;
    void receive(const char* reply) { *text = reply ? reply : ""; }
};
}  // namespace

HostFramework::HostFramework() {
    context.connectSignal = MakeDelegate<&HostFramework::connectSignal>(this);
    context.registerObject = MakeDelegate<&HostFramework::registerObject>(this);
    context.queryObject = MakeDelegate<&HostFramework::queryObject>(this);
    context.registerMethod = MakeDelegate<&HostFramework::registerMethod>(this);
    context.postTask = MakeDelegate<&HostFramework::postTask>(this);
    context.getFactoryFunction = MakeDelegate<&HostFramework::getFactoryFunction>(this);
    context.notifyClient = MakeDelegate<&HostFramework::notifyClient>(this);
}

HostFramework::~HostFramework() {
    // Tasks never run are released unrun, as a host that shuts down does.
    for (Foundation::ITask* task : tasks) task->release();
    // The objects go before the services and methods they hold.
    releaseObjects();
    signals.clear();
}

namespace {
/// Calls every connected handler that holds a delegate of type D with
/// `args`; handlers of another kind are skipped. Answers how many ran.
template <class D, class... Args>
int raiseWith(const std::vector<Foundation::Any>& connected, Args... args) {
    int ran = 0;
    for (const Foundation::Any& handler : connected) {
        // Matching is by exact delegate type through typeid, so a handler connected with another
        // signature is skipped instead of being called with the wrong arguments; empty entries are
        // skipped too.
        if (handler.empty() || handler.content->type() != typeid(D)) continue;
        fastdelegate::guardedCall(Foundation::AnyCast<D>(handler), args...);
        ++ran;
    }
    return ran;
}
}  // namespace

int HostFramework::raiseSignal(const std::string& name) {
    // The list is copied so that a handler connecting to this signal during the raise does not
    // disturb the loop; operator[] creates an empty entry for an unknown name, which then answers
    // 0.
    const std::vector<Foundation::Any> handlers = signals[name];
    return raiseWith<fastdelegate::FastDelegate0<void>>(handlers);
}

int HostFramework::raiseSignal(const std::string& name, const char* a, const char* b, const char* c,
                               int d) {
    const std::vector<Foundation::Any> handlers = signals[name];
    return raiseWith<fastdelegate::FastDelegate4<const char*, const char*, const char*, int, void>>(
        handlers, a, b, c, d);
}

int HostFramework::handlerCount(const std::string& name) const {
    auto found = signals.find(name);
    // Counts connected handlers of every delegate type, so it can exceed what raiseSignal reports
    // as run.
    return found == signals.end() ? 0 : static_cast<int>(found->second.size());
}

void HostFramework::releaseObjects() { registeredObjects.clear(); }

void HostFramework::withdraw(const std::string& scope, const std::string& typeName) {
    services.erase({scope, typeName});
}

Foundation::IComInterface* HostFramework::method(const std::string& name) const {
    // The search runs from the back so that a name registered twice answers its latest method; the
    // earlier one stays owned in the vector.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it) {
        if (it->first == name) return it->second.get();
    }
    return nullptr;
}

bool HostFramework::callMethod(const std::string& name, int requestId, const char* request,
                               std::string* reply) {
    Foundation::IComInterface* target = method(name);
    if (!target) return false;
    std::string ignored;
    // Without a reply target the sink writes to a local string, so the module's reply delegate
    // always has somewhere to write.
    ReplySink sink{reply ? reply : &ignored};
    Foundation::ReplyDelegate delegate = MakeDelegate<&ReplySink::receive>(&sink);
    return target->invoke(requestId, request, delegate);
}

size_t HostFramework::pendingTasks() const {
    std::lock_guard<std::mutex> lock(mutex);
    return tasks.size();
}

int HostFramework::runTasks() {
    int ran = 0;
    for (;;) {
        Foundation::ITask* task = nullptr;
        {
            // The lock is held only while one task is taken, so a running task may post more, and
            // this loop runs them before it returns.
            std::lock_guard<std::mutex> lock(mutex);
            if (tasks.empty()) return ran;
            task = tasks.front();
            tasks.pop_front();
        }
        task->run();
        task->release();
        ++ran;
    }
}

void HostFramework::provideFunction(const std::string& library, const std::string& name,
                                    FerrinComponentInterface::HostFunction function) {
    functions[{library, name}] = function;
}

std::vector<std::string> HostFramework::clientMessages() const {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
}

void HostFramework::clearClientMessages() {
    std::lock_guard<std::mutex> lock(mutex);
    messages.clear();
}

void HostFramework::connectSignal(const char* name, Foundation::Any& handler) {
    logCall(std::string("connectSignal ") + name);
    signals[name].push_back(handler);
}

void HostFramework::registerObject(const char* scope, const char* typeName,
                                   Foundation::Any& object) {
    logCall(std::string("registerObject ") + scope + "|" + typeName);
    registeredObjects.push_back({scope, typeName, object});
}

Foundation::Any HostFramework::queryObject(const char* scope, const char* typeName) {
    logCall(std::string("queryObject ") + scope + "|" + typeName);
    // A missing service answers an empty Any, unlike provideEmpty, which answers an Any holding an
    // empty shared pointer.
    auto found = services.find({scope, typeName});
    return found == services.end() ? Foundation::Any() : found->second;
}

void HostFramework::registerMethod(const char* name, int second,
                                   Foundation::IComInterface* method) {
    logCall(std::string("registerMethod ") + name + " " + std::to_string(second));
    // The host takes ownership here and disposes of the method through SlotZeroDeleter when the
    // vector entry goes.
    methods.emplace_back(
        name, std::unique_ptr<Foundation::IComInterface, Foundation::SlotZeroDeleter>(method));
}

void HostFramework::postTask(Foundation::ITask* task) {
    logCall("postTask");
    // A null task is logged and then dropped; when taskSink is set, the task bypasses the queue
    // and its lock.
    if (!task) return;
    if (taskSink) {
        taskSink(task);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    tasks.push_back(task);
}

FerrinComponentInterface::HostFunction HostFramework::getFactoryFunction(const char* library,
                                                                         const char* name) {
    logCall(std::string("getFactoryFunction ") + library + "|" + name);
    auto found = functions.find({library, name});
    // A library and name pair that was never provided answers null.
    return found == functions.end() ? nullptr : found->second;
}

void HostFramework::notifyClient(const char* text) {
    logCall("notifyClient");
    if (clientSink) {
        // A null text is passed on as empty, and the recipient is this thread's innermost
        // Recipient client, or 0.
        clientSink(text ? text : "", Recipient::current());
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    messages.emplace_back(text);
}

// Recipients nest: each saves the thread's previous client and restores it when destroyed, so they
// must end in the reverse order of their creation.
HostFramework::Recipient::Recipient(ClientId client) : previous(threadRecipient) {
    threadRecipient = client;
}

HostFramework::Recipient::~Recipient() { threadRecipient = previous; }

ClientId HostFramework::Recipient::current() { return threadRecipient; }

}  // namespace SimulatedHost

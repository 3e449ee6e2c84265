/*
 * Bridge connects client calls to a simulated host that loads the module library. A frame is read
 * on the caller's thread and run on the main thread, as a built-in host. method answered here or
 * as a module method object invoked with a reply sink; broadcasts the module makes during a call
 * are held until the call is answered. The constructor wires the host's sinks and runs the
 * module's start-up in the host's order, and the destructor detaches cameras and clears the module
 * before releasing objects.
 */
#include "pellory/bridge.h"

#include <algorithm>
#include <cstring>

#include "contract/com_interface.h"
#include "foundation/json_io.h"
#include "pellory/client_session.h"
#include "pellory/main_thread.h"
#include "pellory/os_services.h"
#include "pellory/web_socket_service.h"
#include "pellory/wire_protocol.h"
#include "simulated_host/library.h"

namespace Pellory {

namespace {

/// Collects the one reply a method object sends for a call.
struct ReplySink {
    std::string text;
    bool replied = false;
    // A null reply is stored as empty text but still counts as a reply.
    void receive(const char* reply) {
        text = reply ? reply : "";
        replied = true;
    }
};

/// While a client call runs on the main thread, the messages the module
/// sends during it wait here, so that the caller gets its reply first.
thread_local std::vector<std::string>* heldMessages = nullptr;

}  // namespace

// The library path is the folder, then /Tamsel, then the platform's library suffix; each host.
// method is a lambda on this from the request params to a result value.
Bridge::Bridge(MainThread& thread, SimulatedHost::Scenario scenario, const std::string& folder)
    : mainThread(thread), host(folder + "/Tamsel" + SimulatedHost::librarySuffix()),
      cameras(host.framework, std::move(scenario)),
      hostMethods{
          {"host.methods", [this](const Json::Value&) { return describeMethods(); }},
          {"host.attachments",
           [this](const Json::Value&) { return attachments(cameras, caller()); }},
          {"host.devices",
           [this](const Json::Value&) { return cameras.scenario().describeCameras(); }},
          {"host.selectView",
           [this](const Json::Value& params) { return selectView(host.displayManager, params); }},
          {"host.trigger", [this](const Json::Value& params) { return trigger(cameras, params); }},
          {"host.display", [this](const Json::Value&) { return display.display(); }},
          {"host.input", [this](const Json::Value& params) { return display.input(params); }},
      } {
    SimulatedHost::HostFramework& framework = host.framework;
    // Tasks the module posts run later on the main thread, not inside the posting call.
    framework.taskSink = [this](Foundation::ITask* task) { mainThread.post(task); };
    framework.clientSink = [this](const char* text, SimulatedHost::ClientId recipient) {
        // A nonzero recipient gets the text alone; a broadcast is held while a client call runs on
        // this thread, otherwise sent at once.
        if (recipient != 0) {
            notifyClient(recipient, text);
        } else if (heldMessages) {
            heldMessages->emplace_back(text);
        } else {
            notifyClients(text);
        }
    };
    display.watch([this](std::function<void()> step) { mainThread.post(std::move(step)); },
                  [this](const std::string& text) { notifyClients(text); });
    const SimulatedHost::Scenario& setup = cameras.scenario();
    // Describes the camera shown on a display node, or null when the node shows none or its camera
    // is not in the scenario.
    display.showCameras([&setup](int index) {
        const auto shown = setup.cameraOfNode(index);
        const SimulatedHost::Camera* camera =
            shown ? setup.camera(shown->deviceId, shown->channel) : nullptr;
        if (!camera) return Json::Value();
        Json::Value value(Json::objectValue);
        value["deviceId"] = shown->deviceId;
        value["channel"] = shown->channel;
        value["name"] = camera->name;
        value["width"] = camera->pictureWidth;
        value["height"] = camera->pictureHeight;
        return value;
    });
    host.customerInfo.customerName = setup.customerName;
    host.customerInfo.scopeName = setup.scopeName;
    // The device of the event requests is the host itself, which reaches
    // every camera by its channel.
    host.deviceManager.deviceId = 0;
    if (!setup.scopeName.empty()) host.addStreamManager(setup.scopeName);
    const SimulatedHost::LoadedModule& module = host.module;
    if (!module.ready()) return;
    // The host's start-up, in its order.
    module.CheckModule();
    module.InitModule(nullptr);
    module.LoadImplObjects(&framework.context, nullptr);
    // Signals are raised after LoadImplObjects, so handlers the factories connected are in place
    // to receive them.
    framework.raiseSignal("ImplComLoaded");
    framework.raiseSignal("PluginInitializedSignal");
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", setup.customerName.c_str(),
                          setup.nodeCount);
}

Bridge::~Bridge() {
    // No event may reach the module while it goes.
    cameras.detachAll();
    if (host.module.ready()) {
        host.framework.raiseSignal("localFuncOPExitSignal");
        // Detached once more after the exit signal, which runs module code, so nothing reaches the
        // module during ClearModule.
        cameras.detachAll();
        host.module.ClearModule(nullptr);
    }
    // Dropping the sink first means objects destroyed by releaseObjects send nothing through a
    // Bridge being torn down.
    host.framework.clientSink = nullptr;
    host.framework.releaseObjects();
}

void Bridge::addService(WebSocketService* service) {
    std::lock_guard<std::mutex> lock(servicesMutex);
    services.push_back(service);
}

void Bridge::removeService(WebSocketService* service) {
    std::lock_guard<std::mutex> lock(servicesMutex);
    services.erase(std::remove(services.begin(), services.end(), service), services.end());
}

void Bridge::notifyClients(const std::string& text) {
    auto shared = std::make_shared<const std::string>(text);
    std::lock_guard<std::mutex> lock(servicesMutex);
    for (WebSocketService* service : services) service->broadcast(shared);
}

void Bridge::notifyClient(ClientId client, const std::string& text) {
    auto shared = std::make_shared<const std::string>(text);
    std::lock_guard<std::mutex> lock(servicesMutex);
    for (WebSocketService* service : services) service->sendTo(client, shared);
}

void Bridge::handleFrame(PendingCall call, std::string frame) {
    Request request;
    std::string error;
    // A frame that does not read is answered at once on this thread with readRequest's error text.
    if (!readRequest(frame, request, error)) {
        call.answer(std::move(error));
        return;
    }
    call.setRequestId(request.id);
    mainThread.post([this, call, request = std::move(request), text = std::move(frame)] {
        if (!call.clientConnected()) return;  // gone before its turn: nobody to answer
        std::vector<std::string> held;
        // heldMessages is thread_local, so only broadcasts made on the main thread during this
        // call are held.
        heldMessages = &held;
        // caller names the calling client for the whole call and is reset to 0 after it.
        host.framework.caller = call.clientId();
        try {
            runRequest(call, request, text);
        } catch (...) {
            // answered as not answered when the call ends
        }
        host.framework.caller = 0;
        heldMessages = nullptr;
        // Held broadcasts go out only after runRequest has answered, so the caller sees its reply
        // before events it caused.
        for (const std::string& message : held) notifyClients(message);
    });
}

void Bridge::clientGone(ClientId client) {
    // Posted so that detaching runs on the main thread, in turn with the calls already posted.
    mainThread.post([this, client] { cameras.detachClient(client); });
}

void Bridge::runRequest(const PendingCall& call, const Request& request, const std::string& frame) {
    // Compares the name's first strlen(prefix) characters with the prefix; a shorter name compares
    // unequal.
    if (request.method.compare(0, std::strlen(kHostMethodPrefix), kHostMethodPrefix) == 0) {
        const auto found = hostMethods.find(request.method);
        if (found == hostMethods.end()) {
            call.answer(errorFrame(request.id, kMethodNotFound, "Method not found"));
            return;
        }
        try {
            // A HostMethodError answers with its own code and message; any other exception becomes
            // an internal error.
            call.answer(resultFrame(request.id, found->second(request.params)));
        } catch (const HostMethodError& refused) {
            call.answer(errorFrame(request.id, refused.code, refused.message));
        } catch (...) {
            call.answer(errorFrame(request.id, kInternalError, "Internal error"));
        }
        return;
    }
    Foundation::IComInterface* method = host.framework.method(request.method);
    if (!method) {
        call.answer(errorFrame(request.id, kMethodNotFound, "Method not found"));
        return;
    }
    if (!method->checkParameters(request.paramCount, frame.c_str())) {
        call.answer(errorFrame(request.id, kInvalidParams, "Invalid params"));
        return;
    }
    ReplySink sink;
    // The delegate writes into the local sink, so only a reply given during invoke is collected.
    Foundation::ReplyDelegate reply = fastdelegate::MakeDelegate<&ReplySink::receive>(&sink);
    const bool invoked = method->invoke(request.id, frame.c_str(), reply);
    if (invoked && sink.replied) {
        call.answer(std::move(sink.text));
    } else {
        // A method that neither replied nor failed visibly would leave the
        // client waiting for ever.
        call.answer(errorFrame(request.id, kInternalError, "The method gave no reply"));
    }
}

// Walks methods from the back so the last registration of a name wins, and inserts each entry at
// the front to restore order: for a1, b, a2 the walk keeps a2 then b and the list reads b, a2.
Json::Value Bridge::describeMethods() {
    Json::Value list(Json::arrayValue);
    std::vector<std::string> seen;
    // The host serves the last method registered under a name.
    for (auto it = host.framework.methods.rbegin(); it != host.framework.methods.rend(); ++it) {
        if (std::find(seen.begin(), seen.end(), it->first) != seen.end()) continue;
        seen.push_back(it->first);
        Foundation::IComInterface* method = it->second.get();
        Json::Value entry;
        entry["name"] = it->first;
        entry["params"] = Json::Value(Json::arrayValue);
        const int count = method->parameterCount();
        // Names are read only for 1 to 16 parameters, each in a fixed zero-filled slot; strnlen
        // stops at the slot's end if a name fills it, and a failed read leaves params empty.
        if (count > 0 && count <= 16) {
            constexpr std::size_t kSlot = Foundation::kNameSlotSize;
            std::vector<char> names(static_cast<std::size_t>(count) * kSlot, '\0');
            if (method->parameterNames(names.data(), count)) {
                for (int i = 0; i < count; ++i) {
                    const char* slot = &names[static_cast<std::size_t>(i) * kSlot];
                    entry["params"].append(std::string(slot, strnlen(slot, kSlot)));
                }
            }
        }
        const char* templateText = method->parameterTemplate();
        Json::Value parsed;
        // A template that reads as JSON is embedded as a value; otherwise its raw text, or empty
        // for null, is kept as a string.
        if (templateText && *templateText && Foundation::parseJson(templateText, parsed)) {
            entry["template"] = parsed;
        } else {
            entry["template"] = templateText ? templateText : "";
        }
        list.insert(0, entry);
    }
    return list;
}

std::string Bridge::health() {
    Json::Value status;
    status["status"] = "ok";
    status["module"] = host.module.ready();
    int clients = 0;
    Json::Value ports(Json::arrayValue);
    {
        std::lock_guard<std::mutex> lock(servicesMutex);
        for (WebSocketService* service : services) {
            clients += service->clientCount();
            ports.append(service->port());
        }
    }
    status["ports"] = ports;
    status["clients"] = clients;
    status["cameras"] = static_cast<int>(cameras.scenario().cameras.size());
    status["attachments"] = cameras.attachmentCount();
    return Foundation::writeCompactJson(status);
}

}  // namespace Pellory

// The service's own methods, whose names begin with "host.". Each one runs
// on the main thread, like the module's methods, and answers a JSON value
// that goes back as {"id": <id>, "result": <value>}.
//
// A file of its own adds further methods with a static registration:
//
//   namespace {
//   Json::Value display(Pellory::Bridge& bridge, const Json::Value& params) { ... }
//   const bool registered = Pellory::registerHostMethod("host.display", &display);
//   }
#ifndef PELLORY_HOST_METHODS_H
#define PELLORY_HOST_METHODS_H

#include <json/json.h>

#include <string>

namespace Pellory {

class Bridge;

/// Thrown by a host method to answer an error frame instead of a result
/// (kInvalidParams for parameters it cannot use).
struct HostMethodError {
    int code;
    std::string message;
};

/// `params` is the request's "params" object, or null when it had none.
using HostMethod = Json::Value (*)(Bridge& bridge, const Json::Value& params);

/// Enters a method under `name`; the first entry of a name stays. Answers
/// true, so that it can initialise a static.
bool registerHostMethod(const char* name, HostMethod method);
/// The method of that name, or null.
HostMethod findHostMethod(const std::string& name);

}  // namespace Pellory

#endif

// The page of GET /: a short HTML page naming the service, its web-socket
// endpoint and the methods a client can call.
#ifndef PELLORY_HOME_PAGE_H
#define PELLORY_HOME_PAGE_H

#include <json/json.h>

#include <string>
#include <vector>

namespace Pellory {

/// `methods` as host.methods answers them; `hostMethods` the service's own.
std::string renderHomePage(const Json::Value& methods, const std::vector<std::string>& hostMethods);

}  // namespace Pellory

#endif

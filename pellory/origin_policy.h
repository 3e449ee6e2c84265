// Which web pages may open a web socket to the service. A local service
// that any page in the user's browser can reach must refuse strangers: an
// upgrade without Origin (a local program) or from the service's own
// origins is accepted, and so are the origins listed in the environment
// variable PELLORY_ALLOWED_ORIGINS (comma-separated); every other one is not.
#ifndef PELLORY_ORIGIN_POLICY_H
#define PELLORY_ORIGIN_POLICY_H

#include <optional>
#include <set>
#include <string>

namespace Pellory {

class OriginPolicy {
public:
    /// The service's own origins on `port`, plus the listed ones (blanks
    /// around each entry are ignored, empty entries skipped).
    OriginPolicy(int port, const std::string& allowedList);

    /// Whether an upgrade whose Origin header is `origin` (no value: no
    /// header) is accepted. Origins compare exactly, without case folding
    /// of the path-free form the browser sends.
    bool accepts(const std::optional<std::string>& origin) const;
    /// Whether `origin` is one of the service's own origins (never a listed
    /// one): what may read the service's pictures.
    bool isOwn(const std::string& origin) const { return own.count(origin) > 0; }

private:
    std::set<std::string> own;
    std::set<std::string> allowed;
};

}  // namespace Pellory

#endif

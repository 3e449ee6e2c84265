// The log of a simulated host's calls, in order, as the tests read it; it
// can also make calls fail, as a host whose delegates throw.
#ifndef TESTING_CALL_LOG_H
#define TESTING_CALL_LOG_H

#include <mutex>
#include <string>
#include <vector>

#include "simulated_host/host_framework.h"

namespace TestUtil {

class CallLog final : public SimulatedHost::HostFramework::CallObserver {
public:
    /// Watches `host` from now until the log ends.
    explicit CallLog(SimulatedHost::HostFramework& host);
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    /// The entries so far (see HostFramework::CallObserver).
    std::vector<std::string> calls() const;
    void clear();

    /// When not empty, every host call whose entry starts with it throws
    /// std::runtime_error instead of acting, and is not logged.
    std::string throwFrom;

    void onCall(const std::string& entry) override;

private:
    SimulatedHost::HostFramework& host;
    mutable std::mutex mutex;  // calls come from device threads too
    std::vector<std::string> entries;
};

}  // namespace TestUtil

#endif

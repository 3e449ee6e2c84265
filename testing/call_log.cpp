#include "testing/call_log.h"

#include <stdexcept>

namespace TestUtil {

CallLog::CallLog(SimulatedHost::HostFramework& watched) : host(watched) { host.observe(this); }

CallLog::~CallLog() { host.observe(nullptr); }

std::vector<std::string> CallLog::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
}

void CallLog::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
}

void CallLog::onCall(const std::string& entry) {
    if (!throwFrom.empty() && entry.compare(0, throwFrom.size(), throwFrom) == 0) {
        throw std::runtime_error("host call failed: " + entry);
    }
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(entry);
}

}  // namespace TestUtil

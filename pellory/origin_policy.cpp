/*
 * Builds the set of accepted web socket origins from the port and a comma-separated list, and
 * answers whether an Origin header is in that set.
 */
#include "pellory/origin_policy.h"

namespace Pellory {

namespace {
// Strips spaces and tabs only; an all-blank entry becomes empty and the caller skips it.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
}  // namespace

// The own origins are copied into allowed before the list is split, so own stays a subset of
// allowed. The loop runs while start <= size, so the entry after the last comma is still read:
// "a,b" gives a and b, and an empty list gives one empty entry that is skipped.
OriginPolicy::OriginPolicy(int port, const std::string& allowedList) {
    own.insert("http://127.0.0.1:" + std::to_string(port));
    own.insert("http://localhost:" + std::to_string(port));
    allowed = own;
    std::string::size_type start = 0;
    while (start <= allowedList.size()) {
        std::string::size_type comma = allowedList.find(',', start);
        if (comma == std::string::npos) comma = allowedList.size();
        const std::string entry = trimmed(allowedList.substr(start, comma - start));
        if (!entry.empty()) allowed.insert(entry);
        start = comma + 1;
    }
}

// No Origin header stands for a local program and is accepted.
bool OriginPolicy::accepts(const std::optional<std::string>& origin) const {
    return !origin || allowed.count(*origin) > 0;
}

}  // namespace Pellory

/*
 * Picks the scenario to play. A non-empty PELLORY_SCENARIO names the file; otherwise pellory.json
 * beside the library is used, and when that file is absent the embedded default is played with no
 * warning. A named file that is unreadable, over 1 MiB or unparsable produces a warning and the
 * default.
 */
#include "pellory/scenario_file.h"

#include <fstream>
#include <iterator>

#include "pellory/os_services.h"

namespace Pellory {

namespace {
constexpr std::streamsize kMaxScenarioBytes = 1024 * 1024;
}  // namespace

SimulatedHost::Scenario loadScenario(const std::string& libraryFolder, std::string* warning) {
    std::string path;
    if (auto named = Platform::environmentVariable("PELLORY_SCENARIO"); named && !named->empty()) {
        path = *named;
    } else {
        path = libraryFolder + "/pellory.json";
        if (!std::ifstream(path)) return SimulatedHost::Scenario::embeddedDefault();
    }
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // Reads at most one byte past the limit, so an oversize file is found without reading all
        // of it. A file of 1,048,576 bytes passes; one of 1,048,577 is reported.
        text.resize(static_cast<std::size_t>(kMaxScenarioBytes) + 1);
        file.read(&text[0], kMaxScenarioBytes + 1);
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    std::string reason;
    if (!file.is_open() && !file.eof()) {
        reason = "cannot be read";
    } else if (text.size() > static_cast<std::size_t>(kMaxScenarioBytes)) {
        reason = "is larger than 1 MiB";
    } else if (auto scenario = SimulatedHost::Scenario::parse(text, &reason)) {
        return *scenario;
    }
    if (warning)
        *warning = "scenario " + path + " " + (reason.empty() ? "is unusable" : reason) +
                   "; playing the embedded default";
    return SimulatedHost::Scenario::embeddedDefault();
}

}  // namespace Pellory

// Which scenario the service's host plays: the file named by the
// environment variable PELLORY_SCENARIO, else a file pellory.json beside
// the library, else the embedded default.
#ifndef PELLORY_SCENARIO_FILE_H
#define PELLORY_SCENARIO_FILE_H

#include <string>

#include "simulated_host/scenario.h"

namespace Pellory {

/// The scenario to play. A named file that cannot be read or holds no
/// scenario is reported through `warning`, and the default is played.
SimulatedHost::Scenario loadScenario(const std::string& libraryFolder, std::string* warning);

}  // namespace Pellory

#endif

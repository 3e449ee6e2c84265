/*
 * Loads a module library by file name and resolves its four contract exports as typed function
 * pointers when constructed. The destructor unloads the library. The forwarding methods call their
 * pointer without checking it, so callers must see ready() return true before calling any of them.
 */
#include "simulated_host/loaded_module.h"

#include "simulated_host/library.h"

namespace SimulatedHost {

namespace {
template <class F>
F lookUp(void* library, const char* name) {
    // findFunction yields null when the library failed to load, so a failed load leaves all four
    // pointers null, and ready() then reports false.
    return reinterpret_cast<F>(findFunction(library, name));
}
}  // namespace

// library is declared first, so it is set before the lookups below that read it; reordering the
// member declarations would break this.
LoadedModule::LoadedModule(const std::string& fileName)
    : library(loadLibrary(fileName)),
      checkModule(lookUp<decltype(checkModule)>(library, "CheckModule")),
      initModule(lookUp<decltype(initModule)>(library, "InitModule")),
      loadImplObjects(lookUp<decltype(loadImplObjects)>(library, "LoadImplObjects")),
      clearModule(lookUp<decltype(clearModule)>(library, "ClearModule")) {}

LoadedModule::~LoadedModule() { freeLibrary(library); }

std::string LoadedModule::besideProgram(const char* name) {
    // Example: with the program in "/opt/app", besideProgram("camera") gives "/opt/app/camera.so"
    // on POSIX.
    return programFolder() + "/" + name + librarySuffix();
}

bool LoadedModule::ready() const {
    return library && checkModule && initModule && loadImplObjects && clearModule;
}

void LoadedModule::CheckModule() const { checkModule(); }
void LoadedModule::InitModule(void* argument) const { initModule(argument); }
bool LoadedModule::LoadImplObjects(FerrinComponentInterface::HostContext* hostContext,
                                   void* reserved) const {
    return loadImplObjects(hostContext, reserved);
}
void LoadedModule::ClearModule(void* argument) const { clearModule(argument); }

}  // namespace SimulatedHost

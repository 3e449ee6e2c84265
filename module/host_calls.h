// Handing objects over to the host. The host owns a method object once
// registerMethod returns and a task once postTask returns; when its delegate
// throws instead, it took nothing, so the object is freed here before the
// throw goes on to the entry point that contains it.
#ifndef MODULE_HOST_CALLS_H
#define MODULE_HOST_CALLS_H

#include "contract/host_context.h"
#include "foundation/com_method.h"
#include "foundation/task.h"

namespace Tamsel {

/// Registers `method` under `name`; without a bound registerMethod the
/// method object is freed at once.
inline void RegisterMethod(FerrinComponentInterface::HostContext& host, const char* name,
                           Foundation::IComInterface* method) {
    try {
        if (!host.registerMethod.empty()) {
            host.registerMethod(name, 0, method);
            return;
        }
    } catch (...) {
        method->deletingDestructor(Foundation::kFreeMemory);
        throw;
    }
    method->deletingDestructor(Foundation::kFreeMemory);
}

/// Posts `task`; without a bound postTask the task is released unrun.
inline void PostTask(FerrinComponentInterface::HostContext& host, Foundation::ITask* task) {
    try {
        if (!host.postTask.empty()) {
            host.postTask(task);
            return;
        }
    } catch (...) {
        task->release();
        throw;
    }
    task->release();
}

}  // namespace Tamsel

#endif

// The calls every object makes to the host: connecting a signal, looking a
// service up, handing objects over. The host owns a method object once
// registerMethod returns and a task once postTask returns; when its delegate
// throws instead, it took nothing, so the object is freed here before the
// throw goes on to the entry point that contains it.
#ifndef MODULE_HOST_CALLS_H
#define MODULE_HOST_CALLS_H

#include "contract/host_context.h"
#include "foundation/any.h"
#include "foundation/com_method.h"
#include "foundation/fast_delegate.h"
#include "foundation/shared_ptr.h"
#include "foundation/task.h"
#include "module/type_name.h"

namespace Tamsel {

/// Hands the host an Any holding `handler`, a delegate the host calls
/// whenever it raises `signal`. Without a bound connectSignal nothing
/// happens; what the host throws goes on to the caller.
template <class Handler>
void connectSignal(FerrinComponentInterface::HostContext& host, const char* signal,
                   const Handler& handler) {
    Foundation::Any held(handler);
    fastdelegate::guardedCall(host.connectSignal, signal, held);
}

/// The service the host registered under I's type name and `scope`. Throws
/// "bad cast" (Foundation::BadAnyCast) when the host has none, or cannot be
/// asked.
template <class I>
Foundation::CSharedPtr<I> lookUpService(FerrinComponentInterface::HostContext& host,
                                        const char* scope = "") {
    const Foundation::Any found =
        fastdelegate::guardedCall(host.queryObject, scope, typeNameOf<I>());
    return Foundation::AnyCast<Foundation::CSharedPtr<I>>(found);
}

/// Registers `method` under `name`; without a bound registerMethod the
/// method object is freed at once.
inline void registerMethod(FerrinComponentInterface::HostContext& host, const char* name,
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
inline void postTask(FerrinComponentInterface::HostContext& host, Foundation::ITask* task) {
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

// HostContext: the host framework's table of delegates handed to every
// factory. The host implements it and fills the positions; the module only
// reads them, at positions 2, 4, 5, 7, 8, 9 and 11 (two-word delegates
// counted from 0); the other positions are not read. An empty delegate is
// not bound: the module skips the call and takes the empty result.
#ifndef CONTRACT_HOST_CONTEXT_H
#define CONTRACT_HOST_CONTEXT_H

#include <cstddef>

#include "contract/any.h"
#include "contract/com_interface.h"
#include "contract/delegate.h"
#include "contract/task.h"

namespace FerrinComponentInterface {

/// A function the host resolves by library and name; cast to its real type.
using HostFunction = void (*)();

struct HostContext {
    fastdelegate::FastDelegate0<void> reserved0;
    fastdelegate::FastDelegate0<void> reserved1;
    /// 2: (signal name, Any holding the handler delegate). The host keeps a
    /// copy of the Any and calls the handler whenever it raises the signal.
    fastdelegate::FastDelegate2<const char*, Foundation::Any&, void> connectSignal;
    fastdelegate::FastDelegate0<void> reserved3;
    /// 4: (scope name, type name, Any holding CSharedPtr of the object). The
    /// host keeps a copy, which keeps the object alive.
    fastdelegate::FastDelegate3<const char*, const char*, Foundation::Any&, void> registerObject;
    /// 5: (scope name, type name) -> Any holding CSharedPtr of the interface
    /// registered under these names; empty when there is none.
    fastdelegate::FastDelegate2<const char*, const char*, Foundation::Any> queryObject;
    fastdelegate::FastDelegate0<void> reserved6;
    /// 7: (method name, 0, method object). The host takes ownership.
    fastdelegate::FastDelegate3<const char*, int, Foundation::IComInterface*, void> registerMethod;
    /// 8: the host runs the task once later, on its task thread, then
    /// releases it.
    fastdelegate::FastDelegate1<Foundation::ITask*, void> postTask;
    /// 9: (library name, function name) -> the function, or null.
    fastdelegate::FastDelegate2<const char*, const char*, HostFunction> getFactoryFunction;
    fastdelegate::FastDelegate0<void> reserved10;
    /// 11: a complete message for the connected client, valid during the call.
    fastdelegate::FastDelegate1<const char*, void> notifyClient;
};

/// The byte offset of position `n` of a table of two-word delegates.
constexpr std::size_t delegatePosition(int n) {
    return static_cast<std::size_t>(n) * 2 * sizeof(void*);
}

static_assert(sizeof(HostContext) == delegatePosition(12), "twelve two-word delegates");
static_assert(offsetof(HostContext, connectSignal) == delegatePosition(2));
static_assert(offsetof(HostContext, registerObject) == delegatePosition(4));
static_assert(offsetof(HostContext, queryObject) == delegatePosition(5));
static_assert(offsetof(HostContext, registerMethod) == delegatePosition(7));
static_assert(offsetof(HostContext, postTask) == delegatePosition(8));
static_assert(offsetof(HostContext, getFactoryFunction) == delegatePosition(9));
static_assert(offsetof(HostContext, notifyClient) == delegatePosition(11));

}  // namespace FerrinComponentInterface

#endif

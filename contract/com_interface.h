// IComInterface: a published method as the host sees it. The module
// implements method objects (foundation/com_method.h) and registers them; the
// host owns them from then on, learns their parameters, checks requests
// against them and invokes them.
#ifndef CONTRACT_COM_INTERFACE_H
#define CONTRACT_COM_INTERFACE_H

#include <cstddef>

#include "contract/delegate.h"

namespace Foundation {

/// Size of one slot of the caller's parameter names buffer.
constexpr std::size_t kNameSlotSize = 100;

/// The host's way to hand a reply text back; valid only during the call.
using ReplyDelegate = fastdelegate::FastDelegate1<const char*, void>;

/// A published method as the host sees it, in Microsoft's layout. The host
/// owns every method object registered with it and destroys it, if ever,
/// through slot 0. No operation lets an exception out: failures are false
/// results.
class IComInterface {
public:
    /// Slot 0: destroys the method object, and frees it when `flags` holds
    /// kFreeMemory.
    virtual void* deletingDestructor(unsigned flags) = 0;
    /// The number of parameters: 0, 1 or 2.
    virtual int parameterCount() = 0;
    /// The parameter template text; "" for a method without parameters.
    /// Owned by the method object.
    virtual const char* parameterTemplate() = 0;
    /// Writes the parameter names into consecutive zero-filled slots of
    /// kNameSlotSize bytes (slot i at names + kNameSlotSize * i), without terminators. False, with
    /// nothing written, when count is not the parameter count or a name would not leave room for
    /// the caller's terminator (99 characters or more).
    virtual bool parameterNames(char* names, int count) = 0;
    /// Whether the request parses and its "params" hold every parameter with
    /// its type (number: JSON integer or real; text: JSON string).
    virtual bool checkParameters(int count, const char* request) = 0;
    /// Calls the member function with the arguments read from "params"
    /// (unchecked: a missing or mistyped argument reads as 0 or "") and
    /// replies {"id", "result"} once through a non-empty reply. False only
    /// when a request with parameters does not parse (no call, no reply) or
    /// the call failed by an exception.
    virtual bool invoke(int requestId, const char* request, ReplyDelegate& reply) = 0;

protected:
    /// Method objects are destroyed only through slot 0.
    ~IComInterface() = default;
};

}  // namespace Foundation

#endif

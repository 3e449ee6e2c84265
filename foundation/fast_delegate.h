// Making and calling delegates (contract/delegate.h declares them):
// MakeDelegate binds a member function or a free function, guardedCall is the
// one way the module calls a delegate the host filled.
#ifndef FOUNDATION_FAST_DELEGATE_H
#define FOUNDATION_FAST_DELEGATE_H

#include <type_traits>

#include "contract/delegate.h"

namespace fastdelegate {

namespace Detail {
template <class MemberPointer>
struct MemberTraits;
template <class C, class R, class... Args>
struct MemberTraits<R (C::*)(Args...)> {
    using Class = C;
    using Signature = R(Args...);
};
}  // namespace Detail

/// A delegate bound to (object, Method): MakeDelegate<&C::Method>(object).
template <auto Method>
// NOLINTNEXTLINE(readability-identifier-naming): the delegate library's name
Delegate<typename Detail::MemberTraits<decltype(Method)>::Signature> MakeDelegate(
    typename Detail::MemberTraits<decltype(Method)>::Class* object) {
    using Traits = Detail::MemberTraits<decltype(Method)>;
    return Delegate<typename Traits::Signature>::template fromMember<typename Traits::Class,
                                                                     Method>(object);
}

/// A delegate bound to a free function; empty for a null function.
template <class R, class... Args>
// NOLINTNEXTLINE(readability-identifier-naming): the delegate library's name
Delegate<R(Args...)> MakeDelegate(R (*function)(Args...)) {
    return Delegate<R(Args...)>::fromFunction(function);
}

/// The one way the module calls a delegate the host filled: an empty
/// delegate is skipped and yields the empty result of its type
/// (false, 0, a null pointer, a default-constructed value).
template <class R, class... Args, class... Passed>
R guardedCall(const Delegate<R(Args...)>& delegate, Passed&&... args) {
    if (delegate.empty()) {
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            return R{};
        }
    }
    return delegate(static_cast<Passed&&>(args)...);
}

}  // namespace fastdelegate

#endif

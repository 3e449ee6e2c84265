// Two-word bound calls shared with the host framework: both sides make
// delegates and call the other side's.
//
// A delegate is exactly two pointers wide: an object word and a function
// word. Bound to a member function, the object word is the object and the
// function word a stub generated from a template on the member pointer.
// Bound to a free function, the object word holds the free function itself
// and the function word a stub that calls it. Host delegates hold host
// member functions, so every function word is called as a member call in
// the host's ABI (see Detail::MemberCall). A delegate whose object word
// is null is empty. A delegate owns nothing: the object or function it names
// must outlive every call through it.
#ifndef CONTRACT_DELEGATE_H
#define CONTRACT_DELEGATE_H

#include <cstddef>
#include <new>
#include <type_traits>

namespace fastdelegate {

namespace Detail {
class GenericClass;  // never defined: stands for any bound object

/// Whether a member call returns R through a hidden result pointer. The
/// host's compiler (Microsoft's x64) does so for a member function whose
/// result is any class, struct or union, whatever its size, and passes that
/// pointer right after `this`. Every other result comes back in a register.
template <class R>
constexpr bool kResultThroughPointer = std::is_class_v<R> || std::is_union_v<R>;

/// The function word and how it is called, for results in a register: the
/// stub is called as a member function with `this` as its first argument,
/// which on x64 is the plain calling convention with the object word first.
template <bool ThroughPointer, class R, class... Args>
struct MemberCall {
    using Stub = R (*)(GenericClass*, Args...);

    static R call(Stub stub, GenericClass* object, Args... args) { return stub(object, args...); }

    template <class C, R (C::*Method)(Args...)>
    static R member(GenericClass* object, Args... args) {
        return (reinterpret_cast<C*>(object)->*Method)(args...);
    }

    static R function(GenericClass* object, Args... args) {
        return reinterpret_cast<R (*)(Args...)>(object)(args...);
    }
};

/// For class results: the caller provides the storage and passes its address
/// after the object word; the callee constructs the result there and answers
/// the address, as Microsoft's member calls do.
template <class R, class... Args>
struct MemberCall<true, R, Args...> {
    using Stub = R* (*)(GenericClass*, R*, Args...);

    static R call(Stub stub, GenericClass* object, Args... args) {
        alignas(R) unsigned char storage[sizeof(R)];
        stub(object, reinterpret_cast<R*>(storage), args...);
        // The callee built the result in the storage: move it out, then end it.
        R* made = std::launder(reinterpret_cast<R*>(storage));
        struct Ender {
            R* made;
            ~Ender() { made->~R(); }
        } ender{made};
        return static_cast<R&&>(*made);
    }

    template <class C, R (C::*Method)(Args...)>
    static R* member(GenericClass* object, R* result, Args... args) {
        return ::new (static_cast<void*>(result))
            R((reinterpret_cast<C*>(object)->*Method)(args...));
    }

    static R* function(GenericClass* object, R* result, Args... args) {
        return ::new (static_cast<void*>(result))
            R(reinterpret_cast<R (*)(Args...)>(object)(args...));
    }
};
}  // namespace Detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
    static_assert(((!std::is_class_v<Args> && !std::is_union_v<Args>)&&...),
                  "arguments cross the boundary as scalars, pointers or references");
    using Call = Detail::MemberCall<Detail::kResultThroughPointer<R>, R, Args...>;

public:
    using Result = R;
    /// The function word: a code address called as a member function of the
    /// object in the object word.
    using Stub = typename Call::Stub;

    /// An empty delegate.
    Delegate() = default;

    /// Binds `object` and the member function `Method`.
    template <class C, R (C::*Method)(Args...)>
    static Delegate fromMember(C* object) {
        return Delegate(reinterpret_cast<Detail::GenericClass*>(object),
                        object ? &Call::template member<C, Method> : nullptr);
    }

    /// Binds a free function; a null function gives an empty delegate.
    static Delegate fromFunction(R (*function)(Args...)) {
        return Delegate(reinterpret_cast<Detail::GenericClass*>(function),
                        function ? &Call::function : nullptr);
    }

    /// True when nothing is bound (the object word is null).
    bool empty() const { return object == nullptr; }

    /// Calls the bound function. Precondition: !empty().
    R operator()(Args... args) const { return Call::call(function, object, args...); }

private:
    Delegate(Detail::GenericClass* o, Stub f) : object(o), function(f) {
        static_assert(
            offsetof(Delegate, object) == 0 && offsetof(Delegate, function) == sizeof(void*),
            "the object word, then the function word");
    }

    Detail::GenericClass* object = nullptr;
    Stub function = nullptr;
};

static_assert(sizeof(Delegate<void()>) == 2 * sizeof(void*),
              "a delegate is two words: object and function");

/// The host's delegate names: parameter types first, the result last.
template <class R = void>
using FastDelegate0 = Delegate<R()>;
template <class P1, class R = void>
using FastDelegate1 = Delegate<R(P1)>;
template <class P1, class P2, class R = void>
using FastDelegate2 = Delegate<R(P1, P2)>;
template <class P1, class P2, class P3, class R = void>
using FastDelegate3 = Delegate<R(P1, P2, P3)>;
template <class P1, class P2, class P3, class P4, class R = void>
using FastDelegate4 = Delegate<R(P1, P2, P3, P4)>;
template <class P1, class P2, class P3, class P4, class P5, class R = void>
using FastDelegate5 = Delegate<R(P1, P2, P3, P4, P5)>;
template <class P1, class P2, class P3, class P4, class P5, class P6, class R = void>
using FastDelegate6 = Delegate<R(P1, P2, P3, P4, P5, P6)>;

}  // namespace fastdelegate

#endif

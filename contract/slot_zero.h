// Slot 0 of every virtual table that crosses the host boundary. Each side
// implements it for the objects it makes, so each frees what it allocated.
//
// The host is built with Microsoft's x64 compiler, which gives a virtual
// destructor one slot, the deleting destructor: it takes a flags argument,
// destroys the object, frees its memory when bit 0 is set, and answers the
// object's address. Other compilers give a virtual destructor two slots and
// would move every later operation by one. The boundary interfaces therefore
// declare slot 0 as this explicit operation instead of a C++ virtual
// destructor, keep their own destructor protected, and are destroyed only
// through it: `Foundation::DeleteThroughSlot0(object)`.
#ifndef CONTRACT_SLOT_ZERO_H
#define CONTRACT_SLOT_ZERO_H

#include <new>
#include <type_traits>

// Brackets the static_asserts that pin the fields of a boundary class with
// a virtual table: offsetof is only conditionally supported on such classes,
// and GCC and Clang, which lay them out as the host does, warn about it.
#if defined(__GNUC__)
#define TAMSEL_LAYOUT_CHECKS_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define TAMSEL_LAYOUT_CHECKS_END _Pragma("GCC diagnostic pop")
#else
#define TAMSEL_LAYOUT_CHECKS_BEGIN
#define TAMSEL_LAYOUT_CHECKS_END
#endif

namespace Foundation {

/// Bit 0 of slot 0's flags: free the memory after destroying the object.
/// The other bits (Microsoft's array form) are never passed across the
/// boundary and are ignored.
constexpr unsigned kFreeMemory = 1;

/// The body of slot 0 for a final class T: runs T's destructor and, when
/// `flags` holds kFreeMemory, frees the memory with the allocator that made
/// it (the plain allocator of the module that owns T's code).
template <class T>
void* DestroyInSlot0(T* self, unsigned flags) {
    static_assert(std::is_final_v<T>, "slot 0 must destroy the most derived object");
    self->~T();
    if (flags & kFreeMemory) ::operator delete(static_cast<void*>(self));
    return self;
}

/// Destroys and frees `object` through its slot 0; null is ignored. Works
/// for objects made by the host as well as by the module: each side frees
/// what it allocated.
template <class I>
void DeleteThroughSlot0(I* object) {
    if (object) object->deletingDestructor(kFreeMemory);
}

/// For owners such as std::unique_ptr: destroys through slot 0.
struct SlotZeroDeleter {
    template <class I>
    void operator()(I* object) const {
        DeleteThroughSlot0(object);
    }
};

}  // namespace Foundation

#endif

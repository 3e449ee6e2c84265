// CSharedPtr: the reference-counted pointer that keeps implementation
// objects and host service interfaces alive across the module boundary.
// One atomic use count, no weak references. Blocks are torn down only
// through their own virtual operations, so a block that the host made is
// freed by the host's code.
#ifndef FOUNDATION_SHARED_PTR_H
#define FOUNDATION_SHARED_PTR_H

#include <cstddef>

#include "contract/counted_block.h"
#include "contract/slot_zero.h"

namespace Foundation {
namespace Detail {

/// A block holding the object and a plain deleter function.
template <class T, class D>
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
class CSPCountedImp_pd final : public CSPCountedBase {
public:
    CSPCountedImp_pd(T* p, D d) : pointer(p), deleter(d) {
        TAMSEL_LAYOUT_CHECKS_BEGIN
        static_assert(offsetof(CSPCountedImp_pd, pointer) == 2 * sizeof(void*),
                      "the object follows the table and the use count");
        static_assert(offsetof(CSPCountedImp_pd, deleter) == 3 * sizeof(void*),
                      "the deleter follows the object");
        TAMSEL_LAYOUT_CHECKS_END
    }

    void* deletingDestructor(unsigned flags) override { return DestroyInSlot0(this, flags); }

    /// Runs the deleter on the object; a null deleter leaves it alone.
    bool dispose() override {
        if (deleter) deleter(pointer);
        return true;
    }

    T* pointer;
    D deleter;
};

}  // namespace Detail

template <class T>
class CSharedPtr {
public:
    using Deleter = void (*)(T*);

    // structors
    CSharedPtr() = default;
    /// Takes `object` with a new block (use count 1) that runs `deleter` at
    /// the last release.
    /// When the block cannot be made, the deleter runs on the object before
    /// the failure goes on, so the object is never lost.
    CSharedPtr(T* object, Deleter deleter) : pointer(object) {
        try {
            counter = new Detail::CSPCountedImp_pd<T, Deleter>(object, deleter);
        } catch (...) {
            if (deleter) deleter(object);
            throw;
        }
    }
    CSharedPtr(const CSharedPtr& other) : pointer(other.pointer), counter(other.counter) {
        if (counter) counter->addRef();
    }
    ~CSharedPtr() {
        static_assert(
            offsetof(CSharedPtr, pointer) == 0 && offsetof(CSharedPtr, counter) == sizeof(void*),
            "the object, then the counted block");
        static_assert(sizeof(CSharedPtr) == 2 * sizeof(void*), "two words");
        releaseBlock();
    }

    /// Adopts a block made elsewhere (as the host makes them): the caller's
    /// reference passes to the new pointer.
    static CSharedPtr adopt(T* object, Detail::CSPCountedBase* block) {
        CSharedPtr adopted;
        adopted.pointer = object;
        adopted.counter = block;
        return adopted;
    }

    // modifiers
    /// Copies the pointer, raises the new count before releasing the old
    /// block, so assigning from a copy of itself never frees the object. The
    /// source's block is read before the release, since the source may live
    /// inside the object that the release frees.
    CSharedPtr& operator=(const CSharedPtr& other) {
        pointer = other.pointer;
        Detail::CSPCountedBase* block = other.counter;
        if (block == counter) return *this;
        if (block) block->addRef();
        releaseBlock();
        counter = block;
        return *this;
    }

    // queries
    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    /// The use count, 0 for an empty pointer.
    long useCount() const { return counter ? static_cast<long>(counter->useCount) : 0; }

private:
    void releaseBlock() {
        if (counter) counter->release();
    }

    // representation
    T* pointer = nullptr;
    Detail::CSPCountedBase* counter = nullptr;
};

}  // namespace Foundation

#endif

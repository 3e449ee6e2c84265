// The counted block behind CSharedPtr. Each side implements blocks for the
// pointers it makes (the module: CSPCountedImp_pd in foundation/shared_ptr.h);
// both sides count references on the other side's blocks and tear them down
// only through their own virtual operations, so a block is freed by the code
// of the module that made it.
#ifndef CONTRACT_COUNTED_BLOCK_H
#define CONTRACT_COUNTED_BLOCK_H

#include <cstddef>

#include "contract/atomic_count.h"
#include "contract/slot_zero.h"

namespace Foundation {
namespace Detail {

/// The counted block shared by every copy of one CSharedPtr. Its virtual
/// table is shared with the host, in Microsoft's layout: slot 0 is the
/// deleting destructor, then dispose, then destroy.
class CSPCountedBase {
public:
    CSPCountedBase() : useCount(1) {
        TAMSEL_LAYOUT_CHECKS_BEGIN
        static_assert(offsetof(CSPCountedBase, useCount) == sizeof(void*),
                      "the use count follows the table");
        static_assert(sizeof(useCount) == 4, "a 32-bit count");
        TAMSEL_LAYOUT_CHECKS_END
    }
    CSPCountedBase(const CSPCountedBase&) = delete;
    CSPCountedBase& operator=(const CSPCountedBase&) = delete;

    /// Slot 0, called by destroy: destroys the block, and frees it when
    /// `flags` holds kFreeMemory.
    virtual void* deletingDestructor(unsigned flags) = 0;
    /// Called when the use count reaches 0: releases the object.
    virtual bool dispose() = 0;
    /// Called right after dispose: frees the block in the module that made
    /// it, which is why the module never deletes a host block itself.
    virtual void destroy() { DeleteThroughSlot0(this); }

    void addRef() { atomicIncrement(&useCount); }
    /// Drops one reference; at the last one disposes the object and destroys
    /// the block.
    void release() {
        if (atomicDecrement(&useCount) == 0) {
            dispose();
            destroy();
        }
    }

    volatile AtomicCount useCount;

protected:
    /// Blocks are destroyed only through slot 0.
    ~CSPCountedBase() = default;
};

}  // namespace Detail
}  // namespace Foundation

#endif

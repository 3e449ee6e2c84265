// Any: the type-erased value in which objects, shared pointers and
// delegates pass between the module and the host. Both sides make Anys and
// holders and copy and destroy the other side's only through the holder's
// slots. Placeholder plus holder; copies clone the holder, so two copies
// never share a held value. Reading the held value: foundation/any.h.
#ifndef CONTRACT_ANY_H
#define CONTRACT_ANY_H

#include <cstddef>
#include <type_traits>
#include <typeinfo>

#include "contract/slot_zero.h"

namespace Foundation {

class Any {
public:
    /// Shared with the host in Microsoft's layout: slot 0 the deleting
    /// destructor, then type, then clone. Holders the host made are copied
    /// and destroyed only through these slots.
    class PlaceHolder {
    public:
        /// Slot 0: destroys the held value, and frees the holder when
        /// `flags` holds kFreeMemory.
        virtual void* deletingDestructor(unsigned flags) = 0;
        /// The run-time type information of the held value's type, as this
        /// side's compiler writes it.
        virtual const std::type_info& type() const = 0;
        /// A new holder of the same kind with a copy of the held value.
        virtual PlaceHolder* clone() const = 0;

    protected:
        ~PlaceHolder() = default;
    };

    template <class T>
    class Holder final : public PlaceHolder {
    public:
        explicit Holder(const T& value) : held(value) {
            TAMSEL_LAYOUT_CHECKS_BEGIN
            static_assert(
                offsetof(Holder, held) == (alignof(T) > sizeof(void*) ? alignof(T) : sizeof(void*)),
                "the held value follows the table");
            TAMSEL_LAYOUT_CHECKS_END
        }
        void* deletingDestructor(unsigned flags) override { return DestroyInSlot0(this, flags); }
        const std::type_info& type() const override { return typeid(T); }
        PlaceHolder* clone() const override { return new Holder(held); }

        T held;
    };

    // structors
    Any() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Any>>>
    Any(const T& value) : content(new Holder<T>(value)) {}  // NOLINT: implicit by design
    Any(const Any& other) : content(other.content ? other.content->clone() : nullptr) {}
    /// Takes the source's holder; the source is left empty.
    Any(Any&& other) noexcept : content(other.content) { other.content = nullptr; }
    ~Any() {
        static_assert(offsetof(Any, content) == 0 && sizeof(Any) == sizeof(void*),
                      "one word: the holder");
        DeleteThroughSlot0(content);
    }

    // modifiers
    Any& operator=(Any other) {
        PlaceHolder* mine = content;
        content = other.content;
        other.content = mine;
        return *this;
    }

    // queries
    bool empty() const { return content == nullptr; }

    // representation
    PlaceHolder* content = nullptr;
};

}  // namespace Foundation

#endif

// Tasks: a member call with stored copies of its arguments, handed to
// whoever runs it. A receiver calls run exactly once, then release exactly
// once, and touches the task no more.
#ifndef FOUNDATION_TASK_H
#define FOUNDATION_TASK_H

#include <cstddef>

#include "contract/slot_zero.h"
#include "contract/task.h"
#include "foundation/fast_delegate.h"

namespace Foundation {

/// Destroys and frees a task through its slot 0; null is ignored.
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
inline void DeleteTask(ITask* task) { DeleteThroughSlot0(task); }

/// What a receiver does with a task handed to it: runs it once, then
/// releases it; a null task is ignored. Nothing the task throws leaves here,
/// and a throwing run does not keep the task from its release.
inline void runThenRelease(ITask* task) {
    if (!task) return;
    try {
        task->run();
    } catch (...) {
    }
    try {
        task->release();
    } catch (...) {
    }
}

template <class A>
struct Tuple1 {
    A first;
};

template <class A, class B>
struct Tuple2 {
    A first;
    B second;
};

template <class C, class M, class A>
void invokeStored(C* object, M method, const Tuple1<A>& arguments) {
    (object->*method)(arguments.first);
}

template <class C, class M, class A, class B>
void invokeStored(C* object, M method, const Tuple2<A, B>& arguments) {
    (object->*method)(arguments.first, arguments.second);
}

/// A task over (object class, member-function type, argument tuple type).
/// The object is held by plain pointer: it must outlive the task.
template <class C, class M, class Arguments>
class CTask final : public ITask {
public:
    CTask(C* target, M member, const Arguments& stored)
        : object(target), method(member), arguments(stored),
          deleter(fastdelegate::MakeDelegate(&DeleteTask)) {
        // The fields in their order. The member-function pointer is as wide
        // as this compiler makes it (two words here, one under Microsoft's
        // compiler for a class of single inheritance); nothing outside the
        // module reads the fields.
        TAMSEL_LAYOUT_CHECKS_BEGIN
        static_assert(offsetof(CTask, object) == sizeof(void*), "the object follows the table");
        static_assert(offsetof(CTask, method) == 2 * sizeof(void*), "then the member function");
        static_assert(offsetof(CTask, arguments) == offsetof(CTask, method) + sizeof(M),
                      "then the arguments");
        static_assert(offsetof(CTask, deleter) > offsetof(CTask, arguments) &&
                          offsetof(CTask, deleter) + sizeof(deleter) == sizeof(CTask),
                      "the deleter last");
        TAMSEL_LAYOUT_CHECKS_END
    }

    void* deletingDestructor(unsigned flags) override { return DestroyInSlot0(this, flags); }

    /// Calls the member with the stored arguments and drops its result.
    /// Nothing thrown by the member leaves the task.
    bool run() override {
        try {
            invokeStored(object, method, arguments);
        } catch (...) {
        }
        return true;
    }

    /// Frees the task through its deleter.
    bool release() override {
        fastdelegate::guardedCall(deleter, static_cast<ITask*>(this));
        return true;
    }

    C* object;
    M method;
    Arguments arguments;
    fastdelegate::FastDelegate1<ITask*, void> deleter;
};

}  // namespace Foundation

#endif

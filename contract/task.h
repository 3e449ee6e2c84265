// ITask: a piece of work handed to another side to run. The module
// implements tasks (foundation/task.h) and posts them to the host; the host
// and the launcher run them. A receiver calls run exactly once, then release
// exactly once, and touches the task no more.
#ifndef CONTRACT_TASK_H
#define CONTRACT_TASK_H

namespace Foundation {

/// Shared with the host and the launcher in Microsoft's layout: slot 0 the
/// deleting destructor, slot 1 run, slot 2 release.
class ITask {
public:
    /// Slot 0: destroys the task, and frees it when `flags` holds
    /// kFreeMemory.
    virtual void* deletingDestructor(unsigned flags) = 0;
    /// Performs the task.
    virtual bool run() = 0;
    /// Ends the task's life: after it the task no longer exists.
    virtual bool release() = 0;

protected:
    /// Tasks are destroyed only through slot 0.
    ~ITask() = default;
};

}  // namespace Foundation

#endif

// The binary contract between the host framework and a plug-in module, as a
// host built with Microsoft's x64 compiler declares it. Compiled for the MSVC
// target these plain C++ declarations take Microsoft's layout by themselves:
// a virtual destructor is one slot (the deleting form, taking a flags
// argument), a member function that returns a class gets its hidden result
// pointer after `this`, and a pointer to a member function of a class without
// bases is one code address.
#ifndef TESTS_MSVC_HOST_CONTRACT_H
#define TESTS_MSVC_HOST_CONTRACT_H

class type_info;  // Microsoft's run-time type descriptor; the contract never reads one

namespace fastdelegate {
namespace Detail {
/// Stands for any bound object. Defined and without bases, so that a pointer
/// to one of its member functions is a single code address.
class GenericClass {};
}  // namespace Detail

/// Two words: the object and a member function called as a Microsoft member
/// call on it. Empty when the object word is null. Owns nothing.
template <class R, class... Args>
struct Delegate {
    using Member = R (Detail::GenericClass::*)(Args...);

    bool empty() const { return object == nullptr; }
    R operator()(Args... args) const { return (object->*function)(args...); }

    Detail::GenericClass* object;
    Member function;
};

static_assert(sizeof(Delegate<void>) == 2 * sizeof(void*), "a delegate is two words");

/// A delegate bound to (object, method); C must have no bases, so that its
/// member-function pointers are one word as the contract's are.
template <class C, class R, class... Args>
Delegate<R, Args...> bind(C* object, R (C::*method)(Args...)) {
    static_assert(sizeof(method) == sizeof(void*), "a single-inheritance member pointer");
    return {reinterpret_cast<Detail::GenericClass*>(object),
            reinterpret_cast<typename Delegate<R, Args...>::Member>(method)};
}

template <class R = void>
using FastDelegate0 = Delegate<R>;
template <class P1, class R = void>
using FastDelegate1 = Delegate<R, P1>;
template <class P1, class P2, class R = void>
using FastDelegate2 = Delegate<R, P1, P2>;
template <class P1, class P2, class P3, class R = void>
using FastDelegate3 = Delegate<R, P1, P2, P3>;
template <class P1, class P2, class P3, class P4, class R = void>
using FastDelegate4 = Delegate<R, P1, P2, P3, P4>;
template <class P1, class P2, class P3, class P4, class P5, class R = void>
using FastDelegate5 = Delegate<R, P1, P2, P3, P4, P5>;
template <class P1, class P2, class P3, class P4, class P5, class P6, class R = void>
using FastDelegate6 = Delegate<R, P1, P2, P3, P4, P5, P6>;

}  // namespace fastdelegate

namespace Foundation {
namespace Detail {

/// The counted block shared by the copies of one CSharedPtr. Blocks are
/// torn down only through these slots, by the code of whoever made them.
class CSPCountedBase {
public:
    virtual ~CSPCountedBase() {}
    /// Called when the count reaches 0: releases the object.
    virtual bool dispose() = 0;
    /// Called right after dispose: frees the block.
    virtual void destroy() { delete this; }

    long useCount = 1;
};

}  // namespace Detail

/// Two words: the object and its counted block.
template <class T>
class CSharedPtr {
public:
    CSharedPtr(T* object, Detail::CSPCountedBase* block) : pointer(object), counter(block) {}
    CSharedPtr(const CSharedPtr& other) : pointer(other.pointer), counter(other.counter) {
        if (counter) __atomic_add_fetch(&counter->useCount, 1, __ATOMIC_SEQ_CST);
    }
    CSharedPtr& operator=(const CSharedPtr&) = delete;
    ~CSharedPtr() { reset(); }

    /// Drops this reference; the last one disposes the object and destroys
    /// the block, through the block's own slots.
    void reset() {
        if (counter && __atomic_sub_fetch(&counter->useCount, 1, __ATOMIC_SEQ_CST) == 0) {
            counter->dispose();
            counter->destroy();
        }
        pointer = nullptr;
        counter = nullptr;
    }

    T* pointer;
    Detail::CSPCountedBase* counter;
};

/// A type-erased value: placeholder plus holder.
class Any {
public:
    class PlaceHolder {
    public:
        /// Destroys the held value and frees the holder.
        virtual ~PlaceHolder() {}
        virtual const type_info& type() const = 0;
        /// A new holder of the same kind with a copy of the held value.
        virtual PlaceHolder* clone() const = 0;
    };

    template <class T>
    class Holder : public PlaceHolder {
    public:
        explicit Holder(const T& value) : held(value) {}
        /// Built without run-time type information, the host answers a
        /// descriptor of Microsoft's shape without a name; the module never
        /// reads it.
        const type_info& type() const override {
            return *reinterpret_cast<const type_info*>(&kNamelessDescriptor);
        }
        PlaceHolder* clone() const override { return new Holder(held); }

        T held;
    };

    Any() = default;
    template <class T>
    explicit Any(const T& value) : content(new Holder<T>(value)) {}
    Any(const Any& other) : content(other.content ? other.content->clone() : nullptr) {}
    Any& operator=(const Any&) = delete;
    ~Any() { delete content; }

    PlaceHolder* content = nullptr;

private:
    struct TypeDescriptor {
        const void* vftable;
        void* spare;
        char name[8];
    };
    static constexpr TypeDescriptor kNamelessDescriptor = {nullptr, nullptr, {0}};
};

/// A unit of work: whoever receives it calls run once, then release once.
class ITask {
public:
    virtual ~ITask() {}
    virtual bool run() = 0;
    virtual bool release() = 0;
};

using ReplyDelegate = fastdelegate::FastDelegate1<const char*, void>;

/// A published method; the host owns it and destroys it through slot 0.
class IComInterface {
public:
    virtual ~IComInterface() {}
    virtual int parameterCount() = 0;
    virtual const char* parameterTemplate() = 0;
    virtual bool parameterNames(char* names, int count) = 0;
    virtual bool checkParameters(int count, const char* request) = 0;
    virtual bool invoke(int requestId, const char* request, ReplyDelegate& reply) = 0;
};

}  // namespace Foundation

namespace Tessaron {
class DisplayView;
}  // namespace Tessaron

namespace FerrinComponentInterface {

struct Rect {
    float left, top, right, bottom;
};

struct NodeEvent {
    int words[26];
};

using FactoryFunction = void (*)();
using Foundation::Any;

/// The host's table of delegates, handed to LoadImplObjects.
struct HostContext {
    fastdelegate::FastDelegate0<void> reserved0;
    fastdelegate::FastDelegate0<void> reserved1;
    fastdelegate::FastDelegate2<const char*, Any&, void> connectSignal;
    fastdelegate::FastDelegate0<void> reserved3;
    fastdelegate::FastDelegate3<const char*, const char*, Any&, void> registerObject;
    fastdelegate::FastDelegate2<const char*, const char*, Any> queryObject;
    fastdelegate::FastDelegate0<void> reserved6;
    fastdelegate::FastDelegate3<const char*, int, Foundation::IComInterface*, void> registerMethod;
    fastdelegate::FastDelegate1<Foundation::ITask*, void> postTask;
    fastdelegate::FastDelegate2<const char*, const char*, FactoryFunction> getFactoryFunction;
    fastdelegate::FastDelegate0<void> reserved10;
    fastdelegate::FastDelegate1<const char*, void> notifyClient;
};

static_assert(__builtin_offsetof(HostContext, connectSignal) == 2 * 16, "position 2");
static_assert(__builtin_offsetof(HostContext, registerObject) == 4 * 16, "position 4");
static_assert(__builtin_offsetof(HostContext, queryObject) == 5 * 16, "position 5");
static_assert(__builtin_offsetof(HostContext, registerMethod) == 7 * 16, "position 7");
static_assert(__builtin_offsetof(HostContext, postTask) == 8 * 16, "position 8");
static_assert(__builtin_offsetof(HostContext, getFactoryFunction) == 9 * 16, "position 9");
static_assert(__builtin_offsetof(HostContext, notifyClient) == 11 * 16, "position 11");

using DeviceEventHandler =
    fastdelegate::FastDelegate3<const char*, const unsigned char*, int, void>;

struct IRemoteDeviceMgrSet {
    fastdelegate::FastDelegate4<int, int, int, int, int> remoteNotify;
    fastdelegate::FastDelegate5<unsigned, const char*, char*, int, int, bool> sendRequest;
    fastdelegate::FastDelegate6<unsigned, const char*, char*, int, const DeviceEventHandler*, int,
                                bool>
        sendAttachRequest;
    fastdelegate::FastDelegate5<unsigned, const char*, char*, int, int, bool> sendDetachRequest;
};

struct IDeviceManagerSet {
    fastdelegate::FastDelegate0<int> getDeviceID;
};

struct ICustomerInfoSet {
    fastdelegate::FastDelegate0<const char*> getScopeName;
    fastdelegate::FastDelegate0<const char*> getCustomerName;
};

struct IRealtimeStreamMgrSet {
    fastdelegate::FastDelegate2<int, int, void> handleRemoteNotify;
};

using WinEventOp = fastdelegate::FastDelegate2<int, int, int>;

struct IWinEventManagerSet {
    WinEventOp winEventOpA;
    WinEventOp winEventOpB;
    fastdelegate::FastDelegate1<const NodeEvent*, void> dispatchNodeEvent;
};

struct IMultiNodeDisplayMgrSet {
    fastdelegate::FastDelegate4<int, int, int, int, bool> relayout;
    fastdelegate::FastDelegate0<int> nodeTotal;
    fastdelegate::FastDelegate0<bool> queryTrue;
    WinEventOp winEventOpA;
    WinEventOp winEventOpB;
    fastdelegate::FastDelegate0<Tessaron::DisplayView*> getDisplayView;
    fastdelegate::FastDelegate0<int> getLastViewId;
    fastdelegate::FastDelegate0<Rect> getDisplayRect;
    fastdelegate::FastDelegate0<void> enterFullscreen;
    fastdelegate::FastDelegate0<bool> exitFullscreen;
    fastdelegate::FastDelegate2<int, int, void> nodesReady;
    fastdelegate::FastDelegate2<int, int, void> nodeCreated;
    fastdelegate::FastDelegate2<int, int, bool> selectView;
    fastdelegate::FastDelegate2<int, int, int> viewIdAt;
    fastdelegate::FastDelegate0<int> selectedViewId;
    fastdelegate::FastDelegate0<int> selectedViewHandle;
    fastdelegate::FastDelegate1<int, int> viewHandle;
    fastdelegate::FastDelegate2<int, int, int> setViewValue;
    fastdelegate::FastDelegate2<int, bool, bool> showNodeImage;
    fastdelegate::FastDelegate2<int, int, bool> setViewValueFlag;
    fastdelegate::FastDelegate1<int, Rect> viewBounds;
    fastdelegate::FastDelegate1<int, Rect> viewAltBounds;
    fastdelegate::FastDelegate1<int, int> nodeIndexOf;
    fastdelegate::FastDelegate1<int, int> queryZero;
};

}  // namespace FerrinComponentInterface

// The host's UI-controls library: abstract objects whose slots are their
// operations in declaration order. They have no virtual destructor: they
// belong to the library, and the display never destroys one.
namespace Tessaron {

using FerrinComponentInterface::NodeEvent;
using FerrinComponentInterface::Rect;

using DisplayViewEventHandler = fastdelegate::FastDelegate1<const NodeEvent*, bool>;
using NodeViewEventHandler = fastdelegate::FastDelegate2<const NodeEvent*, int, bool>;

class Element;
class NodeWindow;

class ChildContainer {
public:
    virtual void addChild(NodeWindow* window) = 0;

protected:
    ~ChildContainer() = default;
};

class DisplaySurface {
public:
    virtual ChildContainer* childContainer() = 0;
    virtual Element* createElement(const char* className) = 0;

protected:
    ~DisplaySurface() = default;
};

class DisplayView {
public:
    virtual Rect inflateRect(const Rect* in, int dx, int dy) = 0;
    virtual void setEventHandler(const DisplayViewEventHandler* handler) = 0;
    virtual DisplaySurface* surface() = 0;
    virtual void layoutDone() = 0;
    virtual void setGeometry(float x, float y, float w, float h) = 0;
    virtual void selectionChanged() = 0;

protected:
    ~DisplayView() = default;
};

class NodeWindow {
public:
    virtual void attach(ChildContainer* container, int style, int viewId) = 0;

protected:
    ~NodeWindow() = default;
};

class NodeView {
public:
    virtual NodeWindow* window() = 0;
    virtual int handle() = 0;
    virtual void setEventHandler(const NodeViewEventHandler* handler) = 0;
    virtual void setGeometry(float x, float y, float w, float h) = 0;
    virtual Rect bounds() = 0;
    virtual Rect altBounds() = 0;
    virtual Element* createElement(const char* className) = 0;
    virtual bool refresh(bool redraw) = 0;
    virtual int setValue(int value) = 0;
    virtual bool setValueFlag(int value, bool flag) = 0;

protected:
    ~NodeView() = default;
};

class Element {
public:
    virtual void setColor(float r, float g, float b, float a) = 0;
    virtual void setImageFile(const char* fileName) = 0;
    virtual void setGeometry(float x, float y, float w, float h) = 0;
    virtual void setShown(bool shown) = 0;

protected:
    ~Element() = default;
};

/// The library's factory function "CreateView".
using CreateViewFunction = NodeView* (*)();

}  // namespace Tessaron

#endif

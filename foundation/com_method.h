// Method objects: how the client's named calls reach member functions.
//
// A method object binds one member function of an implementation object to
// the names of its parameters. The host learns the parameters from it, checks
// a JSON request against them and invokes the member with the arguments read
// from the request's "params"; the answer {"id", "result"} goes back through
// the host's reply delegate in the styled JSON form.
//
// Needs JsonCpp: whoever includes this links JsonCpp (see json_io.h).
#ifndef FOUNDATION_COM_METHOD_H
#define FOUNDATION_COM_METHOD_H

#include "contract/com_interface.h"
#include "contract/slot_zero.h"
#include "foundation/fast_delegate.h"
#include "foundation/json_io.h"
#include "foundation/truncate.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace Foundation {

/// The parameters of a method without parameters.
struct ParamTuple0 {
    static constexpr int kCount = 0;
};

/// One parameter of type A (int, unsigned or const char*).
template <class A>
struct ParamTuple1 {
    static constexpr int kCount = 1;
    std::string first;
    std::string parameterTemplate;
};

/// Two parameters of types A and B (each int, unsigned or const char*).
template <class A, class B>
struct ParamTuple2 {
    static constexpr int kCount = 2;
    std::string first;
    std::string second;
    std::string parameterTemplate;
};

namespace Detail {

/// A number argument. An integer in the int range gives its value, one in
/// the unsigned range its 32-bit pattern; a real is truncated toward zero
/// and clamped to N's range (NaN 0), as is an integer beyond 32 bits;
/// anything else is 0.
template <class N>
N numberArgument(const Json::Value& value) {
    if (value.type() == Json::realValue) {
        return truncateToRange<N>(value.asDouble());
    }
    if (value.isInt()) {
        return static_cast<N>(value.asInt());
    }
    if (value.isUInt()) {
        return static_cast<N>(value.asUInt());
    }
    if (value.isIntegral()) {
        return truncateToRange<N>(value.asDouble());
    }
    return 0;
}

/// What a method object knows of each parameter type.
template <class P>
struct Parameter;

template <class N>
struct NumberParameter {
    static Json::Value defaultValue() { return Json::Value(0); }
    /// Booleans, strings holding digits, null, arrays and objects fail.
    static bool accepts(const Json::Value& value) { return value.isNumeric(); }
    static N read(const Json::Value& value) { return numberArgument<N>(value); }
};

template <>
struct Parameter<int> : NumberParameter<int> {};

template <>
struct Parameter<unsigned> : NumberParameter<unsigned> {};

template <>
struct Parameter<const char*> {
    static Json::Value defaultValue() { return Json::Value(""); }
    static bool accepts(const Json::Value& value) { return value.isString(); }
    /// The characters as received (UTF-8); valid while `value` lives.
    static const char* read(const Json::Value& value) {
        return value.isString() ? value.asCString() : "";
    }
};

/// Reads the request's "params" into `params`; null when the root is not an
/// object or holds no "params". False when the request does not parse.
inline bool readParams(const char* request, Json::Value& params) {
    Json::Value root;
    if (!parseJson(request, root)) {
        return false;
    }
    params = Json::Value();
    if (root.isObject()) {
        root.removeMember("params", &params);
    }
    return true;
}

inline bool fitsSlot(const std::string& name) { return name.size() < kNameSlotSize - 1; }

inline void writeSlot(char* slot, const std::string& name) {
    std::memcpy(slot, name.data(), name.size());
}

/// Enters the parameter's default (0 or "") under its name, for the template.
template <class A>
void addDefault(Json::Value& object, const std::string& name) {
    object[name] = Parameter<A>::defaultValue();
}

inline const char* templateOf(const ParamTuple0&) { return ""; }
template <class A>
const char* templateOf(const ParamTuple1<A>& tuple) {
    return tuple.parameterTemplate.c_str();
}
template <class A, class B>
const char* templateOf(const ParamTuple2<A, B>& tuple) {
    return tuple.parameterTemplate.c_str();
}

inline bool writeNames(const ParamTuple0&, char*) { return true; }
template <class A>
bool writeNames(const ParamTuple1<A>& tuple, char* names) {
    if (!fitsSlot(tuple.first)) {
        return false;
    }
    writeSlot(names, tuple.first);
    return true;
}
template <class A, class B>
bool writeNames(const ParamTuple2<A, B>& tuple, char* names) {
    if (!fitsSlot(tuple.first) || !fitsSlot(tuple.second)) {
        return false;
    }
    writeSlot(names, tuple.first);
    writeSlot(names + kNameSlotSize, tuple.second);
    return true;
}

template <class A>
bool passes(const ParamTuple1<A>& tuple, const Json::Value& params) {
    return Parameter<A>::accepts(memberOf(params, tuple.first.c_str()));
}
template <class A, class B>
bool passes(const ParamTuple2<A, B>& tuple, const Json::Value& params) {
    return Parameter<A>::accepts(memberOf(params, tuple.first.c_str())) &&
           Parameter<B>::accepts(memberOf(params, tuple.second.c_str()));
}

template <class C, class M>
auto callWith(C* object, M method, const ParamTuple0&, const Json::Value&) {
    return (object->*method)();
}
template <class C, class M, class A>
auto callWith(C* object, M method, const ParamTuple1<A>& tuple, const Json::Value& params) {
    return (object->*method)(Parameter<A>::read(memberOf(params, tuple.first.c_str())));
}
template <class C, class M, class A, class B>
auto callWith(C* object, M method, const ParamTuple2<A, B>& tuple, const Json::Value& params) {
    return (object->*method)(Parameter<A>::read(memberOf(params, tuple.first.c_str())),
                             Parameter<B>::read(memberOf(params, tuple.second.c_str())));
}

inline Json::Value resultValue(bool result) { return Json::Value(result); }
/// A null text, which a member should never return, reads as "".
inline Json::Value resultValue(const char* result) { return Json::Value(result ? result : ""); }

}  // namespace Detail

/// A method object over (object class, member-function type, parameter
/// tuple, result type). The object is held by plain pointer, not owned: it
/// must outlive every call. A method object never changes after
/// construction, so its operations may run on any thread at once.
template <class C, class M, class Tuple, class R>
class CComMethod final : public IComInterface {
    static_assert(std::is_same_v<R, bool> || std::is_same_v<R, const char*>,
                  "a method answers a bool or a text");

public:
    CComMethod(C* target, M member, const Tuple& parameters)
        : object(target), method(member), tuple(parameters) {}

    void* deletingDestructor(unsigned flags) override { return DestroyInSlot0(this, flags); }

    int parameterCount() override { return Tuple::kCount; }

    const char* parameterTemplate() override { return Detail::templateOf(tuple); }

    bool parameterNames(char* names, int count) override {
        if (count != Tuple::kCount) {
            return false;
        }
        if (Tuple::kCount > 0 && names == nullptr) {
            return false;
        }
        return Detail::writeNames(tuple, names);
    }

    bool checkParameters(int count, const char* request) override {
        if constexpr (Tuple::kCount == 0) {
            return count == 0;
        } else {
            try {
                Json::Value params;
                if (!Detail::readParams(request, params) || count != Tuple::kCount) {
                    return false;
                }
                return Detail::passes(tuple, params);
            } catch (...) {
                return false;
            }
        }
    }

    bool invoke(int requestId, const char* request, ReplyDelegate& reply) override {
        try {
            Json::Value params;
            if constexpr (Tuple::kCount > 0) {
                if (!Detail::readParams(request, params)) {
                    return false;
                }
            }
            R result = Detail::callWith(object, method, tuple, params);
            Json::Value answer(Json::objectValue);
            answer["id"] = requestId;
            answer["result"] = Detail::resultValue(result);
            const std::string text = writeStyledJson(answer);
            fastdelegate::guardedCall(reply, text.c_str());
            return true;
        } catch (...) {
            return false;
        }
    }

    C* object;
    M method;
    Tuple tuple;
};

/// Publishes a member without parameters.
template <class C, class R>
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
IComInterface* MakeComMethod(C* object, R (C::*member)()) {
    return new CComMethod<C, R (C::*)(), ParamTuple0, R>(object, member, ParamTuple0{});
}

/// Publishes a member with one parameter named `name` (null reads as "").
template <class C, class R, class A>
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
IComInterface* MakeComMethod(C* object, R (C::*member)(A), const char* name) {
    ParamTuple1<A> tuple{name ? name : "", {}};
    Json::Value defaults(Json::objectValue);
    Detail::addDefault<A>(defaults, tuple.first);
    tuple.parameterTemplate = writeStyledJson(defaults);
    return new CComMethod<C, R (C::*)(A), ParamTuple1<A>, R>(object, member, tuple);
}

/// Publishes a member with two parameters named `first` and `second`.
template <class C, class R, class A, class B>
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
IComInterface* MakeComMethod(C* object, R (C::*member)(A, B), const char* first,
                             const char* second) {
    ParamTuple2<A, B> tuple{first ? first : "", second ? second : "", {}};
    Json::Value defaults(Json::objectValue);
    Detail::addDefault<A>(defaults, tuple.first);
    Detail::addDefault<B>(defaults, tuple.second);
    tuple.parameterTemplate = writeStyledJson(defaults);
    return new CComMethod<C, R (C::*)(A, B), ParamTuple2<A, B>, R>(object, member, tuple);
}

}  // namespace Foundation

#endif

// Reading the value an Any holds (contract/any.h declares Any).
#ifndef FOUNDATION_ANY_H
#define FOUNDATION_ANY_H

#include <typeinfo>

#include "contract/any.h"

namespace Foundation {

/// The failure of AnyCast on an empty Any; what() is "bad cast".
class BadAnyCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad cast"; }
};

/// A copy of the value held by `any`. Throws BadAnyCast ("bad cast") when
/// `any` is empty. The held type is not compared with T: a look-up by type
/// name is answered by the host with a holder of exactly the type asked for.
template <class T>
// NOLINTNEXTLINE(readability-identifier-naming): the design's name
T AnyCast(const Any& any) {
    if (!any.content) throw BadAnyCast();
    return static_cast<const Any::Holder<T>*>(any.content)->held;
}

}  // namespace Foundation

#endif

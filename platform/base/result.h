// The success-or-error value that every operation of the program and its platform layers
// returns, and TRY, the one early return that passes an error on to the caller.
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

namespace base {

// A std::expected that may not be dropped: ignoring an operation's outcome is a compile error
// under the project's warnings, so every failure is either handled or discarded on purpose with
// a cast to void and a comment giving the reason. It is a class of its own rather than an alias
// because an alias cannot carry [[nodiscard]]; it adds nothing else, so it converts to and from
// the std::expected it wraps.
template <class T, class E> class [[nodiscard]] Result : public std::expected<T, E> {
public:
    using Base = std::expected<T, E>;
    using Base::Base;

    // Adopts a value of the standard type, for instance what a monadic operation returns.
    Result(Base base) : Base(std::move(base)) {}
};

} // namespace base

// Evaluates `expression`, a Result or std::expected; on failure returns its error from the
// enclosing function (which must return a Result or std::expected whose error type the error
// converts to), otherwise yields its value. Use it as `auto file = TRY(open(path));` or, for a
// void result, as a statement: `TRY(check(call));`. It is a GNU statement expression, which g++
// and clang both accept; __extension__ keeps -Wpedantic quiet about it.
#define TRY(expression)                                                                            \
    __extension__({                                                                                \
        auto scribolt_try_result_ = (expression);                                                  \
        if (!scribolt_try_result_.has_value()) {                                                   \
            return std::unexpected(std::move(scribolt_try_result_).error());                       \
        }                                                                                          \
        *std::move(scribolt_try_result_);                                                          \
    })

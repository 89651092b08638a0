// SPDX-License-Identifier: MIT
// Result<T>: a value, or the Failure that says why there is none; how our code reports failure,
// and QUORIN_TRY, which hands a failure on to the caller.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

// What failed, for the caller to act on (`code`) and for a person to read (`words`).
struct Failure {
    // The errno of the call that failed, or the platform's own code (a Windows error or exception
    // code); 0 when the failure is not a system call's (a malformed argument, an end of file).
    int code = 0;
    // One line naming what failed and on what: "/dev/port: open failed: Permission denied".
    std::string words;
};

inline Failure failure(std::string words, int code = 0) { return {code, std::move(words)}; }

// A system call's failure as a seam returns it: the errno it set (on Windows, GetLastError's
// code), and nothing else, so that a failed call allocates nothing. Its caller knows which call
// it made and says so in its own failure.
struct SystemError {
    int code = 0;
};
inline SystemError systemError(int code) { return {code}; }

// A failure is data, returned and tested; only a programming mistake (asking a failed Result
// for its value) throws. `E` is Failure but where a caller needs more than a code and words to
// act on (a refusal that lists every way tried), or a seam's SystemError.
template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
    using Value = T;
    using Error = E;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit
    Result(E failure) : m_state(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(checked()); }
    const T& value() const& { return std::get<0>(checked()); }
    T&& value() && { return std::get<0>(std::move(checked())); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& failure() const& { return std::get<1>(failed()); }
    E&& failure() && { return std::get<1>(std::move(failed())); }

    // The same value, or this failure put in other terms by `convert` (E -> another failure).
    template <typename Convert>
    auto orFailWith(Convert convert) && -> Result<T, std::invoke_result_t<Convert, const E&>> {
        if (ok()) return std::move(*this).value();
        return convert(failure());
    }

  private:
    std::variant<T, E>& checked() {
        if (!ok()) throw std::logic_error("base::Result: value() of a failed result");
        return m_state;
    }
    const std::variant<T, E>& checked() const {
        if (!ok()) throw std::logic_error("base::Result: value() of a failed result");
        return m_state;
    }
    std::variant<T, E>& failed() {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that holds a value");
        return m_state;
    }
    const std::variant<T, E>& failed() const {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that holds a value");
        return m_state;
    }

    std::variant<T, E> m_state;
};

// A step that yields nothing but may fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    using Value = void;
    using Error = E;

    Result() = default;
    Result(E failure) : m_failed(true), m_failure(std::move(failure)) {}  // NOLINT

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& failure() const& {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that succeeded");
        return m_failure;
    }
    E&& failure() && {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that succeeded");
        return std::move(m_failure);
    }

    template <typename Convert>
    auto orFailWith(Convert convert) && -> Result<void, std::invoke_result_t<Convert, const E&>> {
        if (ok()) return {};
        return convert(m_failure);
    }

  private:
    bool m_failed = false;
    E m_failure{};
};

template <typename T>
using SystemResult = Result<T, SystemError>;

}  // namespace base

// Hands a failure on, as SerenityOS's TRY does: QUORIN_TRY(step()) returns step()'s failure from
// the function it stands in (whose own Result takes that failure type) and goes on otherwise.
// QUORIN_TRY_ASSIGN(declaration, step()) does the same, then declares `declaration` with the
// value:
//     QUORIN_TRY_ASSIGN(const NodeStatus node, calls.stat(path));
// Both are statements, not expressions (no GNU statement expression), so that GCC, clang and
// mingw-w64 take them alike; QUORIN_TRY_ASSIGN is a statement of its own in a block (never the
// lone body of an if), as a declaration is.
#define QUORIN_TRY(expression)                                                        \
    do {                                                                              \
        auto&& quorin_try_result_ = (expression);                                     \
        if (!quorin_try_result_.ok()) return std::move(quorin_try_result_).failure(); \
    } while (false)

#define QUORIN_TRY_JOIN_(a, b) a##b
#define QUORIN_TRY_NAME_(line) QUORIN_TRY_JOIN_(quorin_try_result_, line)
#define QUORIN_TRY_ASSIGN(declaration, expression)                                                \
    auto&& QUORIN_TRY_NAME_(__LINE__) = (expression);                                             \
    if (!QUORIN_TRY_NAME_(__LINE__).ok()) return std::move(QUORIN_TRY_NAME_(__LINE__)).failure(); \
    declaration = std::move(QUORIN_TRY_NAME_(__LINE__)).value()

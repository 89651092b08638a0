// SPDX-License-Identifier: MIT
// Result<T>: a value, or the Failure that says why there is none; how our code reports failure.
#pragma once

#include <stdexcept>
#include <string>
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

// A failure is data, returned and tested; only a programming mistake (asking a failed Result
// for its value) throws. `E` is Failure but where a caller needs more than a code and words to
// act on (a refusal that lists every way tried).
template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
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

    const E& failure() const {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that holds a value");
        return std::get<1>(m_state);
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

    std::variant<T, E> m_state;
};

// A step that yields nothing but may fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E failure) : m_failed(true), m_failure(std::move(failure)) {}  // NOLINT

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& failure() const {
        if (ok()) throw std::logic_error("base::Result: failure() of a result that succeeded");
        return m_failure;
    }

  private:
    bool m_failed = false;
    E m_failure;
};

}  // namespace base

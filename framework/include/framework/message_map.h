// SPDX-License-Identifier: MIT
// Static message maps: per class one table of entries that names its base class's table.
//
// Each kind of entry is made by a function template that takes the handler as a template
// argument and accepts only the handler's exact signature, so a misfit is a compile error:
//   commandEntry<id, &T::f>()        void f()
//   sysCommandEntry<&T::f>()         void f(std::uint32_t commandId, std::int32_t parameter)
//   paintEntry<&T::f>()              void f()
//   queryDragIconEntry<&T::f>()      CursorHandle f()
//   timerEntry<&T::f>()              void f(unsigned int timerId)
//   messageEntry<message, &T::f>()   winsys::LResult f(winsys::WParam, winsys::LParam)
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "winsys/messages.h"
#include "winsys/types.h"

namespace framework {

class CommandTarget;
using CursorHandle = winsys::IconHandle;

using Thunk = winsys::LResult (*)(CommandTarget& target, winsys::WParam wParam,
                                  winsys::LParam lParam);

struct MessageMapEntry {
    std::uint32_t message;
    std::uint32_t code;     // WM_COMMAND: the notification code
    std::uint32_t firstId;  // WM_COMMAND: the range of control or command ids
    std::uint32_t lastId;
    Thunk handler;
};

struct MessageMap {
    const MessageMap* base;  // the base class's map; null for the root
    std::span<const MessageMapEntry> entries;
};

// The first entry that takes the message, searching the map and then its base maps.
const MessageMapEntry* findEntry(const MessageMap* map, std::uint32_t message,
                                 winsys::WParam wParam);

namespace detail {
template <class>
struct MemberFunction;
template <class T, class R, class... Args>
struct MemberFunction<R (T::*)(Args...)> {
    using Class = T;
};
template <auto Handler>
using ClassOf = typename MemberFunction<decltype(Handler)>::Class;

template <auto Handler, class Expected>
concept HandlerOf = std::is_same_v<decltype(Handler), Expected>;

// The object the handler runs on: the entry's own class, which the map belongs to.
template <auto Handler>
ClassOf<Handler>& receiver(CommandTarget& target) {
    return static_cast<ClassOf<Handler>&>(target);
}

// The thunk of every handler that takes nothing and returns nothing.
template <auto Handler>
winsys::LResult callWithoutArguments(CommandTarget& target, winsys::WParam, winsys::LParam) {
    (receiver<Handler>(target).*Handler)();
    return 0;
}

// An entry for any message but WM_COMMAND: no notification code, no range of ids.
constexpr MessageMapEntry entryFor(std::uint32_t message, Thunk handler) {
    return {message, 0, 0, 0, handler};
}
}  // namespace detail

template <std::uint16_t Id, auto Handler>
requires detail::HandlerOf<Handler, void (detail::ClassOf<Handler>::*)()>
constexpr MessageMapEntry commandEntry() {
    return {winsys::WM_COMMAND, winsys::BN_CLICKED, Id, Id, &detail::callWithoutArguments<Handler>};
}

template <auto Handler>
requires detail::HandlerOf<Handler, void (detail::ClassOf<Handler>::*)(std::uint32_t, std::int32_t)>
constexpr MessageMapEntry sysCommandEntry() {
    return detail::entryFor(
        winsys::WM_SYSCOMMAND,
        [](CommandTarget& target, winsys::WParam wParam, winsys::LParam lParam) -> winsys::LResult {
            (detail::receiver<Handler>(target).*Handler)(static_cast<std::uint32_t>(wParam),
                                                         static_cast<std::int32_t>(lParam));
            return 0;
        });
}

template <auto Handler>
requires detail::HandlerOf<Handler, void (detail::ClassOf<Handler>::*)()>
constexpr MessageMapEntry paintEntry() {
    return detail::entryFor(winsys::WM_PAINT, &detail::callWithoutArguments<Handler>);
}

template <auto Handler>
requires detail::HandlerOf<Handler, CursorHandle (detail::ClassOf<Handler>::*)()>
constexpr MessageMapEntry queryDragIconEntry() {
    return detail::entryFor(
        winsys::WM_QUERYDRAGICON,
        [](CommandTarget& target, winsys::WParam, winsys::LParam) -> winsys::LResult {
            return static_cast<winsys::LResult>((detail::receiver<Handler>(target).*Handler)());
        });
}

template <auto Handler>
requires detail::HandlerOf<Handler, void (detail::ClassOf<Handler>::*)(unsigned int)>
constexpr MessageMapEntry timerEntry() {
    return detail::entryFor(
        winsys::WM_TIMER,
        [](CommandTarget& target, winsys::WParam wParam, winsys::LParam) -> winsys::LResult {
            (detail::receiver<Handler>(target).*Handler)(static_cast<unsigned int>(wParam));
            return 0;
        });
}

template <std::uint32_t Message, auto Handler>
requires detail::HandlerOf<Handler, winsys::LResult (detail::ClassOf<Handler>::*)(winsys::WParam,
                                                                                  winsys::LParam)>
constexpr MessageMapEntry messageEntry() {
    return detail::entryFor(
        Message,
        [](CommandTarget& target, winsys::WParam wParam, winsys::LParam lParam) -> winsys::LResult {
            return (detail::receiver<Handler>(target).*Handler)(wParam, lParam);
        });
}

}  // namespace framework

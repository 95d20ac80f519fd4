// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <utility>

namespace brevenor {
namespace field_count_detail {

// Stands in for a value of any type in a brace initialiser. Never called: it lives in
// unevaluated checks only.
struct AnyValue
{
    template<typename T>
    operator T() const noexcept;
};

template<typename T, std::size_t... Index>
constexpr bool takesValues(std::index_sequence<Index...>)
{
    return requires
    {
        T{(void(Index), AnyValue{})...};
    };
}

} // namespace field_count_detail

// The number of data members of the aggregate T: the most values its braces take. Static
// members and member functions do not count. A member that is itself an aggregate counts once,
// because AnyValue converts to it whole; a built-in array member would count once per element
// (brace elision), so keep this to records without arrays.
template<typename T, std::size_t Taken = 0>
constexpr std::size_t aggregateFieldCount()
{
    if constexpr (field_count_detail::takesValues<T>(std::make_index_sequence<Taken + 1>{}))
        return aggregateFieldCount<T, Taken + 1>();
    else
        return Taken;
}

namespace field_count_detail {

struct NoMembers
{ };

struct Pair
{
    int first;
    int second;
};

struct Mixed
{
    Pair pair;
    double value = 0;
    static const Mixed none;
    int twice() const;
};

static_assert(aggregateFieldCount<NoMembers>() == 0);
static_assert(aggregateFieldCount<Pair>() == 2);
static_assert(aggregateFieldCount<Mixed>() == 2, "counted a static member, or the nested aggregate's members");

} // namespace field_count_detail
} // namespace brevenor

// A board's register bytes in the snapshot, described once: one table per
// board (offset in `regs`, the member it holds, width, the values a running
// board can hold) drives taking the record, checking it and loading it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace MAPPER {

template <class Board>
struct Field {
    uint8_t offset;  // in `regs`
    uint8_t width;   // bytes, little-endian
    int64_t min, max;
    const char* what;  // named in the refusal: "<what> is outside <min>-<max>"
    int64_t (*get)(const Board&);
    void (*set)(Board&, int64_t);
};

namespace detail {
template <class T> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
}  // namespace detail

// The field for a board member, or for element `Index` of a member array.
// Signed members keep their sign through the record; bools read back as 0/1.
template <auto Member, int Index = -1>
constexpr auto Reg(uint8_t offset, int64_t min, int64_t max, const char* what, int width = 0) {
    using Info = detail::MemberOf<decltype(Member)>;
    using Board = typename Info::Class;
    using Value = std::conditional_t<(Index >= 0), std::remove_extent_t<typename Info::Type>, typename Info::Type>;
    static_assert(std::is_integral_v<Value>);
    auto get = [](const Board& b) -> int64_t {
        if constexpr (Index >= 0) return int64_t((b.*Member)[Index]);
        else return int64_t(b.*Member);
    };
    auto set = [](Board& b, int64_t v) {
        if constexpr (Index >= 0) (b.*Member)[Index] = Value(v);
        else b.*Member = Value(v);
    };
    return Field<Board>{offset, uint8_t(width ? width : int(sizeof(Value))), min, max, what, get, set};
}

// The field for member `Inner` of the board's member struct `Outer`.
template <auto Outer, auto Inner>
constexpr auto RegIn(uint8_t offset, int64_t min, int64_t max, const char* what) {
    using Board = typename detail::MemberOf<decltype(Outer)>::Class;
    using Value = typename detail::MemberOf<decltype(Inner)>::Type;
    static_assert(std::is_integral_v<Value>);
    auto get = [](const Board& b) -> int64_t { return int64_t((b.*Outer).*Inner); };
    auto set = [](Board& b, int64_t v) { (b.*Outer).*Inner = Value(v); };
    return Field<Board>{offset, uint8_t(sizeof(Value)), min, max, what, get, set};
}

// The value a field holds in `regs`, sign-extended for a signed field.
template <class Board>
int64_t ReadField(const Field<Board>& f, const uint8_t* regs, bool isSigned) {
    uint64_t raw = 0;
    for (int k = 0; k < f.width; k++) raw |= uint64_t(regs[f.offset + k]) << (8 * k);
    if (isSigned && f.width < 8 && (raw >> (8 * f.width - 1)) & 1) raw |= ~uint64_t(0) << (8 * f.width);
    return int64_t(raw);
}

template <class Board>
void GrabFields(const Board& board, std::span<const Field<Board>> fields, uint8_t* regs) {
    for (const Field<Board>& f : fields) {
        const uint64_t v = uint64_t(f.get(board));
        for (int k = 0; k < f.width; k++) regs[f.offset + k] = uint8_t(v >> (8 * k));
    }
}

// A field is signed exactly when its range reaches below zero.
template <class Board>
bool CheckFields(std::span<const Field<Board>> fields, const uint8_t* regs, std::string& reason) {
    for (const Field<Board>& f : fields) {
        const int64_t v = ReadField(f, regs, f.min < 0);
        if (v < f.min || v > f.max) {
            reason = std::string(f.what) + " is outside " + std::to_string(f.min) + "-" + std::to_string(f.max);
            return false;
        }
    }
    return true;
}

// Values outside a field's range (a record loaded without its check, as
// rewind does with its own) are brought to the nearest one the board holds.
template <class Board>
void LoadFields(Board& board, std::span<const Field<Board>> fields, const uint8_t* regs) {
    for (const Field<Board>& f : fields) {
        int64_t v = ReadField(f, regs, f.min < 0);
        v = v < f.min ? f.min : v > f.max ? f.max : v;
        f.set(board, v);
    }
}

}  // namespace MAPPER

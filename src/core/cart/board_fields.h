// A board's register bytes in the snapshot, described once: one table per
// board (offset in `regs`, the member it holds, width, the values a running
// board can hold). The board hands its table to the Mapper base, which takes
// the record, checks it and loads it from the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

class Mapper;

namespace MAPPER {

// One field of a board's table. The accessors take the board as a Mapper
// and reach the member of the class the field was made for, so the tables
// of all boards are of one type and the base can walk any of them.
struct RegField {
    uint8_t offset;  // in `regs`
    uint8_t width;   // bytes, little-endian
    int64_t min, max;
    const char* what;  // named in the refusal: "<what> is outside <min>-<max>"
    int64_t (*get)(const Mapper&);
    void (*set)(Mapper&, int64_t);
};

// A board's table is written as an array of Field<TheBoard>, which names the
// board for the reader; every board's fields are the same RegField.
template <class Board>
using Field = RegField;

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
constexpr RegField Reg(uint8_t offset, int64_t min, int64_t max, const char* what, int width = 0) {
    using Info = detail::MemberOf<decltype(Member)>;
    using Board = typename Info::Class;
    using Value = std::conditional_t<(Index >= 0), std::remove_extent_t<typename Info::Type>, typename Info::Type>;
    static_assert(std::is_integral_v<Value>);
    auto get = [](const Mapper& m) -> int64_t {
        const Board& b = static_cast<const Board&>(m);
        if constexpr (Index >= 0) return int64_t((b.*Member)[Index]);
        else return int64_t(b.*Member);
    };
    auto set = [](Mapper& m, int64_t v) {
        Board& b = static_cast<Board&>(m);
        if constexpr (Index >= 0) (b.*Member)[Index] = Value(v);
        else b.*Member = Value(v);
    };
    return RegField{offset, uint8_t(width ? width : int(sizeof(Value))), min, max, what, get, set};
}

// The field for member `Inner` of the board's member struct `Outer`.
template <auto Outer, auto Inner>
constexpr RegField RegIn(uint8_t offset, int64_t min, int64_t max, const char* what) {
    using Board = typename detail::MemberOf<decltype(Outer)>::Class;
    using Value = typename detail::MemberOf<decltype(Inner)>::Type;
    static_assert(std::is_integral_v<Value>);
    auto get = [](const Mapper& m) -> int64_t { return int64_t((static_cast<const Board&>(m).*Outer).*Inner); };
    auto set = [](Mapper& m, int64_t v) { (static_cast<Board&>(m).*Outer).*Inner = Value(v); };
    return RegField{offset, uint8_t(sizeof(Value)), min, max, what, get, set};
}

// The value a field holds in `regs`, sign-extended for a signed field.
inline int64_t ReadField(const RegField& f, const uint8_t* regs, bool isSigned) {
    uint64_t raw = 0;
    for (int k = 0; k < f.width; k++) raw |= uint64_t(regs[f.offset + k]) << (8 * k);
    if (isSigned && f.width < 8 && (raw >> (8 * f.width - 1)) & 1) raw |= ~uint64_t(0) << (8 * f.width);
    return int64_t(raw);
}

// Taking, checking and loading a table's fields. The base does this for the
// table a board hands it; a board may also call them for a table of its own.
inline void GrabFields(const Mapper& board, std::span<const RegField> fields, uint8_t* regs) {
    for (const RegField& f : fields) {
        const uint64_t v = uint64_t(f.get(board));
        for (int k = 0; k < f.width; k++) regs[f.offset + k] = uint8_t(v >> (8 * k));
    }
}

// A field is signed exactly when its range reaches below zero.
inline bool CheckFields(std::span<const RegField> fields, const uint8_t* regs, std::string& reason) {
    for (const RegField& f : fields) {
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
inline void LoadFields(Mapper& board, std::span<const RegField> fields, const uint8_t* regs) {
    for (const RegField& f : fields) {
        int64_t v = ReadField(f, regs, f.min < 0);
        v = v < f.min ? f.min : v > f.max ? f.max : v;
        f.set(board, v);
    }
}

}  // namespace MAPPER

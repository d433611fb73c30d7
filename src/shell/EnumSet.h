#pragma once
// A small bit set over an enumeration, the shape of the program's "set of" types
// (shift state, shortcut modifiers and contexts). Bit n stands for the member of ordinal n.
#include <initializer_list>
#include <type_traits>

namespace orvik {

template <typename E, typename Storage>
class TEnumSet {
    static_assert(std::is_enum_v<E> && std::is_unsigned_v<Storage>);

public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items)
    {
        for (E item : items)
            Include(item);
    }

    static constexpr TEnumSet FromBits(Storage bits)
    {
        TEnumSet result;
        result.FBits = bits;
        return result;
    }
    constexpr Storage Bits() const { return FBits; }

    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TEnumSet& Include(E item)
    {
        FBits = static_cast<Storage>(FBits | Bit(item));
        return *this;
    }
    constexpr TEnumSet& Exclude(E item)
    {
        FBits = static_cast<Storage>(FBits & ~Bit(item));
        return *this;
    }

    friend constexpr TEnumSet operator+(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Storage>(a.FBits | b.FBits)); }
    friend constexpr TEnumSet operator*(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Storage>(a.FBits & b.FBits)); }
    friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(static_cast<Storage>(a.FBits & ~b.FBits)); }
    friend constexpr bool operator==(TEnumSet a, TEnumSet b) = default;

private:
    static constexpr Storage Bit(E item) { return static_cast<Storage>(Storage{1} << static_cast<unsigned>(item)); }

    Storage FBits = 0;
};

} // namespace orvik

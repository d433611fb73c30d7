#pragma once
// A bit set over an enumeration, the shape of the program's "set of" types. Bit n stands for the
// member of ordinal n: files and settings store Bits() as it is. With a Size below the width of
// Storage, bits of ordinals at or above Size are never set (FromBits drops them).
#include <bit>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace orvik {

template <typename E, typename Storage, unsigned Size = std::numeric_limits<Storage>::digits>
class TEnumSet {
    static_assert(std::is_enum_v<E> && std::is_unsigned_v<Storage>);
    static_assert(Size > 0 && Size <= std::numeric_limits<Storage>::digits);

public:
    static constexpr Storage ValidBits =
        Size == std::numeric_limits<Storage>::digits ? std::numeric_limits<Storage>::max()
                                                     : static_cast<Storage>((Storage{1} << Size) - 1u);

    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items)
    {
        for (E item : items)
            Include(item);
    }

    static constexpr TEnumSet FromBits(Storage bits)
    {
        TEnumSet result;
        result.FBits = static_cast<Storage>(bits & ValidBits);
        return result;
    }
    constexpr Storage Bits() const { return FBits; }

    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr int Count() const { return std::popcount(FBits); }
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
    // An ordinal outside the set has no bit.
    static constexpr Storage Bit(E item)
    {
        const auto ordinal = static_cast<unsigned>(item);
        return ordinal < Size ? static_cast<Storage>(Storage{1} << ordinal) : Storage{0};
    }

    Storage FBits = 0;
};

} // namespace orvik

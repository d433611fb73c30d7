#pragma once
// Small geometry helpers the text tool's layouts share.
#include "model/Geometry.h"

#include <cstdint>

namespace orvik {

struct TTextSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const TTextSize&) const = default;
};

// The smallest rectangle holding both; an empty rectangle adds nothing.
inline TRect UnionTextRect(const TRect& a, const TRect& b)
{
    if (b.IsEmpty()) return a;
    if (a.IsEmpty()) return b;
    return {a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
            a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// The rectangle both cover; empty (all zero) when they do not meet.
inline TRect IntersectTextRect(const TRect& a, const TRect& b)
{
    const TRect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
                  a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
    return r.IsEmpty() ? TRect{} : r;
}

// True when every pixel of AInner lies in AOuter; an empty AInner lies anywhere.
inline bool TextRectInside(const TRect& AInner, const TRect& AOuter)
{
    return AInner.IsEmpty() || (AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top &&
                                AInner.Right <= AOuter.Right && AInner.Bottom <= AOuter.Bottom);
}

inline bool TextRectContains(const TRect& r, TPoint p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
inline std::int32_t TextMulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0) return -1;
    const std::int64_t n = std::int64_t(a) * b;
    const std::int64_t an = n < 0 ? -n : n;
    const std::int64_t ac = c < 0 ? -std::int64_t(c) : std::int64_t(c);
    const std::int64_t q = (2 * an + ac) / (2 * ac);
    return static_cast<std::int32_t>(((n < 0) != (c < 0)) ? -q : q);
}

} // namespace orvik

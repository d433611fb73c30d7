/*
 * Converts the set of export contents to and from an integer mask, dropping bits above 5 in both
 * directions.
 */
#include "model/AtariSourceExportOptions.h"

namespace orvik {

TAtariSourceContents AtariSourceContentsFromMask(std::int32_t mask)
{
    return TAtariSourceContents::FromBits(static_cast<std::uint8_t>(mask & AtariSourceContentsMaskAll));
}

std::int32_t AtariSourceContentsToMask(TAtariSourceContents contents)
{
    return static_cast<std::int32_t>(contents.Bits() & AtariSourceContentsMaskAll);
}

} // namespace orvik

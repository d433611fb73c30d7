/*
 * Holds a paint brush as a stamp shape plus a fill pattern, both built-in or taken from lists of
 * named custom bitmaps, and turns it into the offsets a stamp covers and the pattern cell for a
 * canvas point. The offsets are cached, so each change of size, shape kind or selected shape made
 * through the brush's setters drops the cache; pattern cells are worked out on each call. Bitmaps
 * keep size, anchor and cell count in step, and Validate repairs a brush whose stored values break
 * the rules. The text form is read into a temporary brush, validated there and then assigned.
 */
#include "model/BrushDefinition.h"

#include "model/BrushTextFields.h"

#include "platform/AppText.h"
#include "platform/Base64.h"
#include "platform/Errors.h"
#include "platform/Hash.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvik {

namespace {

using brush_text::TryParseInt;

// Keeps a bitmap's cell count within a 32-bit signed integer, whatever its two sides are.
constexpr std::int64_t MaxBrushCells = std::numeric_limits<std::int32_t>::max();
// Limits for the text form: entries per list and cells per side. They are checked on reading.
constexpr std::int32_t MaxEntryCount = 256;
constexpr std::int32_t MaxEntrySide = 32;
// The version Serialize writes. ReadText also accepts 1, which has no pattern mode field and
// stores cells as '0' and '1'.
constexpr int BrushTextVersion = 2;
constexpr std::string_view MissingDataMessage = AppMessageDefault("Brak danych definicji pedzla.");
constexpr char DefaultEntryName[] = "Custom 1";

void CheckDimensions(std::int32_t width, std::int32_t height)
{
    // The product is taken in 64 bits because 65536 x 65536 would overflow 32 bits before the
    // limit could catch it.
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > MaxBrushCells)
        throw EArgumentOutOfRangeException(AppMessageText("Nieprawidlowe wymiary maski pedzla."));
}

// Reads the integer fields of the text form one after another.
class TFieldReader {
public:
    // The fields are views, so the text they were split from has to outlive the reader.
    explicit TFieldReader(std::vector<std::string_view> fields) : FFields(std::move(fields)) {}

    std::string_view Next()
    {
        // Text that is cut short ends here as an exception, which Deserialize turns into false.
        // ReadText therefore needs no check after each field.
        if (FIndex >= FFields.size()) throw EConvertError(AppMessageText(MissingDataMessage));
        return FFields[FIndex++];
    }
    std::int32_t NextInt()
    {
        std::int32_t value = 0;
        if (!TryParseInt(Next(), value)) throw EConvertError(AppMessageText(MissingDataMessage));
        return value;
    }
    bool AtEnd() const { return FIndex >= FFields.size(); }

private:
    std::vector<std::string_view> FFields;
    std::size_t FIndex = 0;
};

// Ordinals outside a byte still have to fail the kind checks of Validate.
template <typename TEnum>
TEnum EnumFromStored(std::int32_t value)
{
    // In a byte-sized enum 256 would wrap to 0 and pass for the first kind. 255 lies above the
    // last known kind, so Validate puts the default in its place.
    if (value < 0 || value > 255) value = 255;
    return static_cast<TEnum>(value);
}

template <typename TEnum>
int Ord(TEnum value)
{
    return static_cast<int>(value);
}

} // namespace

// Looks the name up by a numbered key, with the Polish text as default. bpkCustom and unknown
// values give an empty string, so the caller has to name those itself.
std::string BrushPatternKindName(TBrushPatternKind AKind)
{
    switch (AKind) {
    case TBrushPatternKind::bpkSolid: return AppText("brush.pattern.0", "Pelny");
    case TBrushPatternKind::bpkChecker50: return AppText("brush.pattern.1", "Szachownica 50%");
    case TBrushPatternKind::bpkDither25: return AppText("brush.pattern.2", "Dithering 25%");
    case TBrushPatternKind::bpkDither75: return AppText("brush.pattern.3", "Dithering 75%");
    case TBrushPatternKind::bpkHorizontalStripes: return AppText("brush.pattern.4", "Pasy poziome");
    case TBrushPatternKind::bpkVerticalStripes: return AppText("brush.pattern.5", "Pasy pionowe");
    case TBrushPatternKind::bpkCustom: break;
    }
    return {};
}

// The rule for one cell: a value from 0 to 15, or one of the two on/off markers. SetCell, IsValid
// and the entry parser all rely on it.
bool IsAllowedBrushCell(std::uint8_t value)
{
    return value <= 15 || value == BrushCellOn || value == BrushCellOff;
}

// ---------------------------------------------------------------------------------------------
// TBrushBitmap

TBrushBitmap::TBrushBitmap() { ResetToSingleBit(); }

// The inner max matters for a width of 0: std::clamp needs an upper bound that is not below the
// lower one. The limit comes from the current width, so set the size before the anchor.
void TBrushBitmap::SetAnchorX(std::int32_t value) { FAnchorX = std::clamp(value, 0, std::max(0, FWidth - 1)); }

void TBrushBitmap::SetAnchorY(std::int32_t value) { FAnchorY = std::clamp(value, 0, std::max(0, FHeight - 1)); }

// Gives the smallest valid bitmap, one set cell with the anchor on it. It is the starting state
// and also what replaces a damaged bitmap.
void TBrushBitmap::ResetToSingleBit()
{
    FWidth = 1;
    FHeight = 1;
    FAnchorX = 0;
    FAnchorY = 0;
    FBits.assign(1, BrushCellOn);
}

// A null source resets the bitmap. Otherwise the fields are copied unchecked, so a copy of an
// invalid bitmap is invalid too and callers that care test IsValid afterwards.
void TBrushBitmap::Assign(const TBrushBitmap* source)
{
    if (source == nullptr) {
        ResetToSingleBit();
        return;
    }
    if (source == this) return;
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    FAnchorX = source->FAnchorX;
    FAnchorY = source->FAnchorY;
    FBits = source->FBits;
}

std::unique_ptr<TBrushBitmap> TBrushBitmap::Clone() const
{
    auto result = std::make_unique<TBrushBitmap>();
    result->Assign(this);
    return result;
}

void TBrushBitmap::Clear(bool value) { ClearCells(value ? BrushCellOn : BrushCellOff); }

void TBrushBitmap::ClearCells(std::uint8_t value) { std::fill(FBits.begin(), FBits.end(), value); }

// Whatever differs from BrushCellOff counts as set, so a shape mask may hold other cell values as
// well.
bool TBrushBitmap::GetBit(std::int32_t x, std::int32_t y) const { return GetCell(x, y) != BrushCellOff; }

// Points outside the bitmap read as off, so callers need no bounds check. Cells lie row by row: in
// a bitmap 5 wide, (2, 3) is index 2 + 3 * 5 = 17.
std::uint8_t TBrushBitmap::GetCell(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return BrushCellOff;
    std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth);
    return index < FBits.size() ? FBits[index] : BrushCellOff;
}

void TBrushBitmap::SetBit(std::int32_t x, std::int32_t y, bool value)
{
    SetCell(x, y, value ? BrushCellOn : BrushCellOff);
}

void TBrushBitmap::SetCell(std::int32_t x, std::int32_t y, std::uint8_t value)
{
    // Values that are not allowed and points outside are dropped silently. A caller that must
    // report bad data has to check it first, as ParseBrushBitmapEntry does.
    if (!IsAllowedBrushCell(value)) return;
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth);
    if (index < FBits.size()) FBits[index] = value;
}

// Discards the old cells and centres the anchor. The check throws before anything is changed.
void TBrushBitmap::SetDimensions(std::int32_t width, std::int32_t height, bool fill)
{
    CheckDimensions(width, height);
    FBits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill ? BrushCellOn : BrushCellOff);
    FWidth = width;
    FHeight = height;
    // With an even side the anchor takes the lower of the two middle cells: width 5 gives 2, width
    // 4 gives 1. StampBounds places built-in shapes by the same rule.
    FAnchorX = (width - 1) / 2;
    FAnchorY = (height - 1) / 2;
}

// Crops or pads evenly around the centre. From 5 to 3 columns, w is 3, srcX 1 and dstX 0, so old
// columns 1 to 3 survive. From 3 to 6, dstX is 1 and old columns 0 to 2 land in 1 to 3, with the
// fill around them.
void TBrushBitmap::ResizePreserve(std::int32_t width, std::int32_t height, bool fill)
{
    CheckDimensions(width, height);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                   fill ? BrushCellOn : BrushCellOff);
    // The overlap is taken from the centre of the old bitmap and put into the centre of the new one.
    std::int32_t w = std::min(FWidth, width);
    std::int32_t h = std::min(FHeight, height);
    std::int32_t srcX = (FWidth - w) / 2;
    std::int32_t srcY = (FHeight - h) / 2;
    std::int32_t dstX = (width - w) / 2;
    std::int32_t dstY = (height - h) / 2;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            bits[static_cast<std::size_t>(dstX + x) + static_cast<std::size_t>(dstY + y) * width] =
                GetCell(srcX + x, srcY + y);
    // The anchor moves with the cell it was on: from 5 to 3 columns, anchor 2 becomes 2 + 0 - 1 =
    // 1.
    std::int32_t anchorX = FAnchorX + dstX - srcX;
    std::int32_t anchorY = FAnchorY + dstY - srcY;
    FBits = std::move(bits);
    FWidth = width;
    FHeight = height;
    // Goes through the setters after the new size is stored, because they clamp against it. An
    // anchor on a cropped column moves to the edge: 0 in the 5 to 3 case gives -1, then 0.
    SetAnchorX(anchorX);
    SetAnchorY(anchorY);
}

// The rules a bitmap has to keep: both sides at least 1, exactly width times height cells, the
// anchor inside, and allowed values only.
bool TBrushBitmap::IsValid() const
{
    if (FWidth < 1 || FHeight < 1) return false;
    std::int64_t count = static_cast<std::int64_t>(FWidth) * FHeight;
    if (count > MaxBrushCells || count != static_cast<std::int64_t>(FBits.size())) return false;
    if (FAnchorX < 0 || FAnchorX >= FWidth || FAnchorY < 0 || FAnchorY >= FHeight) return false;
    return std::all_of(FBits.begin(), FBits.end(), IsAllowedBrushCell);
}

// ---------------------------------------------------------------------------------------------
// TBrushBitmapEntry

TBrushBitmapEntry::TBrushBitmapEntry(std::string_view name, const TBrushBitmap* bitmap)
{
    SetName(name);
    // Without a bitmap the entry keeps the single set cell its member starts with.
    if (bitmap != nullptr) FBitmap.Assign(bitmap);
}

// Names are stored trimmed and are never empty; a blank one becomes "Custom".
void TBrushBitmapEntry::SetName(std::string_view value)
{
    std::string_view trimmed = TrimBlanks(value);
    FName = trimmed.empty() ? std::string("Custom") : std::string(trimmed);
}

void TBrushBitmapEntry::Assign(const TBrushBitmapEntry* source)
{
    // A null source leaves the entry as it is, unlike the Assign of the bitmap and of the brush,
    // which reset.
    if (source == nullptr || source == this) return;
    FName = source->FName;
    FBitmap.Assign(&source->FBitmap);
}

std::unique_ptr<TBrushBitmapEntry> TBrushBitmapEntry::Clone() const
{
    return std::make_unique<TBrushBitmapEntry>(FName, &FBitmap);
}

// ---------------------------------------------------------------------------------------------
// TBrushDefinition

TBrushDefinition::TBrushDefinition() { ResetDefaults(); }

// Each list starts with one single-cell entry, so index 0 is valid in both and switching to a
// custom kind works at once.
void TBrushDefinition::ResetDefaults()
{
    FSize = 3;
    FShapeKind = TBrushShapeKind::bskCircle;
    FPatternKind = TBrushPatternKind::bpkSolid;
    FPatternAnchor = TBrushPatternAnchor::bpaCanvas;
    FPatternMode = TBrushPatternMode::bpmMonochrome;
    FCustomShapes.clear();
    FCustomPatterns.clear();
    FCustomShapes.push_back(std::make_unique<TBrushBitmapEntry>(DefaultEntryName));
    FCustomPatterns.push_back(std::make_unique<TBrushBitmapEntry>(DefaultEntryName));
    FSelectedCustomShapeIndex = 0;
    FSelectedCustomPatternIndex = 0;
    InvalidateShapeOffsets();
}

// Copies the entries deeply, so the two brushes share no bitmaps. Pointers to this brush's former
// entries become invalid.
void TBrushDefinition::Assign(const TBrushDefinition* source)
{
    if (source == nullptr) {
        ResetDefaults();
        return;
    }
    // Has to come before the lists are cleared, or assigning a brush to itself would empty its own
    // source.
    if (source == this) return;
    FSize = source->FSize;
    FShapeKind = source->FShapeKind;
    FPatternKind = source->FPatternKind;
    FPatternAnchor = source->FPatternAnchor;
    FPatternMode = source->FPatternMode;
    FCustomShapes.clear();
    FCustomPatterns.clear();
    for (const auto& entry : source->FCustomShapes) FCustomShapes.push_back(entry->Clone());
    for (const auto& entry : source->FCustomPatterns) FCustomPatterns.push_back(entry->Clone());
    FSelectedCustomShapeIndex = source->FSelectedCustomShapeIndex;
    FSelectedCustomPatternIndex = source->FSelectedCustomPatternIndex;
    InvalidateShapeOffsets();
    // The values were copied raw, so a damaged source is repaired in the copy, which may then
    // differ from it.
    Validate();
}

std::unique_ptr<TBrushDefinition> TBrushDefinition::Clone() const
{
    auto result = std::make_unique<TBrushDefinition>();
    result->Assign(this);
    return result;
}

void TBrushDefinition::SetSize(std::int32_t value)
{
    value = std::clamp(value, 1, MaxBrushSize);
    // An unchanged value returns early and keeps the cached offsets.
    if (value == FSize) return;
    FSize = value;
    InvalidateShapeOffsets();
}

void TBrushDefinition::SetShapeKind(TBrushShapeKind value)
{
    if (value == FShapeKind) return;
    FShapeKind = value;
    InvalidateShapeOffsets();
}

// Gives the selected shape's bitmap, or null when nothing is selected. The entry owns it: the
// pointer survives reordering, which only swaps the unique_ptrs, but not deletion or Assign. Cells
// written through it do not reach the cached offsets until these are next invalidated.
TBrushBitmap* TBrushDefinition::CustomShape()
{
    TBrushBitmapEntry* entry = GetCustomShapeEntry(FSelectedCustomShapeIndex);
    return entry != nullptr ? &entry->Bitmap() : nullptr;
}

const TBrushBitmap* TBrushDefinition::CustomShape() const
{
    const TBrushBitmapEntry* entry = GetCustomShapeEntry(FSelectedCustomShapeIndex);
    return entry != nullptr ? &entry->Bitmap() : nullptr;
}

TBrushBitmap* TBrushDefinition::CustomPattern()
{
    TBrushBitmapEntry* entry = GetCustomPatternEntry(FSelectedCustomPatternIndex);
    return entry != nullptr ? &entry->Bitmap() : nullptr;
}

const TBrushBitmap* TBrushDefinition::CustomPattern() const
{
    const TBrushBitmapEntry* entry = GetCustomPatternEntry(FSelectedCustomPatternIndex);
    return entry != nullptr ? &entry->Bitmap() : nullptr;
}

// An empty list gives -1, which the entry getters answer with null. With three entries, 7 becomes
// 2 and -4 becomes 0.
std::int32_t TBrushDefinition::ClampIndex(std::int32_t value, const TEntryList& list)
{
    if (list.empty()) return -1;
    return std::clamp(value, 0, static_cast<std::int32_t>(list.size()) - 1);
}

void TBrushDefinition::SetSelectedCustomShapeIndex(std::int32_t value)
{
    value = ClampIndex(value, FCustomShapes);
    if (value == FSelectedCustomShapeIndex) return;
    FSelectedCustomShapeIndex = value;
    InvalidateShapeOffsets();
}

void TBrushDefinition::SetSelectedCustomPatternIndex(std::int32_t value)
{
    // No cache to drop here: the offsets depend on the shape alone.
    FSelectedCustomPatternIndex = ClampIndex(value, FCustomPatterns);
}

// Returns the index of the new entry but does not select it. The cached offsets stay valid because
// the selected shape is the same as before.
std::int32_t TBrushDefinition::AddCustomShape(std::string_view name, const TBrushBitmap* source)
{
    FCustomShapes.push_back(std::make_unique<TBrushBitmapEntry>(name, source));
    return CustomShapeCount() - 1;
}

std::int32_t TBrushDefinition::AddCustomPattern(std::string_view name, const TBrushBitmap* source)
{
    FCustomPatterns.push_back(std::make_unique<TBrushBitmapEntry>(name, source));
    return CustomPatternCount() - 1;
}

bool TBrushDefinition::DeleteCustomShape(std::int32_t index)
{
    if (index < 0 || index >= CustomShapeCount()) return false;
    FCustomShapes.erase(FCustomShapes.begin() + index);
    // Brings the index back into range: with the last of three entries selected, deleting it turns
    // 2 into 1, and deleting a sole entry gives -1.
    FSelectedCustomShapeIndex = ClampIndex(FSelectedCustomShapeIndex, FCustomShapes);
    // A custom kind needs an entry to draw from, so the emptied list falls back to the square, as
    // in Validate.
    if (FCustomShapes.empty() && FShapeKind == TBrushShapeKind::bskCustom) FShapeKind = TBrushShapeKind::bskSquare;
    InvalidateShapeOffsets();
    return true;
}

bool TBrushDefinition::DeleteCustomPattern(std::int32_t index)
{
    if (index < 0 || index >= CustomPatternCount()) return false;
    FCustomPatterns.erase(FCustomPatterns.begin() + index);
    FSelectedCustomPatternIndex = ClampIndex(FSelectedCustomPatternIndex, FCustomPatterns);
    if (FCustomPatterns.empty() && FPatternKind == TBrushPatternKind::bpkCustom)
        FPatternKind = TBrushPatternKind::bpkSolid;
    return true;
}

namespace {

// Exchanges two entries and leaves those between them in place: moving 0 to 3 in A B C D gives D B
// C A. The target is clamped to the list, while a bad source index, or a target equal to it,
// returns false and changes nothing.
bool SwapEntries(std::vector<std::unique_ptr<TBrushBitmapEntry>>& list, std::int32_t& selected, std::int32_t index,
                 std::int32_t newIndex)
{
    auto count = static_cast<std::int32_t>(list.size());
    if (index < 0 || index >= count || count < 2) return false;
    std::int32_t target = std::clamp(newIndex, 0, count - 1);
    if (target == index) return false;
    std::swap(list[index], list[target]);
    // The selection follows its entry, so the same bitmap stays selected whichever of the two it
    // was.
    if (selected == index)
        selected = target;
    else if (selected == target)
        selected = index;
    return true;
}

} // namespace

bool TBrushDefinition::MoveCustomShape(std::int32_t index, std::int32_t newIndex)
{
    if (!SwapEntries(FCustomShapes, FSelectedCustomShapeIndex, index, newIndex)) return false;
    InvalidateShapeOffsets();
    return true;
}

bool TBrushDefinition::MoveCustomPattern(std::int32_t index, std::int32_t newIndex)
{
    return SwapEntries(FCustomPatterns, FSelectedCustomPatternIndex, index, newIndex);
}

void TBrushDefinition::RenameCustomShape(std::int32_t index, std::string_view name)
{
    if (TBrushBitmapEntry* entry = GetCustomShapeEntry(index)) entry->SetName(name);
}

void TBrushDefinition::RenameCustomPattern(std::int32_t index, std::string_view name)
{
    if (TBrushBitmapEntry* entry = GetCustomPatternEntry(index)) entry->SetName(name);
}

// Any index outside the list gives null, including the -1 of an empty list, so a selected index
// can be passed without a check.
TBrushBitmapEntry* TBrushDefinition::GetCustomShapeEntry(std::int32_t index)
{
    return index >= 0 && index < CustomShapeCount() ? FCustomShapes[index].get() : nullptr;
}

const TBrushBitmapEntry* TBrushDefinition::GetCustomShapeEntry(std::int32_t index) const
{
    return index >= 0 && index < CustomShapeCount() ? FCustomShapes[index].get() : nullptr;
}

TBrushBitmapEntry* TBrushDefinition::GetCustomPatternEntry(std::int32_t index)
{
    return index >= 0 && index < CustomPatternCount() ? FCustomPatterns[index].get() : nullptr;
}

const TBrushBitmapEntry* TBrushDefinition::GetCustomPatternEntry(std::int32_t index) const
{
    return index >= 0 && index < CustomPatternCount() ? FCustomPatterns[index].get() : nullptr;
}

// Overwrites the selected entry's bitmap, and adds and selects a new entry first if there is none.
// The shape kind is left alone, so the bitmap shows only once bskCustom is set.
void TBrushDefinition::SetCustomShape(const TBrushBitmap* source)
{
    if (GetCustomShapeEntry(FSelectedCustomShapeIndex) == nullptr) {
        FCustomShapes.push_back(std::make_unique<TBrushBitmapEntry>(DefaultEntryName));
        FSelectedCustomShapeIndex = CustomShapeCount() - 1;
    }
    TBrushBitmap& bitmap = FCustomShapes[FSelectedCustomShapeIndex]->Bitmap();
    bitmap.Assign(source);
    // Assign does not check what it copies, so an invalid source ends as the single set cell.
    if (!bitmap.IsValid()) bitmap.ResetToSingleBit();
    InvalidateShapeOffsets();
}

void TBrushDefinition::SetCustomPattern(const TBrushBitmap* source)
{
    if (GetCustomPatternEntry(FSelectedCustomPatternIndex) == nullptr) {
        FCustomPatterns.push_back(std::make_unique<TBrushBitmapEntry>(DefaultEntryName));
        FSelectedCustomPatternIndex = CustomPatternCount() - 1;
    }
    TBrushBitmap& bitmap = FCustomPatterns[FSelectedCustomPatternIndex]->Bitmap();
    bitmap.Assign(source);
    if (!bitmap.IsValid()) bitmap.ResetToSingleBit();
}

// The flag is separate from the list because an empty list can be a real result: a custom shape
// with every cell off covers nothing.
void TBrushDefinition::InvalidateShapeOffsets()
{
    FShapeOffsets.clear();
    FShapeOffsetsValid = false;
}

// Builds the covered cells on first use, row by row, as offsets from the stamp centre; the caller
// adds the centre. The reference shows the current shape only until the next change that
// invalidates the cache.
const std::vector<TPoint>& TBrushDefinition::ShapeOffsets()
{
    if (FShapeOffsetsValid) return FShapeOffsets;
    const TRect bounds = StampBounds(0, 0);
    const std::int32_t width = bounds.Width();
    const std::int32_t height = bounds.Height();
    const std::int64_t s = FSize;
    // Twice the whole-number radius, on the same doubled scale as b and c. Size 3 gives 2 and size
    // 4 gives 4.
    const std::int64_t d = 2 * (s / 2);
    // The row or column StampBounds puts on the centre, so a line passes through the point being
    // painted: index 1 for size 4.
    const std::int32_t middle = (FSize - 1) / 2;
    const TBrushBitmap* custom = CustomShape();
    std::vector<TPoint> offsets;
    for (std::int32_t j = 0; j < height; ++j) {
        for (std::int32_t k = 0; k < width; ++k) {
            // Twice the distance from the box centre keeps the test in integers for even sizes.
            const std::int64_t b = 2 * static_cast<std::int64_t>(k) - s + 1;
            // For size 3, b and c run over -2, 0, 2. The circle limit is 4, a corner gives 4 + 4 =
            // 8 and drops out, and five cells in a plus remain. For size 4 they run over -3, -1,
            // 1, 3: a corner gives 18 against 16 and is left out, its neighbour gives 9 + 1 = 10
            // and stays, so 12 cells are covered.
            const std::int64_t c = 2 * static_cast<std::int64_t>(j) - s + 1;
            bool covered = false;
            switch (FShapeKind) {
            case TBrushShapeKind::bskCircle: covered = b * b + c * c <= d * d; break;
            case TBrushShapeKind::bskSquare: covered = true; break;
            case TBrushShapeKind::bskDiamond: covered = (b < 0 ? -b : b) + (c < 0 ? -c : c) <= d; break;
            case TBrushShapeKind::bskHorizontalLine: covered = j == middle; break;
            case TBrushShapeKind::bskVerticalLine: covered = k == middle; break;
            // With no entry selected the box is the FSize square from StampBounds, and covering
            // all of it makes the brush a plain square.
            case TBrushShapeKind::bskCustom: covered = custom == nullptr || custom->GetBit(k, j); break;
            }
            if (covered) offsets.push_back({bounds.Left + k, bounds.Top + j});
        }
    }
    // The list is built aside and stored at the end, so an exception on the way leaves the cache
    // marked invalid.
    FShapeOffsets = std::move(offsets);
    FShapeOffsetsValid = true;
    return FShapeOffsets;
}

// The box one stamp fills, with right and bottom exclusive. A valid custom shape puts its anchor
// on the centre and ignores FSize; without one the FSize square is used.
TRect TBrushDefinition::StampBounds(std::int32_t centerX, std::int32_t centerY) const
{
    if (FShapeKind == TBrushShapeKind::bskCustom) {
        const TBrushBitmap* custom = CustomShape();
        if (IsValidBitmap(custom)) {
            std::int32_t left = centerX - custom->AnchorX();
            std::int32_t top = centerY - custom->AnchorY();
            return {left, top, left + custom->Width(), top + custom->Height()};
        }
    }
    const std::int32_t s = std::max(1, FSize);
    // Size 4 at centre 10 gives left 9 and right 13, that is columns 9 to 12, with the extra cell
    // after the centre.
    const std::int32_t left = centerX - (s - 1) / 2;
    const std::int32_t top = centerY - (s - 1) / 2;
    return {left, top, left + s, top + s};
}

// Gives the pattern's cell for one canvas point. Anchored to the canvas, separate strokes continue
// the same pattern; anchored to the stroke, it starts afresh at operationOrigin.
std::uint8_t TBrushDefinition::PatternCellWithAnchor(std::int32_t canvasX, std::int32_t canvasY,
                                                     TPoint operationOrigin, TBrushPatternAnchor patternAnchor) const
{
    // 64 bits, so that subtracting the origin or adding an anchor cannot overflow.
    std::int64_t x = canvasX;
    std::int64_t y = canvasY;
    if (patternAnchor == TBrushPatternAnchor::bpaStroke) {
        x -= operationOrigin.X;
        y -= operationOrigin.Y;
    }
    const bool evenX = PositiveModulo(x, 2) == 0;
    const bool evenY = PositiveModulo(y, 2) == 0;
    bool on = true;
    switch (FPatternKind) {
    case TBrushPatternKind::bpkSolid: on = true; break;
    // On where x and y have the same parity: (0, 0) and (1, 1) are on, (1, 0) and (0, 1) off.
    case TBrushPatternKind::bpkChecker50: on = PositiveModulo(x + y, 2) == 0; break;
    // Of each 2 x 2 block, this sets only the even-even cell, one in four. The 75% case leaves out
    // only the odd-odd cell.
    case TBrushPatternKind::bpkDither25: on = evenX && evenY; break;
    case TBrushPatternKind::bpkDither75: on = evenX || evenY; break;
    case TBrushPatternKind::bpkHorizontalStripes: on = evenY; break;
    case TBrushPatternKind::bpkVerticalStripes: on = evenX; break;
    case TBrushPatternKind::bpkCustom: {
        const TBrushBitmap* custom = CustomPattern();
        // Without a usable bitmap the custom pattern behaves like the solid one.
        if (!IsValidBitmap(custom)) return BrushCellOn;
        // Adding the anchor puts the anchor cell on coordinate 0. With width 4 and anchor 1, x = 0
        // reads column 1 and x = 3 wraps to column 0. Points left of the origin are negative, and
        // a plain remainder would send them outside the bitmap, where GetCell answers off.
        std::uint8_t cell = custom->GetCell(PositiveModulo(x + custom->AnchorX(), custom->Width()),
                                            PositiveModulo(y + custom->AnchorY(), custom->Height()));
        // Indexed mode passes the stored value on; monochrome reduces every cell that is not off
        // to on.
        if (FPatternMode == TBrushPatternMode::bpmIndexed || cell == BrushCellOff) return cell;
        return BrushCellOn;
    }
    }
    return on ? BrushCellOn : BrushCellOff;
}

// Fills a row with what PatternCellWithAnchor gives for each point, but calls it for the first
// period only. The buffer has to hold count cells.
void TBrushDefinition::PatternRowWithAnchor(std::int32_t canvasX, std::int32_t canvasY, std::int32_t count,
                                            TPoint operationOrigin, TBrushPatternAnchor patternAnchor,
                                            std::uint8_t* cells) const
{
    // Along a row every pattern repeats after its width: two points for the built-in ones.
    std::int32_t period = 2;
    if (FPatternKind == TBrushPatternKind::bpkSolid) period = 1;
    if (FPatternKind == TBrushPatternKind::bpkCustom) {
        const TBrushBitmap* custom = CustomPattern();
        // The period has to match the cell function: an unusable bitmap gives the same cell
        // everywhere, hence 1.
        period = IsValidBitmap(custom) ? custom->Width() : 1;
    }
    if (count <= 0) return;
    const std::int32_t first = std::min(period, count);
    for (std::int32_t i = 0; i < first; ++i)
        cells[i] = PatternCellWithAnchor(static_cast<std::int32_t>(std::int64_t(canvasX) + i), canvasY,
                                         operationOrigin, patternAnchor);
    // Then whole periods, doubling what is already there.
    for (std::int32_t done = first; done < count;) {
        // Copying from the start stays in phase because done is a multiple of the period here.
        // With period 3 and count 10, 3 cells are computed, then 3 and 4 are copied. A copy is
        // never longer than done, so source and target do not overlap, as memcpy requires.
        const std::int32_t copy = std::min(done - done % period, count - done);
        std::memcpy(cells + done, cells, static_cast<std::size_t>(copy));
        done += copy;
    }
}

std::uint8_t TBrushDefinition::PatternCell(std::int32_t canvasX, std::int32_t canvasY, TPoint strokeOrigin) const
{
    // The stroke origin counts only when the brush's own anchor is bpaStroke.
    return PatternCellWithAnchor(canvasX, canvasY, strokeOrigin, FPatternAnchor);
}

// Repairs the brush in place and returns false if it had to replace a size, a kind or a bitmap.
// Kinds are checked before the empty lists, so those tests see known values.
bool TBrushDefinition::Validate()
{
    bool ok = true;
    if (FSize <= 0) {
        FSize = 3;
        ok = false;
    } else if (FSize > MaxBrushSize) {
        FSize = MaxBrushSize;
        ok = false;
    }
    // The 255 that EnumFromStored uses for impossible ordinals is caught by these upper-bound
    // tests.
    if (Ord(FShapeKind) > Ord(TBrushShapeKind::bskCustom)) {
        FShapeKind = TBrushShapeKind::bskCircle;
        ok = false;
    }
    if (Ord(FPatternKind) > Ord(TBrushPatternKind::bpkCustom)) {
        FPatternKind = TBrushPatternKind::bpkSolid;
        ok = false;
    }
    if (Ord(FPatternAnchor) > Ord(TBrushPatternAnchor::bpaStroke)) {
        FPatternAnchor = TBrushPatternAnchor::bpaCanvas;
        ok = false;
    }
    if (Ord(FPatternMode) > Ord(TBrushPatternMode::bpmIndexed)) {
        FPatternMode = TBrushPatternMode::bpmMonochrome;
        ok = false;
    }
    if (FShapeKind == TBrushShapeKind::bskCustom && FCustomShapes.empty()) {
        FShapeKind = TBrushShapeKind::bskSquare;
        ok = false;
    }
    if (FPatternKind == TBrushPatternKind::bpkCustom && FCustomPatterns.empty()) {
        FPatternKind = TBrushPatternKind::bpkSolid;
        ok = false;
    }
    for (TEntryList* list : {&FCustomShapes, &FCustomPatterns}) {
        for (auto& entry : *list) {
            if (!entry->Bitmap().IsValid()) {
                entry->Bitmap().ResetToSingleBit();
                ok = false;
            }
        }
    }
    // Moving a selection back into range is not reported: the result stays as it was.
    FSelectedCustomShapeIndex = ClampIndex(FSelectedCustomShapeIndex, FCustomShapes);
    FSelectedCustomPatternIndex = ClampIndex(FSelectedCustomPatternIndex, FCustomPatterns);
    InvalidateShapeOffsets();
    return ok;
}

// Writes version, size, shape, pattern, anchor, mode and the two selected indexes, then for shapes
// and again for patterns a count followed by that many entries. ReadText takes the fields by
// position, so both have to change together, with a new version.
std::string TBrushDefinition::Serialize() const
{
    std::string text = std::to_string(BrushTextVersion);
    auto add = [&text](const std::string& field) {
        text += '|';
        text += field;
    };
    add(std::to_string(FSize));
    add(std::to_string(Ord(FShapeKind)));
    add(std::to_string(Ord(FPatternKind)));
    add(std::to_string(Ord(FPatternAnchor)));
    add(std::to_string(Ord(FPatternMode)));
    add(std::to_string(FSelectedCustomShapeIndex));
    add(std::to_string(FSelectedCustomPatternIndex));
    for (const TEntryList* list : {&FCustomShapes, &FCustomPatterns}) {
        add(std::to_string(list->size()));
        for (const auto& entry : *list) add(FormatBrushBitmapEntry(*entry, BrushTextVersion));
    }
    return text;
}

// Returns false for text that cannot be read and then leaves the brush as it was, because ReadText
// assigns only after the last check.
bool TBrushDefinition::Deserialize(std::string_view text)
{
    try {
        return ReadText(text);
    } catch (const std::exception&) {
        return false;
    }
}

bool TBrushDefinition::ReadText(std::string_view text)
{
    if (TrimBlanks(text).empty()) return false;
    TFieldReader reader(brush_text::Split(text, '|'));
    const std::int32_t version = reader.NextInt();
    if (version != 1 && version != 2) return false;

    TBrushDefinition temp;
    // Raw stores: Validate repairs what the setters would have hidden.
    temp.FSize = reader.NextInt();
    temp.FShapeKind = EnumFromStored<TBrushShapeKind>(reader.NextInt());
    temp.FPatternKind = EnumFromStored<TBrushPatternKind>(reader.NextInt());
    temp.FPatternAnchor = EnumFromStored<TBrushPatternAnchor>(reader.NextInt());
    // Version 1 has no such field; reading one anyway would shift every later field by one.
    temp.FPatternMode = version >= 2 ? EnumFromStored<TBrushPatternMode>(reader.NextInt())
                                     : TBrushPatternMode::bpmMonochrome;
    temp.FSelectedCustomShapeIndex = reader.NextInt();
    temp.FSelectedCustomPatternIndex = reader.NextInt();
    for (TEntryList* list : {&temp.FCustomShapes, &temp.FCustomPatterns}) {
        const std::int32_t count = reader.NextInt();
        // Checked before the loop, so a wild count is refused before any entry is read.
        if (count < 0 || count > MaxEntryCount) return false;
        // The constructor put a default entry into each list, which would otherwise stay in front
        // of the loaded ones.
        list->clear();
        for (std::int32_t i = 0; i < count; ++i) {
            std::unique_ptr<TBrushBitmapEntry> entry = ParseBrushBitmapEntry(reader.Next(), version);
            // One bad entry rejects the whole text, since leaving it out would shift the selected
            // indexes.
            if (!entry) return false;
            list->push_back(std::move(entry));
        }
    }
    // Leftover fields mean that the counts and the entries do not agree.
    if (!reader.AtEnd()) return false;
    // The result is ignored on purpose of loading: out-of-range values are repaired rather than
    // refused, so a stored size of 0 loads as 3.
    temp.Validate();
    Assign(&temp);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entries of the text form

std::string FormatBrushBitmapEntry(const TBrushBitmapEntry& entry, int version)
{
    // An entry is name, width, height, anchor X, anchor Y and cells, joined by commas.
    const TBrushBitmap& bitmap = entry.Bitmap();
    std::string cells;
    // Version 1 can tell only on from off, so other cell values are lost in it; Base64 keeps each
    // byte.
    if (version == 1) {
        cells.reserve(bitmap.Bits().size());
        for (std::uint8_t cell : bitmap.Bits()) cells += cell != BrushCellOff ? '1' : '0';
    } else {
        cells = Base64Encode(bitmap.Bits());
    }
    const std::string& name = entry.Name();
    // Base64 has neither ',' nor '|' in its alphabet, so a name with these characters cannot break
    // the splitting.
    std::string text = Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    for (std::int32_t value : {bitmap.Width(), bitmap.Height(), bitmap.AnchorX(), bitmap.AnchorY()}) {
        text += ',';
        text += std::to_string(value);
    }
    text += ',';
    text += cells;
    return text;
}

// Returns null for a malformed entry and does not throw for it. The text has to match the given
// version, because the cells field is read differently in each.
std::unique_ptr<TBrushBitmapEntry> ParseBrushBitmapEntry(std::string_view text, int version)
{
    try {
        const std::vector<std::string_view> parts = brush_text::Split(text, ',');
        if (parts.size() != 6) return nullptr;
        std::int32_t width = 0;
        std::int32_t height = 0;
        // A side that is not a number becomes 0 and fails the range check below.
        if (!TryParseInt(parts[1], width)) width = 0;
        if (!TryParseInt(parts[2], height)) height = 0;
        if (width < 1 || width > MaxEntrySide || height < 1 || height > MaxEntrySide) return nullptr;
        // Both sides are at most 32 here, so the product is at most 1024.
        const auto cellCount = static_cast<std::size_t>(width * height);

        std::vector<std::uint8_t> cells;
        if (version == 1) {
            if (parts[5].size() != cellCount) return nullptr;
            for (char c : parts[5]) {
                if (c != '0' && c != '1') return nullptr;
                cells.push_back(c == '1' ? BrushCellOn : BrushCellOff);
            }
        } else {
            cells = Base64Decode(parts[5]);
            if (cells.size() != cellCount) return nullptr;
            // SetCell would skip a bad value and leave the cell off, so bad data has to be refused
            // here.
            if (!std::all_of(cells.begin(), cells.end(), IsAllowedBrushCell)) return nullptr;
        }

        const std::vector<std::uint8_t> nameBytes = Base64Decode(parts[0]);
        // Broken UTF-8 becomes U+FFFD rather than failing the whole entry.
        std::string name = Utf16ToUtf8(
            Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size())));

        TBrushBitmap bitmap;
        // The size comes first: it centres the anchor, and the setters clamp against it. An anchor
        // that is not a number therefore stays centred, and one out of range moves to the edge.
        bitmap.SetDimensions(width, height, false);
        std::int32_t anchor = 0;
        if (TryParseInt(parts[3], anchor)) bitmap.SetAnchorX(anchor);
        if (TryParseInt(parts[4], anchor)) bitmap.SetAnchorY(anchor);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) bitmap.SetCell(x, y, cells[x + y * width]);
        // The entry takes its own copy of the local bitmap, and its constructor trims the name or
        // replaces a blank one.
        return std::make_unique<TBrushBitmapEntry>(name, &bitmap);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace orvik

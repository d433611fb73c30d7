/*
 * Reads ATRVIEW files, which are JSON with binary data held as hexadecimal text, draws their pages
 * as packed bytes and writes a character screen back to the same format. Read settles version and
 * mode first, then colours, character sets and pages, and finally checks that each row names a set
 * the file has. Pages take what they lack from the root through TPageDefaults. Character sets
 * count from 1 in the file and from 0 in memory, so reading subtracts one and writing adds it.
 * Format problems are raised as EAtrViewFormatError, which TryReadAtrViewDocument turns into a
 * result and a text.
 */
#include "exchange/AtrViewFile.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Format.h"
#include "platform/IntegerText.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace orvik::atr_view_file_cpp {
namespace {

using enum TAtariGraphicsMode;

// 128 characters of 8 bytes each. The seven-bit character number used in drawing therefore reaches
// at most byte 8 * 127 + 7 = 1023.
constexpr std::size_t SetSize = 1024;
// Fills a list of six colours up to ten entries, both when such a list is read and when one is
// written.
constexpr std::uint8_t ColorTail[4] = {0x16, 0x1A, 0xB4, 0xBA};

// The first member whose name matches without regard to letter case.
const TJson* Member(const TJson& object, std::string_view key)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameAsciiText(it.key(), key)) return &it.value();
    return nullptr;
}

std::int32_t Clamp32(double value)
{
    // Limits the value before the cast, because converting a double outside the target range is
    // undefined: 5000000000 becomes 2147483647. NaN passes through clamp, so callers must keep it
    // out.
    return static_cast<std::int32_t>(std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// A JSON number (fraction cut off) or a string holding a decimal integer; else the default.
std::int32_t IntegerOf(const TJson* value, std::int32_t fallback)
{
    if (value == nullptr) return fallback;
    // Numbers too large for 32 bits are clamped here, whereas a string holding such a number gives
    // the fallback further down.
    if (value->is_number_unsigned()) return Clamp32(static_cast<double>(value->get<std::uint64_t>()));
    if (value->is_number_integer()) return Clamp32(static_cast<double>(value->get<std::int64_t>()));
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Infinity and NaN give the fallback; 2.9 becomes 2 and -2.9 becomes -2.
        return std::isfinite(d) ? Clamp32(std::trunc(d)) : fallback;
    }
    if (!value->is_string()) return fallback;
    std::string_view text = TrimBlanks(value->get_ref<const std::string&>());
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return fallback;
    std::int64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        result = result * 10 + (c - '0');
        // Allows one more than the largest positive value, so that "-2147483648" can still be
        // read; "2147483648" without the minus is refused after the sign is applied. Testing after
        // each digit also keeps a long string from overflowing the 64-bit sum.
        if (result > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return fallback;
    }
    if (negative) result = -result;
    if (result > std::numeric_limits<std::int32_t>::max()) return fallback;
    return static_cast<std::int32_t>(result);
}

std::string StringOf(const TJson* value, const std::string& fallback)
{
    // Only real strings count: a number or null under the key gives the fallback and is not
    // converted to text.
    return value != nullptr && value->is_string() ? value->get<std::string>() : fallback;
}

std::vector<std::uint8_t> DecodeHex(std::string_view text, const char* field)
{
    // Two digits make one byte, so an odd length cannot be split. An empty text is accepted and
    // gives no bytes; callers decide whether that is enough.
    if (text.size() % 2 != 0)
        throw EAtrViewFormatError(AppMessageTextFmt("Pole %s ma nieparzysta liczbe cyfr szesnastkowych.", {field}));
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = IntegerDigitValue(text[2 * i], 16);
        const int low = IntegerDigitValue(text[2 * i + 1], 16);
        // The position reported is the index of the byte, not of the digit: a bad character at
        // text position 7 is reported as byte 3.
        if (high < 0 || low < 0)
            throw EAtrViewFormatError(AppMessageTextFmt("Pole %s zawiera nieprawidlowa wartosc przy bajcie %d.",
                                                        {field, static_cast<std::uint64_t>(i)}));
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::string EncodeHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high digit goes first, as DecodeHex expects: 167 is written as "A7".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// What the root offers to pages that do not say it themselves. The root's texts are decoded once,
// when the first page needs them: many pages may lean on one long text.
struct TPageDefaults {
    std::int32_t Width = 40;
    std::int32_t Height = 26;
    std::string Chars;
    std::string Lines;
    std::optional<std::vector<std::uint8_t>> CharsBytes;
    std::optional<std::vector<std::uint8_t>> LinesBytes;
};

// The page's own text under the first key that holds a string, else null.
const std::string* OwnText(const TJson& object, const char* first, const char* second)
{
    // The order of the keys is their priority. A first key that is present but holds no string
    // does not block the second.
    for (const char* key : {first, second}) {
        const TJson* value = Member(object, key);
        if (value != nullptr && value->is_string()) return &value->get_ref<const std::string&>();
    }
    return nullptr;
}

const std::vector<std::uint8_t>& DecodedOnce(std::optional<std::vector<std::uint8_t>>& cache, const std::string& text,
                                             const char* field)
{
    // The text matters only on the first call for a cache; later calls return the stored bytes. If
    // decoding throws, the cache stays empty. The reference returned lives as long as the cache.
    if (!cache) cache = DecodeHex(text, field);
    return *cache;
}

TAtrViewPage ReadPage(const TJson& object, TPageDefaults& defaults, int number)
{
    TAtrViewPage page;
    // The number counts from 1 and serves only to name a page that has no name of its own.
    page.Name = StringOf(Member(object, "Name"), "Page " + std::to_string(number));
    page.Width = IntegerOf(Member(object, "Width"), defaults.Width);
    page.Height = IntegerOf(Member(object, "Height"), defaults.Height);
    // Both sides are checked before they are multiplied and used as unsigned sizes, so neither a
    // negative nor a huge value gets that far.
    if (page.Width < 1 || page.Width > AtrViewMaxPageSide || page.Height < 1 || page.Height > AtrViewMaxPageSide)
        throw EAtrViewFormatError(
            AppMessageTextFmt("Nieprawidlowy rozmiar strony ATRVIEW: %dx%d znakow.", {page.Width, page.Height}));

    const std::string* ownChars = OwnText(object, "View", "Chars");
    // Either way the page ends up with its own copy of the characters, and the decoded root bytes
    // remain for the next page. If neither page nor root has a text, the result is empty and fails
    // the size check that follows.
    page.Characters = ownChars != nullptr ? DecodeHex(*ownChars, "Chars/View")
                                          : DecodedOnce(defaults.CharsBytes, defaults.Chars, "Chars/View");
    const std::size_t cells = static_cast<std::size_t>(page.Width) * static_cast<std::size_t>(page.Height);
    if (page.Characters.size() != cells)
        throw EAtrViewFormatError(AppMessageTextFmt("Strona ATRVIEW ma %d bajtow znakow zamiast %d.",
                                                    {static_cast<std::uint64_t>(page.Characters.size()), cells}));

    const std::string* ownLines = OwnText(object, "SelectedFont", "Lines");
    std::vector<std::uint8_t> ownSets;
    if (ownLines != nullptr) ownSets = DecodeHex(*ownLines, "Lines/SelectedFont");
    // Binds to one of two existing vectors without copying. ownSets is declared outside the branch
    // so that it outlives this reference.
    const std::vector<std::uint8_t>& allSets =
        ownLines != nullptr ? ownSets : DecodedOnce(defaults.LinesBytes, defaults.Lines, "Lines/SelectedFont");
    const std::size_t rows = static_cast<std::size_t>(page.Height);
    // Unlike the characters, which must match the page exactly, the row list may be longer than
    // the page; only a shorter one is an error.
    if (allSets.size() < rows)
        throw EAtrViewFormatError(AppMessageTextFmt("Strona ATRVIEW ma %d wpisow charsetow zamiast %d.",
                                                    {static_cast<std::uint64_t>(allSets.size()), page.Height}));
    // Only the page's own rows are kept, not the whole text.
    std::vector<std::uint8_t> sets(allSets.begin(), allSets.begin() + static_cast<std::ptrdiff_t>(rows));
    for (std::size_t row = 0; row < sets.size(); ++row) {
        // 0 is read as the first set, just like 1. After the subtraction both are 0, and 3 becomes
        // 2. Whether the file really has that set is checked at the end of Read.
        const int value = sets[row] == 0 ? 1 : sets[row];
        if (value > AtrViewMaxCharacterSets)
            throw EAtrViewFormatError(AppMessageTextFmt("Wiersz %d wskazuje nieprawidlowy charset %d.",
                                                        {static_cast<std::uint64_t>(row), value}));
        sets[row] = static_cast<std::uint8_t>(value - 1);
    }
    page.LineCharacterSets = std::move(sets);
    return page;
}

// Relies on the graphics mode being set already, because the mode decides what each colour entry
// means. Without a Colors text the default registers stay and HasColorRegisters is not raised.
void ReadColors(const TJson& root, TAtrViewDocument& document)
{
    document.ColorRegisters = DefaultColorRegisters();
    const std::string text = StringOf(Member(root, "Colors"), "");
    if (TrimBlanks(text).empty()) return;
    document.HasColorRegisters = true;
    std::vector<std::uint8_t> bytes = DecodeHex(text, "Colors");
    if (bytes.size() < 2)
        throw EAtrViewFormatError(AppMessageText("Pole Colors musi zawierac co najmniej dwa kolory."));
    // Only a list of exactly six entries is extended. The nine-colour mode below needs ten, so it
    // accepts six or at least ten, but not seven to nine.
    if (bytes.size() == 6) bytes.insert(bytes.end(), std::begin(ColorTail), std::end(ColorTail));

    using enum TAtariColorRegister;
    TAtariColorRegisters& c = document.ColorRegisters;
    if (document.GraphicsMode == agmFiveColorChar) {
        if (bytes.size() < 6)
            throw EAtrViewFormatError(AppMessageText("Kolorowy ATRVIEW wymaga szesciu wpisow Colors."));
        // Entry 0 is not used in this mode; the registers start at entry 1 with the background.
        c[acrCOLBK] = bytes[1];
        c[acrCOLPF0] = bytes[2];
        c[acrCOLPF1] = bytes[3];
        c[acrCOLPF2] = bytes[4];
        c[acrCOLPF3] = bytes[5];
    } else if (document.GraphicsMode == agmGtiaNineColor) {
        if (bytes.size() < 10)
            throw EAtrViewFormatError(AppMessageText("ATRVIEW w trybie Graphics 10 wymaga dziesieciu wpisow Colors."));
        // Entry 0 is skipped here too, and the following entries go into the registers in index
        // order.
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) c[r] = bytes[1 + r];
    } else {
        c[acrCOLPF2] = bytes[1];
        // Hires text takes its hue from the background and only the brightness from the other
        // colour. Entries 0x0E, 0x94 give COLPF2 0x94 and COLPF1 0x9E.
        c[acrCOLPF1] = static_cast<std::uint8_t>((bytes[1] & 0xF0) | (bytes[0] & 0x0F));
    }
}

TAtrViewDocument Read(std::span<const std::uint8_t> data)
{
    if (data.empty()) throw EAtrViewFormatError(AppMessageText("Plik ATRVIEW jest pusty."));
    TJson root;
    try {
        root = ParseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    } catch (const EConvertError& e) {
        // Passes a JSON error on as a format error, so callers see one kind of exception for any
        // unreadable content.
        throw EAtrViewFormatError(e.Message());
    }
    if (!root.is_object()) throw EAtrViewFormatError(AppMessageText("Plik ATRVIEW nie zawiera obiektu JSON."));

    TAtrViewDocument document;
    document.Version = IntegerOf(Member(root, "Version"), 0);
    // A missing or unreadable version was read as 0 and is refused here as well.
    if (document.Version < 1911)
        throw EAtrViewFormatError(AppMessageTextFmt("Nieobslugiwana wersja ATRVIEW: %d.", {document.Version}));

    // The fallback -1 matches no case, so a file without this field ends in the error branch.
    // Values 1 and 2 choose the same mode and differ only in the pixel proportions.
    const std::int32_t colored = IntegerOf(Member(root, "ColoredGfx"), -1);
    switch (colored) {
    case 0: document.GraphicsMode = agmHiresChar; break;
    case 1: document.GraphicsMode = agmFiveColorChar; break;
    case 2:
        document.GraphicsMode = agmFiveColorChar;
        document.ProportionalPixels = true;
        break;
    case 3: document.GraphicsMode = agmGtiaNineColor; break;
    default: throw EAtrViewFormatError(AppMessageTextFmt("Nieobslugiwany tryb ColoredGfx w ATRVIEW: %d.", {colored}));
    }

    // Must follow the switch above, which sets the mode that ReadColors looks at.
    ReadColors(root, document);

    const std::vector<std::uint8_t> sets = DecodeHex(StringOf(Member(root, "Data"), ""), "Data");
    // Only whole sets are accepted: 2048 bytes give two sets, while 1500 bytes or a missing field
    // are an error.
    if (sets.empty() || sets.size() % SetSize != 0 || sets.size() > AtrViewMaxCharacterSets * SetSize)
        throw EAtrViewFormatError(
            AppMessageTextFmt("Pole Data ma %d bajtow; oczekiwano od 1 do 4 charsetow po %d bajtow.",
                              {static_cast<std::uint64_t>(sets.size()), SetSize}));
    for (std::size_t at = 0; at < sets.size(); at += SetSize)
        document.CharacterSets.emplace_back(sets.begin() + static_cast<std::ptrdiff_t>(at),
                                            sets.begin() + static_cast<std::ptrdiff_t>(at + SetSize));

    for (int i = 0; i < 4; ++i) {
        std::string name = StringOf(Member(root, "Fontname" + std::to_string(i + 1)), "");
        document.FontNames[static_cast<std::size_t>(i)] = name.empty() ? "Default.fnt" : name;
    }
    // Must stay alive and be the same object for all pages, as it carries the decoded root texts
    // from one page to the next.
    TPageDefaults defaults;
    defaults.Width = IntegerOf(Member(root, "Width"), 40);
    defaults.Height = IntegerOf(Member(root, "Height"), 26);
    defaults.Chars = StringOf(Member(root, "Chars"), "");
    defaults.Lines = StringOf(Member(root, "Lines"), "");

    const TJson* pages = Member(root, "Pages");
    // If Pages is missing, is not an array or is empty, the root object itself is read as the only
    // page, by the same rules.
    if (pages != nullptr && pages->is_array() && !pages->empty()) {
        // Pages may all fall back on the root's characters; the count bounds what they can cost.
        if (pages->size() > static_cast<std::size_t>(AtrViewMaxPages))
            throw EAtrViewFormatError(AppMessageTextFmt("Plik ATRVIEW ma %d stron; obslugiwane jest najwyzej %d.",
                                                        {static_cast<std::uint64_t>(pages->size()), AtrViewMaxPages}));
        for (std::size_t i = 0; i < pages->size(); ++i) {
            const TJson& page = (*pages)[i];
            if (!page.is_object())
                throw EAtrViewFormatError(
                    AppMessageTextFmt("Wpis Pages[%d] nie jest obiektem JSON.", {static_cast<std::uint64_t>(i)}));
            document.Pages.push_back(ReadPage(page, defaults, static_cast<int>(i) + 1));
        }
    } else {
        document.Pages.push_back(ReadPage(root, defaults, 1));
    }

    const std::size_t setCount = document.CharacterSets.size();
    for (std::size_t n = 0; n < document.Pages.size(); ++n) {
        const TAtrViewPage& page = document.Pages[n];
        // Index 0 exists because ReadPage refuses a height below 1 and keeps exactly one entry per
        // row. A bad first row gets a message about the page as a whole; later rows are named one
        // by one.
        if (page.LineCharacterSets[0] >= setCount)
            throw EAtrViewFormatError(AppMessageTextFmt("Strona %d wskazuje charset, ktorego nie ma w pliku.",
                                                        {static_cast<std::uint64_t>(n + 1)}));
        for (std::size_t row = 0; row < page.LineCharacterSets.size(); ++row)
            if (page.LineCharacterSets[row] >= setCount)
                throw EAtrViewFormatError(
                    AppMessageTextFmt("Wiersz %d strony %d wskazuje nieistniejacy charset %d.",
                                      {static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(n + 1),
                                       page.LineCharacterSets[row] + 1}));
    }
    return document;
}

} // namespace
} // namespace orvik::atr_view_file_cpp

namespace orvik {

TAtrViewDocument ReadAtrViewDocument(std::span<const std::uint8_t> AData)
{
    return atr_view_file_cpp::Read(AData);
}

bool TryReadAtrViewDocument(std::span<const std::uint8_t> AData, TAtrViewDocument& ADocument,
                            std::string& AErrorText)
{
    AErrorText.clear();
    try {
        // The target is assigned only after the whole file was read. On failure it is reset, so
        // its earlier content is lost in either case.
        ADocument = atr_view_file_cpp::Read(AData);
        return true;
    } catch (const std::exception& e) {
        ADocument = TAtrViewDocument();
        AErrorText = e.what();
        return false;
    }
}

std::vector<std::uint8_t> RenderAtrViewPage(const TAtrViewDocument& ADocument, int APageIndex)
{
    if (APageIndex < 0 || static_cast<std::size_t>(APageIndex) >= ADocument.Pages.size())
        throw EAtrViewFormatError(AppMessageTextFmt("Indeks strony ATRVIEW poza zakresem: %d.", {APageIndex}));
    const TAtrViewPage& page = ADocument.Pages[static_cast<std::size_t>(APageIndex)];
    // For the nine-colour mode: each half of a byte is one pixel, and both tables give only values
    // from 0 to 8. The byte 0x9C becomes 0x84 in a normal cell and 0x63 in an inverse one.
    static constexpr std::uint8_t normalNibble[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 4, 5, 6, 7};
    static constexpr std::uint8_t inverseNibble[16] = {7, 6, 5, 4, 8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};

    const std::size_t width = static_cast<std::size_t>(std::max(page.Width, 0));
    const std::size_t height = static_cast<std::size_t>(std::max(page.Height, 0));
    // One byte per cell and scan line, eight scan lines per text row; a 40 by 26 page takes 8320
    // bytes.
    std::vector<std::uint8_t> raster(width * height * 8, 0);
    for (std::size_t r = 0; r < height; ++r) {
        // A page that was not read from a file may name sets or cells that are missing: they stay 0.
        if (r >= page.LineCharacterSets.size() || page.LineCharacterSets[r] >= ADocument.CharacterSets.size())
            continue;
        const std::vector<std::uint8_t>& set = ADocument.CharacterSets[page.LineCharacterSets[r]];
        for (std::size_t j = 0; j < width; ++j) {
            const std::size_t cellIndex = r * width + j;
            if (cellIndex >= page.Characters.size()) continue;
            const std::uint8_t cell = page.Characters[cellIndex];
            const bool inverse = (cell & 0x80) != 0;
            for (std::size_t i = 0; i < 8; ++i) {
                // The low seven bits pick the character and i its scan line. A set shorter than
                // 1024 bytes leaves the missing lines at 0.
                const std::size_t at = 8u * (cell & 0x7Fu) + i;
                if (at >= set.size()) continue;
                std::uint8_t b = set[at];
                // Bit 7 inverts the pixels only in hires mode. In the five-colour mode the byte is
                // copied unchanged, so the raster alone does not show which cells had the bit set.
                if (ADocument.GraphicsMode == TAtariGraphicsMode::agmHiresChar && inverse) {
                    b = static_cast<std::uint8_t>(~b);
                } else if (ADocument.GraphicsMode == TAtariGraphicsMode::agmGtiaNineColor) {
                    const std::uint8_t* map = inverse ? inverseNibble : normalNibble;
                    b = static_cast<std::uint8_t>((map[b >> 4] << 4) | map[b & 15]);
                }
                raster[(8 * r + i) * width + j] = b;
            }
        }
    }
    return raster;
}

std::vector<std::uint8_t> WriteAtrViewDocument(const TAtariExportPayload& APayload)
{
    using enum TAtariGraphicsMode;
    using enum TAtariColorRegister;
    const TAtariExportPayload& p = APayload;
    // Narrower than the reader: nine-colour screens can be read and drawn but are refused here.
    if (!p.HasCharacterData || (p.GraphicsMode != agmFiveColorChar && p.GraphicsMode != agmHiresChar))
        throw EAtrViewFormatError(
            AppMessageText("Eksport ATRVIEW wymaga aktywnego ekranu znakowego hires albo 5-kolor."));
    // Multiplied in 64 bits so that large sides cannot overflow. Screen data may be longer than
    // this; only the first cells are written.
    const std::int64_t cells = std::int64_t(p.CharacterScreenWidth) * p.CharacterScreenHeight;
    if (p.CharacterScreenWidth <= 0 || p.CharacterScreenHeight <= 0 ||
        static_cast<std::int64_t>(p.CharacterScreenData.size()) < cells)
        throw EAtrViewFormatError(AppMessageText("Dane ekranu znakowego sa niekompletne."));
    // Refusing an empty list here also protects the modulo by the number of sets further down.
    if (p.CharacterSets.empty() || p.CharacterSets.size() > AtrViewMaxCharacterSets)
        throw EAtrViewFormatError(
            AppMessageTextFmt("ATRVIEW obsluguje od 1 do %d charsetow. Aktualnie: %d.",
                              {AtrViewMaxCharacterSets, static_cast<std::uint64_t>(p.CharacterSets.size())}));
    const std::size_t height = static_cast<std::size_t>(p.CharacterScreenHeight);
    if (p.CharacterRowSetLow.size() < height || p.CharacterRowSetHigh.size() < height)
        throw EAtrViewFormatError(AppMessageText("Brakuje przypisania charsetow do wierszy ekranu."));
    for (std::size_t i = 0; i < p.CharacterSets.size(); ++i)
        if (p.CharacterSets[i].size() != atr_view_file_cpp::SetSize)
            throw EAtrViewFormatError(AppMessageTextFmt("Charset %d ma %d bajtow zamiast %d.",
                                                        {static_cast<std::uint64_t>(i),
                                              static_cast<std::uint64_t>(p.CharacterSets[i].size()), 1024}));
    std::vector<std::uint8_t> lines(height);
    for (std::size_t row = 0; row < height; ++row) {
        // The set number is split over two arrays: low 1 and high 1 mean 257, which is refused.
        // Looking at the low byte alone would take it for set 1.
        const int set = p.CharacterRowSetLow[row] + 256 * p.CharacterRowSetHigh[row];
        if (set > 3)
            throw EAtrViewFormatError(
                AppMessageTextFmt("Wiersz %d uzywa charsetu %d; ATRVIEW obsluguje maksymalnie cztery.",
                                  {static_cast<std::uint64_t>(row), set}));
        lines[row] = static_cast<std::uint8_t>(set + 1);
    }

    const std::string chars = atr_view_file_cpp::EncodeHex(
        std::span<const std::uint8_t>(p.CharacterScreenData.data(), static_cast<std::size_t>(cells)));
    const std::string lineText = atr_view_file_cpp::EncodeHex(lines);
    std::vector<std::uint8_t> colors;
    const TAtariColorRegisters& c = p.ColorRegisters;
    // In hires the first entry combines the hue of COLPF2 with the brightness of COLPF1: 0x94 and
    // 0x0E give 0x9E. In the five-colour mode it repeats COLPF1, and ReadColors skips it.
    if (p.GraphicsMode == agmHiresChar)
        colors = {static_cast<std::uint8_t>((c[acrCOLPF2] & 0xF0) | (c[acrCOLPF1] & 0x0F)), c[acrCOLPF2], 0, 0, 0, 0};
    else
        colors = {c[acrCOLPF1], c[acrCOLBK], c[acrCOLPF0], c[acrCOLPF1], c[acrCOLPF2], c[acrCOLPF3]};
    colors.insert(colors.end(), std::begin(atr_view_file_cpp::ColorTail), std::end(atr_view_file_cpp::ColorTail));
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < AtrViewMaxCharacterSets; ++i) {
        // All set slots are filled by repeating the sets in turn: with two sets, A and B, the
        // order is A, B, A, B.
        const std::vector<std::uint8_t>& set = p.CharacterSets[i % p.CharacterSets.size()];
        data.insert(data.end(), set.begin(), set.end());
    }

    TJson root = TJson::object();
    root["Version"] = "2023";
    // Written as text, like the version; IntegerOf accepts both strings and numbers, so the reader
    // takes either.
    root["ColoredGfx"] = p.GraphicsMode == agmHiresChar ? "0" : (p.ProportionalPixels ? "2" : "1");
    root["Chars"] = chars;
    root["Width"] = p.CharacterScreenWidth;
    root["Height"] = p.CharacterScreenHeight;
    root["Lines"] = lineText;
    root["Colors"] = atr_view_file_cpp::EncodeHex(colors);
    for (int i = 1; i <= 4; ++i) root["Fontname" + std::to_string(i)] = "Default.fnt";
    root["Data"] = atr_view_file_cpp::EncodeHex(data);
    // Depends only on the screen width: 32 gives "0", 48 gives "2" and any other width "1".
    root["FortyBytes"] = p.CharacterScreenWidth == 32 ? "0" : (p.CharacterScreenWidth == 48 ? "2" : "1");
    // Repeats the characters, row sets and size of the root, so they are found both by a reader
    // that looks at Pages and by one that knows only the root fields.
    TJson page = TJson::object();
    page["Nr"] = 1;
    page["Name"] = p.ScreenName;
    page["View"] = chars;
    page["SelectedFont"] = lineText;
    page["Width"] = p.CharacterScreenWidth;
    page["Height"] = p.CharacterScreenHeight;
    root["Pages"] = TJson::array({page});
    root["Tiles"] = TJson::array();

    TJsonWriteOptions options;
    // Characters outside ASCII, which the screen name may contain, are written as escapes, so the
    // byte-order mark is the only part of the file that is not ASCII.
    options.AsciiEscapes = true;
    const std::string text = std::string(Utf8Bom) + WriteJson(root, options);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace orvik

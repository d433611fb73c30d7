#pragma once
// Text-tool profiles: a named set of text options, optionally with the Atari character set they
// refer to, saved as ".orvtextprofile" (JSON "orv-text-profile" version 2, UTF-8 with a mark).
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "platform/Errors.h"
#include "texttool/TextPlacementOptions.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class ETextToolProfileError : public Exception {
public:
    using Exception::Exception;
};

// Profiles are small; anything larger or deeper is refused before it is parsed.
inline constexpr std::size_t MaxTextToolProfileBytes = 1024u * 1024u;
inline constexpr int MaxTextToolProfileDepth = 8;

struct TTextToolEmbeddedCharset {
    std::vector<std::uint8_t> Data; // complete at exactly 1,024 bytes
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    std::int32_t UsedCount = 0;
    bool PreserveOnOptimization = false;
    std::string SourceFileName;

    void Clear() { *this = {}; }
    bool HasData() const { return Data.size() == static_cast<std::size_t>(CharacterSetDataSize); }
    bool operator==(const TTextToolEmbeddedCharset&) const = default;
};

class TTextToolProfile {
public:
    TTextToolProfile(std::string_view AName, const TTextPlacementOptions& AOptions);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    TTextPlacementOptions Options() const { return FOptions; }
    // Stores a normalised copy.
    void SetOptions(const TTextPlacementOptions& AValue);
    TTextToolEmbeddedCharset EmbeddedCharset() const { return FEmbeddedCharset; }
    void SetEmbeddedCharset(const TTextToolEmbeddedCharset& AValue) { FEmbeddedCharset = AValue; }
    bool HasEmbeddedCharset() const { return FEmbeddedCharset.HasData(); }

private:
    TTextToolEmbeddedCharset FEmbeddedCharset;
    std::string FName;
    TTextPlacementOptions FOptions;
};

// The file text; a name empty after trimming raises.
std::string FormatTextToolProfile(std::string_view AName, const TTextPlacementOptions& AOptions,
                                  const TTextToolEmbeddedCharset& AEmbeddedCharset);
// Replaces the file atomically: a failed save keeps the old one.
void SaveTextToolProfileFile(const std::filesystem::path& AFileName, std::string_view AName,
                             const TTextPlacementOptions& AOptions, const TTextToolEmbeddedCharset& AEmbeddedCharset);
// A profile from the text of a file (UTF-8, a byte-order mark allowed).
std::unique_ptr<TTextToolProfile> ReadTextToolProfile(std::string_view AText);
std::unique_ptr<TTextToolProfile> LoadTextToolProfile(const std::filesystem::path& AFileName);

void EmbedCharacterSet(const TCharacterSet* ACharacterSet, TAtariGraphicsMode AGraphicsMode,
                       TTextToolEmbeddedCharset& AEmbedded);
bool EmbeddedCharsetMatches(const TTextToolEmbeddedCharset& AEmbedded, const TCharacterSet* ASet);
// Reuses the first matching set or appends one (marked to be kept by optimisation); the index.
std::int32_t ImportTextProfileCharset(const TTextToolEmbeddedCharset& AEmbedded, TCharacterDocument* ADocument);

} // namespace orvik

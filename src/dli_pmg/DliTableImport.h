#pragma once
// Byte tables written in assembler source (.byte, byte, dc.b, dta, db, or bare data lines) turned
// into a step automation with one key point per byte. The parser, the automation builder, and
// the state of the import window (its checks, status text and result) without the window itself.
#include "dli_pmg/DliFileRoom.h"
#include "model/DliAutomation.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// The line cut at the first ";" or "//" and trimmed.
std::string StripAssemblerComment(std::string_view ALine);
bool TryStripByteDirective(std::string_view ALine, std::string& AOperands);
// "%" followed by binary digits, below 256.
bool TryParseBinaryByte(std::string_view AText, std::uint8_t& AValue);
// Decimal, $hex, 0xhex, hexH or %binary, with "#", "<" and ">" prefixes ignored; 0..255.
bool TryParseTableByte(std::string_view AToken, std::uint8_t& AByte);
bool LooksLikeTableData(std::string_view AText);
void AppendTableByte(std::vector<std::uint8_t>& AValues, std::uint8_t AByte);
// Errors are returned in AError, never raised; AValues keeps the bytes read before an error.
bool ParseAssemblerByteTable(std::string_view AText, std::vector<std::uint8_t>& AValues, std::string& AError);

// One key point per byte on AStartLine, AStartLine + AStep, ...; step interpolation.
TDliAutomation& CreateStepAutomationFromBytes(TDliAutomationCollection* ACollection, TDliAutomationKind AKind,
                                              const std::string& AName, const TDliAutomationTarget& ATarget,
                                              const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep);

struct TDliTableImportStatus {
    bool Ready = false; // Import may be pressed
    std::string Text;   // the status bar
};

// The import window's data and checks. The window passes the texts of its memo and its start
// line and step fields; every change of any of the three should refresh the status, and Import
// must read the result again, since the table may no longer fit the chosen lines. A table is
// held both to the screen's lines and to ARoom, the points the screen can still take.
class TDliTableImportState {
public:
    explicit TDliTableImportState(int AMaxLine, const TDliAutomationRoom& ARoom = {});

    int MaxLine() const { return FMaxLine; }
    const TDliAutomationRoom& Room() const { return FRoom; }
    const std::string& FileName() const { return FFileName; }
    const TDliTableImportStatus& Status() const { return FStatus; }
    // A seam for tests: the bytes of the last good check; Import reads them through ReadResult.
    const std::vector<std::uint8_t>& ParsedValues() const { return FParsedValues; }

    int InitialStartLine(int AStartLine) const;
    int InitialStep(int AStep) const;
    // Unreadable texts give 0 and 1; both are clamped to the screen.
    int ReadStartLine(std::string_view AText) const;
    int ReadStep(std::string_view AText) const;
    // The source label: the loaded file's name without folder, else the paste hint.
    std::string SourceCaption() const;
    static std::string EmptyStatusText();

    // Reads a file as text (a byte-order mark decides the encoding, else UTF-8). On failure
    // AError holds the message for the error box and nothing changes. The window parses its text
    // on every keystroke, so a file over FileSizeLimit is refused.
    static constexpr std::size_t FileSizeLimit = 1024u * 1024u;
    bool LoadFile(const std::filesystem::path& AFileName, std::string& AText, std::string& AError);
    const TDliTableImportStatus& RefreshStatus(std::string_view ASource, std::string_view AStartText,
                                               std::string_view AStepText);
    // False, with the reason in Status(), when the table cannot be imported as it stands.
    bool ReadResult(std::string_view ASource, std::string_view AStartText, std::string_view AStepText,
                    std::vector<std::uint8_t>& AValues, int& AStartLine, int& AStep, std::string& AName);

private:
    std::int32_t FMaxLine = 0;
    TDliAutomationRoom FRoom;
    std::string FFileName;
    std::vector<std::uint8_t> FParsedValues;
    TDliTableImportStatus FStatus;
};

} // namespace orvik

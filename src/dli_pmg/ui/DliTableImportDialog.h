#pragma once
// The assembler byte-table import window: a table pasted into its memo or loaded from a file
// becomes the bytes of a step automation, from a start line on, one byte every step lines. The
// table must fit the screen's lines (0..AMaxLine) and the points the screen can still take (ARoom).
#include "dli_pmg/DliFileRoom.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace orvik {

// Asks the user for the table file to load; an empty name when none was chosen. The main form
// binds it to the program's own open dialog; without one, "Wybierz plik..." does nothing.
using TDliChooseTableFileProc = std::function<std::string(QWidget* AOwner)>;

// Built hidden; the caller owns it.
QDialog* CreateDliTableImportDialog(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom,
                                    int AInitialStartLine, int AInitialStep, TDliChooseTableFileProc AChooseFile);

// The owner's check of a table read (bytes, start line, step, name): the message that refuses
// it, which keeps the window open with what was typed; none when the import can go on.
using TDliTableImportCheck = std::function<std::optional<std::string>(
    const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep, const std::string& AName)>;

// True when the user pressed Import on a table that fits the chosen lines and the room and that
// ACheck (if given) lets through; the outputs are then the bytes, the start line, the step and a
// name (the file's, else a default). False and empty outputs otherwise.
bool ShowDliTableImportDialog(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom, int AInitialStartLine,
                              int AInitialStep, const TDliChooseTableFileProc& AChooseFile,
                              std::vector<std::uint8_t>& AValues, int& AStartLine, int& AStep, std::string& AName,
                              const TDliTableImportCheck& ACheck = {});

} // namespace orvik

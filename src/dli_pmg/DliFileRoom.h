#pragma once
// How far the DLI steps that grow one screen's data may take it before the project file refuses
// it: the room a screen has for a new automation, and what a step that adds an automation or
// replaces the manual program adds to the file's totals, for ProjectFileGrowthRefusal.
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/files/ProjectFileLimits.h"

#include <cstdint>
#include <string>

namespace orvik {

// The key points one new single-track automation may still have on a screen, and the limit that
// ends them (the screen's automations, one track's points, the screen's points together).
struct TDliAutomationRoom {
    std::int32_t Points = ProjectMaxDliTrackPoints;
    TProjectFileLimit Limit = TProjectFileLimit::pflDliTrackPoints;

    bool operator==(const TDliAutomationRoom&) const = default;
};

// A count with its noun in the number the count asks for: "1 bajt", "3 bajty", "12 bajtow" (in
// English "1 byte", "3 bytes").
std::string DliByteCountText(std::int64_t ACount);
std::string DliPointCountText(std::int64_t ACount);

// AScreen is MeasureScreenDli of the screen that gets the automation.
TDliAutomationRoom DliAutomationRoom(const TProjectFileTotals& AScreen);
// The table import's refusal of ACount bytes beyond the room: names the limit.
std::string DliAutomationRoomText(const TDliAutomationRoom& ARoom, int ACount);

// The project as a step on one screen's DLI data meets it: AProject's totals (MeasureProjectFile)
// with the DLI counts of that screen (AScreen, MeasureScreenDli), and no tracks or points of one
// track, since the steps that add them add a new automation.
TProjectFileTotals DliScreenStepTotals(const TProjectFileTotals& AProject, const TProjectFileTotals& AScreen);
// What adding AAutomation to that screen adds, its bytes in the file with it.
TProjectFileTotals DliAutomationGrowth(const TDliAutomation& AAutomation, const TProjectFileTotals& AScreen);

} // namespace orvik

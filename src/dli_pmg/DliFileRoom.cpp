/*
 * Works out how far one screen's DLI data may still grow within the project file's limits, and
 * words the answer for the user. The room for a new automation is read off the screen's measured
 * totals. For a step that adds an automation, DliScreenStepTotals gives the totals to start from
 * and DliAutomationGrowth the increase on top, measured on a private copy. No state is kept
 * between calls, so the totals passed in must be current.
 */
#include "dli_pmg/DliFileRoom.h"

#include "model/files/ProjectDocumentSections.h"
#include "platform/AppText.h"
#include "platform/BinaryIO.h"

#include <algorithm>

namespace orvik::dli_file_room_cpp {
namespace {

// Polish tells three numbers of a noun: one, two to four (not twelve to fourteen, and so on for
// every ten), and the rest; English takes the first and the others.
enum class TCountForm { cfOne, cfFew, cfMany };

TCountForm CountForm(std::int64_t ACount)
{
    if (ACount == 1) return TCountForm::cfOne;
    const std::int64_t units = ACount % 10, tens = ACount % 100;
    // The last two digits settle the teens: 22 takes the few form, while 12 and 112 both leave 12
    // in tens and take the many form, as 0, 5 and 21 do.
    return units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? TCountForm::cfFew : TCountForm::cfMany;
}

} // namespace
} // namespace orvik::dli_file_room_cpp

namespace orvik {

std::string DliByteCountText(std::int64_t ACount)
{
    using enum dli_file_room_cpp::TCountForm;
    switch (dli_file_room_cpp::CountForm(ACount)) {
    case cfOne: return AppTextFmt("dli.count.bytes.one", "%d bajt", {ACount});
    case cfFew: return AppTextFmt("dli.count.bytes.few", "%d bajty", {ACount});
    case cfMany: break;
    }
    return AppTextFmt("dli.count.bytes.many", "%d bajtow", {ACount});
}

std::string DliPointCountText(std::int64_t ACount)
{
    using enum dli_file_room_cpp::TCountForm;
    switch (dli_file_room_cpp::CountForm(ACount)) {
    case cfOne: return AppTextFmt("dli.count.points.one", "%d punkt", {ACount});
    case cfFew: return AppTextFmt("dli.count.points.few", "%d punkty", {ACount});
    case cfMany: break;
    }
    return AppTextFmt("dli.count.points.many", "%d punktow", {ACount});
}

TDliAutomationRoom DliAutomationRoom(const TProjectFileTotals& AScreen)
{
    using L = TProjectFileLimit;
    // A screen full of automations has no room however few points it holds, so this is asked
    // before the points.
    if (AScreen.DliAutomations >= ProjectMaxDliAutomations) return {0, L::pflDliAutomations};
    // A screen already over the limit has room for 0 points, not for a negative number.
    const std::int64_t screenPoints = std::max<std::int64_t>(ProjectMaxDliPoints - AScreen.DliPoints, 0);
    // The tighter bound names the limit; at a tie it is the track's own.
    if (screenPoints < ProjectMaxDliTrackPoints) return {static_cast<std::int32_t>(screenPoints), L::pflDliPoints};
    return {ProjectMaxDliTrackPoints, L::pflDliTrackPoints};
}

std::string DliAutomationRoomText(const TDliAutomationRoom& ARoom, int ACount)
{
    switch (ARoom.Limit) {
    case TProjectFileLimit::pflDliAutomations:
        return AppTextFmt("dli.table_import.no_room_automations",
                          "Limit pliku: %d automatyzacji DLI na ekran; ten ekran juz je ma.", {ProjectMaxDliAutomations});
    case TProjectFileLimit::pflDliPoints:
        return AppTextFmt("dli.table_import.no_room_points",
                          "Limit pliku: %d punktow DLI na ekran; miejsce na %s, tabela ma %s.",
                          {ProjectMaxDliPoints, DliPointCountText(ARoom.Points), DliByteCountText(ACount)});
    default:
        return AppTextFmt("dli.table_import.no_room_track",
                          "Limit pliku: %d punktow na sciezke automatyzacji, a tabela ma %s.",
                          {ProjectMaxDliTrackPoints, DliByteCountText(ACount)});
    }
}

TProjectFileTotals DliScreenStepTotals(const TProjectFileTotals& AProject, const TProjectFileTotals& AScreen)
{
    // What is not overwritten below, such as the file's bytes, stays that of the whole project.
    TProjectFileTotals totals = AProject;
    totals.DliEntries = AScreen.DliEntries;
    totals.DliLine = AScreen.DliLine;
    totals.DliAutomations = AScreen.DliAutomations;
    totals.DliTracks = 0;
    totals.DliTrackPoints = 0;
    totals.DliPoints = AScreen.DliPoints;
    return totals;
}

TProjectFileTotals DliAutomationGrowth(const TDliAutomation& AAutomation, const TProjectFileTotals& AScreen)
{
    // Measured as the file counts it, on a copy of its own.
    TDliAutomationCollection alone;
    alone.AddCopy(&AAutomation);
    const TProjectFileTotals own = MeasureScreenDli(nullptr, &alone);
    TProjectFileTotals added;
    added.DliAutomations = 1;
    added.DliTracks = own.DliTracks;
    added.DliTrackPoints = own.DliTrackPoints;
    added.DliPoints = own.DliPoints;
    // The line is a maximum, not a sum, so only the part beyond the screen's own counts: with the
    // screen at 100, an automation reaching 140 adds 40 and one reaching 80 adds nothing.
    added.DliLine = std::max<std::int64_t>(own.DliLine - AScreen.DliLine, 0);
    // Its bytes as the writer counts them, without the collection's count.
    TBinaryWriter counter;
    WriteDliAutomationSection(counter, &alone);
    added.FileBytes = static_cast<std::int64_t>(counter.Size()) - 2;
    return added;
}

} // namespace orvik

/*
 * Writes and reads the project file's sections for characters, DLI programs, DLI automations, PMG
 * data and screen geometry. The sections carry no field tags, so a writer and its reader must
 * agree on order and width, and fields added later are read only from the version that brought
 * them. The larger writers also run on a counting stream, where they add up sizes instead of
 * producing the data. Readers fill a local object and hand it over at the end, so a failed read
 * leaves the target alone, and a null target still consumes the section.
 */
#include "model/files/ProjectDocumentSections.h"

#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace orvik {

namespace {

// Bytes of a key point: line and value.
constexpr std::size_t KeyPointSize = 3;

void WriteBools(TBinaryWriter& AStream, const TPmgObjectVisibility& AValues)
{
    // One byte per object, 1 or 0; ReadBools accepts any nonzero byte as true.
    for (bool b : AValues) AStream.WriteU8(b ? 1 : 0);
}

TPmgObjectVisibility ReadBools(TBinaryReader& AStream, std::string_view AWhat)
{
    // The four bytes are taken in one step, so a stream that is too short fails before any value
    // is set.
    const auto bytes = AStream.ReadSpan(4, AWhat);
    TPmgObjectVisibility values{};
    for (std::size_t i = 0; i < 4; ++i) values[i] = bytes[i] != 0;
    return values;
}

TPmgRegisterBytes ReadQuad(TBinaryReader& AStream, std::string_view AWhat)
{
    const auto bytes = AStream.ReadSpan(4, AWhat);
    TPmgRegisterBytes values{};
    std::copy(bytes.begin(), bytes.end(), values.begin());
    return values;
}

void WriteQuad(TBinaryWriter& AStream, const TPmgRegisterBytes& AValues) { AStream.WriteBytes(AValues); }

} // namespace

// --- characters ---------------------------------------------------------------------------------

std::string_view CharacterSetFileName(std::string_view ASourceFileName)
{
    // From the end: the measure of a project asks it of every set of every screen.
    std::size_t start = ASourceFileName.size();
    while (start > 0 && ASourceFileName[start - 1] != '/' && ASourceFileName[start - 1] != '\\') --start;
    // start now stands just behind the last separator, or at 0 if there is none. For "gfx/a.fnt"
    // it is 4 and the result is "a.fnt". The result is a view into the argument and lives no
    // longer than it.
    return ASourceFileName.substr(start);
}

// Decides between a full section and a single zero byte. A document without sets or with an empty
// screen counts as absent, because ReadCharacterSection refuses both in a section that is marked
// present.
bool HasCharacterSection(TAtariGraphicsMode AGraphicsMode, const TCharacterDocument* ADocument)
{
    return GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode && ADocument != nullptr &&
           ADocument->CharacterSetCount() > 0 && ADocument->Screen().Width() > 0 && ADocument->Screen().Height() > 0;
}

TCharacterSetsCount CountCharacterSets(const TCharacterDocument& ADocument)
{
    // Used count, preserve flag, name count, group id and data: all but the name are fixed. The
    // names lie apart in memory, each set's beyond its own 1 KiB of data: they are fetched ahead,
    // so that a project of many sets is measured at the speed of the memory.
    constexpr int Ahead = 8;
    const int setCount = ADocument.CharacterSetCount();
    // Returns a reference, so the prefetches below get addresses inside the document and not those
    // of a temporary copy.
    const auto nameOf = [&ADocument](int AIndex) -> const std::string& {
        return ADocument.GetCharacterSet(AIndex).SourceFileName();
    };
    std::size_t names = 0;
    std::size_t longest = 0;
    for (int i = 0; i < setCount; ++i) {
        // Works in two stages. The string object is fetched 16 sets ahead, and 8 sets ahead its
        // text is fetched, which needs the pointer held in that object. The bounds keep both from
        // asking for a set past the end.
        if (i + 2 * Ahead < setCount) __builtin_prefetch(&nameOf(i + 2 * Ahead));
        if (i + Ahead < setCount) __builtin_prefetch(nameOf(i + Ahead).data());
        const std::size_t name = CharacterSetFileName(nameOf(i)).size();
        names += name;
        longest = std::max(longest, name);
    }
    // Must match the fields WriteCharacterSection writes per set. With 1024 bytes of data the
    // fixed part is 1033 bytes, so two sets with names of 5 and 7 bytes take 2 * 1033 + 12 = 2078.
    return {static_cast<std::int64_t>(static_cast<std::size_t>(setCount) * (2 + 1 + 2 + 4 + CharacterSetDataSize) +
                                      names),
            longest};
}

std::int64_t CharacterSetsFileBytes(const TCharacterDocument& ADocument) { return CountCharacterSets(ADocument).Bytes; }

// Gives one entry per nonzero group id, in the order the ids first appear. Sets with ids 7, 0, 7
// and 9 produce a group 7 with two sets and a group 9 with one.
std::vector<TSharedSetGroup> SharedSetGroups(const TCharacterDocument& ADocument)
{
    std::vector<TSharedSetGroup> groups;
    // Maps a group id to its index in groups. An index stays valid when the vector grows, where a
    // pointer might not.
    std::unordered_map<std::uint32_t, std::size_t> places;
    for (int i = 0; i < ADocument.CharacterSetCount(); ++i) {
        const TCharacterSet& set = ADocument.GetCharacterSet(i);
        const std::uint32_t id = set.SharedGroupId();
        if (id == 0) continue;
        const std::size_t name = CharacterSetFileName(set.SourceFileName()).size();
        // For a new id this stores the index the group is about to get. For a known id it changes
        // nothing and returns the earlier index.
        const auto [place, added] = places.try_emplace(id, groups.size());
        // Added with zero totals, because the lines below count the first set together with the
        // later ones. The name length kept here is that of the group's first set.
        if (added) groups.push_back({id, name, 0, 0});
        TSharedSetGroup& group = groups[place->second];
        ++group.Sets;
        group.Names += static_cast<std::int64_t>(name);
    }
    return groups;
}

void WriteCharacterSection(TBinaryWriter& AStream, TAtariGraphicsMode AGraphicsMode,
                           const TCharacterDocument* ADocument, TProjectFileChecks* AChecks)
{
    if (!HasCharacterSection(AGraphicsMode, ADocument)) {
        // This flag is the whole section when there is nothing to store, and the reader then
        // yields an empty document.
        AStream.WriteU8(0);
        return;
    }
    const TCharacterScreen& screen = ADocument->Screen();
    const int setCount = ADocument->CharacterSetCount();
    // The checks get the full int values, before the casts below cut them to 16 bits.
    if (AChecks != nullptr) {
        AChecks->Largest(TProjectFileLimit::pflCharacterScreenSide, std::max(screen.Width(), screen.Height()));
        AChecks->Largest(TProjectFileLimit::pflCharacterSets, setCount);
        if (AChecks->Judging()) {
            // Ends at the screen height if each row names an existing set, otherwise at the first
            // row that does not, which the message then reports.
            int line = 0;
            while (line < screen.Height() && screen.GetLineCharacterSet(line) < setCount) ++line;
            AChecks->Rule(TProjectFileRule::pfrLineCharacterSet, line == screen.Height(), [&] {
                return AppMessageTextFmt("Linia znakowa %d wskazuje nieistniejacy zestaw znakow %d.",
                                         {line, screen.GetLineCharacterSet(line)});
            });
        }
    }

    AStream.WriteU8(1);
    AStream.WriteU16(static_cast<std::uint16_t>(screen.Width()));
    AStream.WriteU16(static_cast<std::uint16_t>(screen.Height()));
    AStream.WriteU16(static_cast<std::uint16_t>(setCount));
    // On a counting stream the size comes from arithmetic, without copying set data or cells.
    if (AStream.Counting()) {
        const TCharacterSetsCount sets =
            AChecks != nullptr ? AChecks->CharacterSets(*ADocument) : CountCharacterSets(*ADocument);
        // WriteProjectName is not called in this branch, so the longest name is reported on behalf
        // of the others.
        if (AChecks != nullptr) AChecks->Name(sets.LongestName);
        AStream.CountBytes(static_cast<std::size_t>(sets.Bytes));
        const auto width = static_cast<std::size_t>(screen.Width());
        const auto height = static_cast<std::size_t>(screen.Height());
        // Two bytes per row for the line map and one per cell. A screen of 40 x 24 adds 48 + 960 =
        // 1008 bytes.
        AStream.CountBytes(2 * height + width * height);
        return;
    }
    for (int i = 0; i < setCount; ++i) {
        const TCharacterSet& set = ADocument->GetCharacterSet(i);
        // The order of these fields is the file format. A change here has to be repeated in
        // ReadCharacterSection, and a change of width also in CountCharacterSets.
        AStream.WriteU16(static_cast<std::uint16_t>(set.Count()));
        AStream.WriteU8(set.PreserveOnOptimization() ? 1 : 0);
        WriteProjectName(AStream, CharacterSetFileName(set.SourceFileName()), AChecks);
        AStream.WriteU32(set.SharedGroupId());
        AStream.WriteBytes(set.ToBytes());
    }
    for (int y = 0; y < screen.Height(); ++y) AStream.WriteU16(screen.GetLineCharacterSet(y));
    // The cells form the last block, without a length, as the reader works it out from width and
    // height.
    AStream.WriteBytes(screen.Cells());
}

// Mirrors WriteCharacterSection field by field. AVersion tells which fields a set carries: the
// preserve flag from 13, the source name from 16 and the group id from 17. Older files get false,
// an empty name and 0.
void ReadCharacterSection(TBinaryReader& AStream, TCharacterDocument* ADocument, int AVersion)
{
    TCharacterDocument document;
    if (AStream.ReadU8(AppMessageDefault("Brakuje flagi danych znakowych w projekcie.")) != 0) {
        const int width = AStream.ReadU16(AppMessageDefault("Brakuje szerokosci ekranu znakowego w projekcie."));
        const int height = AStream.ReadU16(AppMessageDefault("Brakuje wysokosci ekranu znakowego w projekcie."));
        const int setCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby zestawow znakow w projekcie."));
        // Checked before Resize, so a damaged size cannot lead to a huge allocation.
        if (width == 0 || height == 0 || width > ProjectMaxCharacterScreenSide || height > ProjectMaxCharacterScreenSide)
            throw Exception(AppMessageTextFmt("Niepoprawny rozmiar ekranu znakowego: %dx%d.", {width, height}));
        // The writer marks a document without sets as absent, so a present section must have at
        // least one.
        if (setCount == 0) throw Exception(AppMessageText("Projekt znakowy nie zawiera zestawow znakow."));
        TCharacterScreen& screen = document.Screen();
        screen.Resize(width, height);
        for (int i = 0; i < setCount; ++i) {
            const int used = AStream.ReadU16(AppMessageDefault("Brakuje liczby uzytych znakow w zestawie."));
            if (used > CharacterSetCapacity)
                throw Exception(AppMessageTextFmt("Niepoprawna liczba uzytych znakow w zestawie: %d.", {used}));
            // The default has to stand here, since below version 13 there is no byte to read and
            // trying would shift the fields that follow.
            bool preserve = false;
            if (AVersion >= 13)
                preserve = AStream.ReadU8(AppMessageDefault("Brakuje flagi ochrony zestawu znakow w projekcie.")) != 0;
            std::string sourceName;
            if (AVersion >= 16) sourceName = ReadProjectName(AStream, AppMessageDefault("pliku charsetu"));
            std::uint32_t groupId = 0;
            if (AVersion >= 17)
                groupId =
                    AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora wspoldzielonego charsetu w projekcie."));
            // Read before the set is added, so a truncated file fails without leaving an unfilled
            // set behind.
            const auto data =
                AStream.ReadSpan(CharacterSetDataSize, AppMessageDefault("Brakuje danych zestawu znakow w projekcie."));
            TCharacterSet& set = document.AddCharacterSet();
            set.LoadBytes(data);
            set.SetUsedCount(used);
            set.SetPreserveOnOptimization(preserve);
            set.SetSourceFileName(sourceName);
            set.SetSharedGroupId(groupId);
        }
        for (int y = 0; y < height; ++y) {
            const std::uint16_t index = AStream.ReadU16(AppMessageDefault("Brakuje mapy linii znakowych w projekcie."));
            // Compared with the set count from the header, whose sets are all loaded by now. With
            // 3 sets the valid indexes are 0 to 2.
            if (index >= setCount)
                throw Exception(
                    AppMessageTextFmt("Linia znakowa %d wskazuje nieistniejacy zestaw znakow %d.", {y, index}));
            screen.SetLineCharacterSet(y, index);
        }
        screen.SetCells(AStream.ReadSpan(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                         AppMessageDefault("Brakuje mapy ekranu znakowego w projekcie.")));
    }
    // A section marked absent replaces the target with an empty document; the old content is not
    // kept.
    if (ADocument != nullptr) *ADocument = std::move(document);
}

// --- DLI program --------------------------------------------------------------------------------

void WriteDliProgramSection(TBinaryWriter& AStream, const TDliColorProgram* AProgram, TProjectFileChecks* AChecks)
{
    // A null program is stored like an empty one: a count of zero and no entries.
    const int count = AProgram == nullptr ? 0 : AProgram->Count();
    if (AChecks != nullptr) {
        // The count is 16 bits wide and every line within the picture's most.
        const TProjectFileTotals dli = MeasureScreenDli(AProgram, nullptr);
        // Reported from the uncut totals, because the count below is cast to 16 bits.
        AChecks->Largest(TProjectFileLimit::pflDliEntries, dli.DliEntries);
        AChecks->Largest(TProjectFileLimit::pflDliLine, dli.DliLine);
    }
    AStream.WriteU16(static_cast<std::uint16_t>(count));
    if (AStream.Counting()) {
        // ProjectDliEntrySize has to equal what the loop below writes for one entry, or the
        // counted size and the real one drift apart.
        AStream.CountBytes(static_cast<std::size_t>(count) * ProjectDliEntrySize);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const TDliColorEntry& entry = AProgram->GetEntry(i);
        AStream.WriteU16(entry.Line);
        AStream.WriteU8(entry.Enabled ? 1 : 0);
        // Masks are packed into a word, one for the colour registers and one for the PMG
        // registers. The values are written in full after each mask, whatever it selects, which
        // keeps the entries at one fixed size.
        AStream.WriteU16(ColorRegisterSetToWord(entry.RegisterMask));
        AStream.WriteBytes(entry.RegisterValues.Values);
        AStream.WriteU16(DliPmgRegisterSetToWord(entry.PmgRegisterMask));
        AStream.WriteBytes(entry.PmgRegisterValues.Values);
    }
}

void ReadDliProgramSection(TBinaryReader& AStream, TDliColorProgram* AProgram, int AVersion)
{
    // Entries are collected here and moved to AProgram after the last one, so an error in the
    // middle leaves the caller's program as it was.
    TDliColorProgram program;
    const int count = AStream.ReadU16(AppMessageDefault("Brakuje liczby wpisow DLI w projekcie."));
    for (int i = 0; i < count; ++i) {
        TDliColorEntry entry;
        entry.Line = AStream.ReadU16(AppMessageDefault("Brakuje linii wpisu DLI w projekcie."));
        entry.Enabled = AStream.ReadU8(AppMessageDefault("Brakuje flagi wpisu DLI w projekcie.")) != 0;
        entry.RegisterMask =
            ColorRegisterSetFromWord(AStream.ReadU16(AppMessageDefault("Brakuje maski rejestrow DLI w projekcie.")));
        const auto values =
            AStream.ReadSpan(AtariColorRegisterCount, AppMessageDefault("Brakuje wartosci rejestrow DLI w projekcie."));
        std::copy(values.begin(), values.end(), entry.RegisterValues.Values.begin());
        // Files before version 11 have no PMG part in an entry. They get an empty mask and cleared
        // values, so the entry selects no PMG register.
        if (AVersion >= 11) {
            entry.PmgRegisterMask = DliPmgRegisterSetFromWord(
                AStream.ReadU16(AppMessageDefault("Brakuje maski rejestrow PMG DLI w projekcie.")));
            const auto pmg = AStream.ReadSpan(DliPmgRegisterCount,
                                              AppMessageDefault("Brakuje wartosci rejestrow PMG DLI w projekcie."));
            std::copy(pmg.begin(), pmg.end(), entry.PmgRegisterValues.Values.begin());
        } else {
            entry.PmgRegisterMask = {};
            entry.PmgRegisterValues = ClearDliPmgRegisters();
        }
        // Equality is allowed: ProjectMaxDliLine is itself a valid line.
        if (entry.Line > ProjectMaxDliLine)
            throw Exception(AppMessageTextFmt("Linia DLI poza zakresem projektu: %d.", {entry.Line}));
        program.Add().Assign(&entry);
    }
    if (AProgram != nullptr) *AProgram = std::move(program);
}

// --- DLI automations ----------------------------------------------------------------------------

namespace {

// What the reader refuses of one automation besides its counts, before any of its bytes.
void CheckAutomation(TProjectFileChecks& AChecks, const TDliAutomation& AAutomation)
{
    const std::string& name = AAutomation.Name();
    std::string error;
    // Validate runs while the arguments are evaluated and fills error. The callback holds error by
    // reference, so it sees the finished text when the message is built.
    AChecks.Rule(TProjectFileRule::pfrAutomation, AAutomation.Validate(error), [&] {
        return AppMessageTextFmt("Nie mozna zapisac automatyzacji DLI \"%s\": %s", {name, error});
    });
    // The reader adds the tracks by target: a second one of the same target would be refused.
    bool repeated = false;
    // Compares a track with those before it, so a pair is looked at once, and stops at the first
    // match. With three tracks the pairs are (1,0), (2,0) and (2,1).
    for (int t = 1; t < AAutomation.TrackCount() && !repeated; ++t)
        for (int u = 0; u < t && !repeated; ++u)
            repeated = AAutomation.GetTrack(t).Target().Equals(AAutomation.GetTrack(u).Target());
    AChecks.Rule(TProjectFileRule::pfrAutomationTarget, !repeated, [&] {
        return AppMessageTextFmt("Automatyzacja DLI \"%s\" zawiera powtorzony cel.", {name});
    });
    // A track keeps its points in the order of their lines: its first and last tell.
    bool inside = true;
    for (int t = 0; t < AAutomation.TrackCount() && inside; ++t) {
        const TDliAutomationTrack& track = AAutomation.GetTrack(t);
        // An empty track has no first or last point to ask for, so it must be skipped before the
        // range test.
        if (track.Count() == 0) continue;
        inside = track.GetPoint(0).Line >= AAutomation.StartLine() &&
                 track.GetPoint(track.Count() - 1).Line <= AAutomation.EndLine();
    }
    AChecks.Rule(TProjectFileRule::pfrAutomationPoint, inside, [&] {
        return AppMessageTextFmt("Punkt automatyzacji DLI \"%s\" jest poza jej zakresem.", {name});
    });
}

} // namespace

// Stores the count and then the automations one after another with their tracks and points. The
// same loop serves both kinds of stream; on a counting one only the inner data of a track is
// replaced by its size.
void WriteDliAutomationSection(TBinaryWriter& AStream, const TDliAutomationCollection* ACollection,
                               TProjectFileChecks* AChecks)
{
    const int count = ACollection == nullptr ? 0 : ACollection->Count();
    const bool counting = AStream.Counting();
    if (AChecks != nullptr) {
        // The program is passed as null here, so the totals cover the automations alone;
        // WriteDliProgramSection measures the other half.
        const TProjectFileTotals dli = MeasureScreenDli(nullptr, ACollection);
        AChecks->Largest(TProjectFileLimit::pflDliAutomations, dli.DliAutomations);
        AChecks->Largest(TProjectFileLimit::pflDliLine, dli.DliLine);
        AChecks->Largest(TProjectFileLimit::pflDliTracks, dli.DliTracks);
        AChecks->Largest(TProjectFileLimit::pflDliTrackPoints, dli.DliTrackPoints);
        AChecks->Largest(TProjectFileLimit::pflDliPoints, dli.DliPoints);
    }
    AStream.WriteU16(static_cast<std::uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        const TDliAutomation& automation = ACollection->GetItem(i);
        // The pairwise comparison of targets and the validation cost time, so they run only when
        // the checks are judging.
        if (AChecks != nullptr && AChecks->Judging()) CheckAutomation(*AChecks, automation);

        // Kind, name, flag, range and step come first, in the order ReadDliAutomationSection takes
        // them. The enumerations are stored by number, so renumbering one would change the meaning
        // of files already written.
        AStream.WriteU8(static_cast<std::uint8_t>(automation.Kind()));
        WriteProjectName(AStream, automation.Name(), AChecks);
        AStream.WriteU8(automation.Enabled() ? 1 : 0);
        AStream.WriteU16(automation.StartLine());
        AStream.WriteU16(automation.EndLine());
        AStream.WriteU16(automation.Step());
        AStream.WriteU8(static_cast<std::uint8_t>(automation.Interpolation()));
        AStream.WriteU8(static_cast<std::uint8_t>(automation.ColorInterpolation()));
        AStream.WriteU8(automation.DitherStrength());
        AStream.WriteU8(static_cast<std::uint8_t>(automation.MergePolicy()));
        // The repeat mode, repeat count and phase are the three fields that version 20 added; the
        // reader skips them for version 19.
        AStream.WriteU8(static_cast<std::uint8_t>(automation.RepeatMode()));
        AStream.WriteU16(automation.RepeatCount());
        AStream.WriteU8(automation.PhasePercent());
        AStream.WriteU16(static_cast<std::uint16_t>(automation.TrackCount()));
        for (int t = 0; t < automation.TrackCount(); ++t) {
            const TDliAutomationTrack& track = automation.GetTrack(t);
            const TDliAutomationTarget& target = track.Target();
            // A track has a fixed head of 5 bytes and 3 bytes per point, so one with 4 points
            // counts as 5 + 12 = 17.
            if (counting) {
                // Target kind, both registers, point count, the points.
                AStream.CountBytes(3 + 2 + KeyPointSize * static_cast<std::size_t>(track.Count()));
                continue;
            }
            // Both register bytes are written, though the kind makes only one of them matter, so a
            // track's head has the same size for either kind of target.
            AStream.WriteU8(static_cast<std::uint8_t>(target.Kind));
            AStream.WriteU8(static_cast<std::uint8_t>(target.ColorRegister));
            AStream.WriteU8(static_cast<std::uint8_t>(target.PmgRegister));
            AStream.WriteU16(static_cast<std::uint16_t>(track.Count()));
            for (int p = 0; p < track.Count(); ++p) {
                const TDliAutomationKeyPoint& point = track.GetPoint(p);
                AStream.WriteU16(point.Line);
                AStream.WriteU8(point.Value);
            }
        }
    }
}

namespace {

// Both texts are message defaults.
std::uint8_t ReadLimited(TBinaryReader& AStream, std::string_view AWhat, int AMax, std::string_view AMessage)
{
    // AMax is still allowed, and being unsigned the value cannot fall below 0. The casts from
    // these numbers to enumerations in the caller depend on this check.
    const std::uint8_t value = AStream.ReadU8(AWhat);
    if (value > AMax) throw Exception(AppMessageTextFmt(AMessage, {value}));
    return value;
}

} // namespace

// Rebuilds the automations field by field and checks the values as they arrive, so a damaged file
// is refused with a message about the field concerned. The collection is handed over only after
// the last automation passed.
void ReadDliAutomationSection(TBinaryReader& AStream, TDliAutomationCollection* ACollection, int AVersion)
{
    TDliAutomationCollection collection;
    // Files before version 19 have no such section, not even a count. Nothing is read from the
    // stream and the target becomes an empty collection.
    if (AVersion >= 19) {
        const int count = AStream.ReadU16(AppMessageDefault("Brakuje liczby automatyzacji DLI w projekcie."));
        if (count > ProjectMaxDliAutomations)
            throw Exception(AppMessageTextFmt("Projekt zawiera zbyt wiele automatyzacji DLI: %d.", {count}));
        // Runs over the whole section and not over one automation, because the limit it is
        // compared with covers all points together.
        int totalPoints = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t kind =
                AStream.ReadU8(AppMessageDefault("Brakuje rodzaju automatyzacji DLI w projekcie."));
            const std::string name = ReadProjectName(AStream, AppMessageDefault("automatyzacji DLI"));
            const std::uint8_t enabled =
                AStream.ReadU8(AppMessageDefault("Brakuje flagi automatyzacji DLI w projekcie."));
            const std::uint16_t startLine =
                AStream.ReadU16(AppMessageDefault("Brakuje poczatkowej linii automatyzacji DLI."));
            const std::uint16_t endLine =
                AStream.ReadU16(AppMessageDefault("Brakuje koncowej linii automatyzacji DLI."));
            const std::uint16_t step = AStream.ReadU16(AppMessageDefault("Brakuje kroku automatyzacji DLI."));
            // These tests come after the step has been read, so a file cut short in the first
            // fields reports the missing field before a bad value.
            if (kind > 1) throw Exception(AppMessageTextFmt("Niepoprawny rodzaj automatyzacji DLI: %d.", {kind}));
            if (enabled > 1) throw Exception(AppMessageTextFmt("Niepoprawna flaga automatyzacji DLI: %d.", {enabled}));
            // A range of a single line, with start and end equal, is valid.
            if (startLine > endLine || endLine > ProjectMaxDliLine)
                throw Exception(
                    AppMessageTextFmt("Niepoprawny zakres automatyzacji DLI: %d-%d.", {startLine, endLine}));
            if (step == 0) throw Exception(AppMessageText("Krok automatyzacji DLI nie moze wynosic zero."));

            const std::uint8_t interpolation =
                ReadLimited(AStream, AppMessageDefault("Brakuje interpolacji automatyzacji DLI."), 3,
                            AppMessageDefault("Niepoprawna interpolacja automatyzacji DLI: %d."));
            const std::uint8_t colorInterpolation =
                ReadLimited(AStream, AppMessageDefault("Brakuje interpretacji koloru automatyzacji DLI."), 3,
                            AppMessageDefault("Niepoprawna interpretacja koloru automatyzacji DLI: %d."));
            const std::uint8_t dither =
                ReadLimited(AStream, AppMessageDefault("Brakuje sily ditheringu automatyzacji DLI."), 100,
                            AppMessageDefault("Niepoprawna sila ditheringu automatyzacji DLI: %d."));
            const std::uint8_t merge =
                ReadLimited(AStream, AppMessageDefault("Brakuje sposobu laczenia automatyzacji DLI."), 2,
                            AppMessageDefault("Niepoprawny sposob laczenia automatyzacji DLI: %d."));
            // These defaults stand for files of version 19, which do not store the three fields:
            // mode 0, a single run and no phase.
            std::uint8_t repeatMode = 0;
            std::uint16_t repeatCount = 1;
            std::uint8_t phase = 0;
            if (AVersion >= 20) {
                repeatMode = ReadLimited(AStream, AppMessageDefault("Brakuje trybu powtarzania automatyzacji DLI."), 2,
                                         AppMessageDefault("Niepoprawny tryb powtarzania automatyzacji DLI: %d."));
                repeatCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby powtorzen automatyzacji DLI."));
                // Zero is refused as well, so an accepted automation runs at least once.
                if (repeatCount < 1 || repeatCount > 64)
                    throw Exception(
                        AppMessageTextFmt("Niepoprawna liczba powtorzen automatyzacji DLI: %d.", {repeatCount}));
                // The phase stops at 99, unlike the dither strength, which may reach 100.
                phase = ReadLimited(AStream, AppMessageDefault("Brakuje fazy automatyzacji DLI."), 99,
                                    AppMessageDefault("Niepoprawna faza automatyzacji DLI: %d."));
            }
            const int trackCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby sciezek automatyzacji DLI."));
            if (trackCount < 1 || trackCount > ProjectMaxDliTracks)
                throw Exception(AppMessageTextFmt("Niepoprawna liczba sciezek automatyzacji DLI: %d.", {trackCount}));

            // Added only once its own fields are read and within limits, so the casts to
            // enumerations below receive checked numbers.
            TDliAutomation& automation = collection.Add(static_cast<TDliAutomationKind>(kind), name);
            automation.SetEnabled(enabled != 0);
            automation.SetStartLine(startLine);
            automation.SetEndLine(endLine);
            automation.SetStep(step);
            automation.SetInterpolation(static_cast<TDliAutomationInterpolation>(interpolation));
            automation.SetColorInterpolation(static_cast<TDliAutomationColorInterpolation>(colorInterpolation));
            automation.SetDitherStrength(dither);
            automation.SetMergePolicy(static_cast<TDliAutomationMergePolicy>(merge));
            automation.SetRepeatMode(static_cast<TDliAutomationRepeatMode>(repeatMode));
            automation.SetRepeatCount(repeatCount);
            automation.SetPhasePercent(phase);

            for (int t = 0; t < trackCount; ++t) {
                const std::uint8_t targetKind =
                    ReadLimited(AStream, AppMessageDefault("Brakuje rodzaju celu automatyzacji DLI."), 1,
                                AppMessageDefault("Niepoprawny rodzaj celu automatyzacji DLI: %d."));
                // Both register bytes are read and limited whatever the target kind is, as the
                // writer always stores both. A bad value in the one that is not used still fails
                // the load.
                const std::uint8_t colorRegister =
                    ReadLimited(AStream, AppMessageDefault("Brakuje rejestru koloru automatyzacji DLI."), 8,
                                AppMessageDefault("Niepoprawny rejestr koloru automatyzacji DLI: %d."));
                const std::uint8_t pmgRegister =
                    ReadLimited(AStream, AppMessageDefault("Brakuje rejestru P/M automatyzacji DLI."), 13,
                                AppMessageDefault("Niepoprawny rejestr P/M automatyzacji DLI: %d."));
                const int pointCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby punktow automatyzacji DLI."));
                // A track needs at least one point, so an empty one in the file is an error.
                if (pointCount < 1 || pointCount > ProjectMaxDliTrackPoints)
                    throw Exception(
                        AppMessageTextFmt("Niepoprawna liczba punktow automatyzacji DLI: %d.", {pointCount}));
                // The sum is tested after each track, and a track's own count was limited before,
                // so a long file is stopped early.
                totalPoints += pointCount;
                if (totalPoints > ProjectMaxDliPoints)
                    throw Exception(AppMessageText("Projekt zawiera zbyt wiele punktow automatyzacji DLI."));

                // The target kind picks which of the two registers counts; the other one is
                // dropped here and not kept in the track.
                const TDliAutomationTarget target =
                    targetKind == 1 ? TDliAutomationTarget::ForPmg(static_cast<TDliPmgRegister>(pmgRegister))
                                    : TDliAutomationTarget::ForColor(static_cast<TAtariColorRegister>(colorRegister));
                // AddTrack returns a track in either case, so an unchanged count is the sign that
                // the target was already there. Without this test the points of two tracks would
                // be mixed.
                const int before = automation.TrackCount();
                TDliAutomationTrack& track = automation.AddTrack(target);
                if (automation.TrackCount() == before)
                    throw Exception(AppMessageTextFmt("Automatyzacja DLI \"%s\" zawiera powtorzony cel.", {name}));
                int previousLine = -1;
                for (int p = 0; p < pointCount; ++p) {
                    const std::uint16_t line =
                        AStream.ReadU16(AppMessageDefault("Brakuje linii punktu automatyzacji DLI."));
                    if (line < startLine || line > endLine)
                        throw Exception(AppMessageTextFmt("Punkt automatyzacji DLI jest poza zakresem %d-%d.",
                                                          {startLine, endLine}));
                    const std::uint8_t value =
                        AStream.ReadU8(AppMessageDefault("Brakuje wartosci punktu automatyzacji DLI."));
                    // Lines must rise strictly: 10, 20, 30 is accepted, while 10, 20, 20 fails at
                    // the third point.
                    if (line <= previousLine)
                        throw Exception(
                            AppMessageText("Punkty automatyzacji DLI nie sa uporzadkowane lub sie powtarzaja."));
                    previousLine = line;
                    track.AddPoint(line, value);
                }
            }
            std::string error;
            // Runs after the tracks and points are in, so the automation is judged as a whole.
            if (!automation.Validate(error))
                throw Exception(AppMessageTextFmt("Niepoprawna automatyzacja DLI \"%s\": %s", {name, error}));
        }
    }
    if (ACollection != nullptr) *ACollection = std::move(collection);
}

// --- player/missile graphics --------------------------------------------------------------------

void WritePmgSection(TBinaryWriter& AStream, const TPmgDocument* ADocument)
{
    // A null document costs one byte, and the reader then produces a document with default values.
    if (ADocument == nullptr) {
        AStream.WriteU8(0);
        return;
    }
    const TPmgDocument& d = *ADocument;
    AStream.WriteU8(1);
    // The order from here on is the file format. ReadPmgSection takes the fields in the same order
    // and leaves out those its version lacks.
    AStream.WriteU8(d.Enabled() ? 1 : 0);
    AStream.WriteU8(d.CanvasEditEnabled() ? 1 : 0);
    AStream.WriteU8(PmgResolutionToByte(d.Resolution()));
    AStream.WriteU8(d.DisplayLineOffset());
    AStream.WriteU8(d.ActiveObjectKind() == TPmgObjectKind::pokMissile ? 1 : 0);
    // Clamped so the stored index names one of four objects; an index of 7 is written as 3 and a
    // negative one as 0.
    AStream.WriteU8(static_cast<std::uint8_t>(std::clamp(d.ActiveObjectIndex(), 0, 3)));
    AStream.WriteU8(d.BasePage());
    AStream.WriteU8(d.Priority());
    AStream.WriteU8(d.Gractl());
    AStream.WriteU8(d.Sdmctl());
    WriteQuad(AStream, d.PlayerColors());
    WriteQuad(AStream, d.PlayerHPos());
    WriteQuad(AStream, d.MissileHPos());
    WriteQuad(AStream, d.PlayerSize());
    AStream.WriteU8(d.MissileSize());
    WriteBools(AStream, d.PlayerVisible());
    WriteBools(AStream, d.MissileVisible());
    WriteBools(AStream, d.PlayerLocked());
    WriteBools(AStream, d.MissileLocked());
    // The players' rows follow one another without lengths, and the missiles' rows end the
    // section. The reader relies on PmgRowCount bytes for each block.
    for (const auto& player : d.Players()) AStream.WriteBytes(player);
    AStream.WriteBytes(d.Missiles());
}

void ReadPmgSection(TBinaryReader& AStream, TPmgDocument* ADocument, int AVersion)
{
    // Fields that an older version lacks keep the values this object starts with.
    TPmgDocument d;
    if (AStream.ReadU8(AppMessageDefault("Brakuje flagi danych PMG w projekcie.")) != 0) {
        d.SetEnabled(AStream.ReadU8(AppMessageDefault("Brakuje flagi wlaczenia PMG w projekcie.")) != 0);
        // The edit flag arrived in version 10, together with the active object further down.
        if (AVersion >= 10)
            d.SetCanvasEditEnabled(AStream.ReadU8(AppMessageDefault("Brakuje flagi edycji PMG w projekcie.")) != 0);
        const std::uint8_t resolutionByte =
            AStream.ReadU8(AppMessageDefault("Brakuje rozdzielczosci PMG w projekcie."));
        TPmgResolution resolution;
        // The byte is converted before it is used, and one without a matching resolution ends the
        // load.
        if (!PmgResolutionFromByte(resolutionByte, resolution))
            throw Exception(AppMessageTextFmt("Niepoprawna rozdzielczosc PMG w projekcie: %d.", {resolutionByte}));
        d.SetResolution(resolution);
        // Sits between the resolution and the active object. Reading it for a file before version
        // 18 would take a byte that belongs to the next field.
        if (AVersion >= 18)
            d.SetDisplayLineOffset(
                AStream.ReadU8(AppMessageDefault("Brakuje pionowego polozenia pamieci PMG w projekcie.")));
        if (AVersion >= 10) {
            const std::uint8_t kind =
                AStream.ReadU8(AppMessageDefault("Brakuje aktywnego rodzaju obiektu PMG w projekcie."));
            // Only 1 means a missile; other bytes are taken as a player and do not fail the load.
            d.SetActiveObjectKind(kind == 1 ? TPmgObjectKind::pokMissile : TPmgObjectKind::pokPlayer);
            // An index above 3 is lowered to 3, so it names one of the four objects whatever the
            // file holds.
            d.SetActiveObjectIndex(
                std::min<int>(AStream.ReadU8(AppMessageDefault("Brakuje aktywnego obiektu PMG w projekcie.")), 3));
        }
        d.SetBasePage(AStream.ReadU8(AppMessageDefault("Brakuje PMBASE w projekcie.")));
        d.SetPriority(AStream.ReadU8(AppMessageDefault("Brakuje PRIOR PMG w projekcie.")));
        d.SetGractl(AStream.ReadU8(AppMessageDefault("Brakuje GRACTL PMG w projekcie.")));
        d.SetSdmctl(AStream.ReadU8(AppMessageDefault("Brakuje SDMCTL PMG w projekcie.")));
        d.SetPlayerColors(ReadQuad(AStream, AppMessageDefault("Brakuje kolorow PMG w projekcie.")));
        d.SetPlayerHPos(ReadQuad(AStream, AppMessageDefault("Brakuje pozycji playerow PMG w projekcie.")));
        d.SetMissileHPos(ReadQuad(AStream, AppMessageDefault("Brakuje pozycji missiles PMG w projekcie.")));
        d.SetPlayerSize(ReadQuad(AStream, AppMessageDefault("Brakuje szerokosci playerow PMG w projekcie.")));
        d.SetMissileSize(AStream.ReadU8(AppMessageDefault("Brakuje szerokosci missiles PMG w projekcie.")));
        d.SetPlayerVisible(ReadBools(AStream, AppMessageDefault("Brakuje widocznosci playerow PMG w projekcie.")));
        d.SetMissileVisible(ReadBools(AStream, AppMessageDefault("Brakuje widocznosci missiles PMG w projekcie.")));
        d.SetPlayerLocked(ReadBools(AStream, AppMessageDefault("Brakuje blokad playerow PMG w projekcie.")));
        d.SetMissileLocked(ReadBools(AStream, AppMessageDefault("Brakuje blokad missiles PMG w projekcie.")));
        // The four players are read as one block, so a short file fails before any row is copied.
        const auto players =
            AStream.ReadSpan(4 * PmgRowCount, AppMessageDefault("Brakuje danych playera PMG w projekcie."));
        // Player p starts at p * PmgRowCount, so player 2 begins after the rows of players 0 and
        // 1.
        for (std::size_t p = 0; p < 4; ++p)
            std::copy_n(players.begin() + static_cast<std::ptrdiff_t>(p * PmgRowCount), PmgRowCount,
                        d.Players()[p].begin());
        const auto missiles =
            AStream.ReadSpan(PmgRowCount, AppMessageDefault("Brakuje danych missiles PMG w projekcie."));
        std::copy(missiles.begin(), missiles.end(), d.Missiles().begin());
    }
    // Reached only when the section was read to its end, so an exception above leaves the caller's
    // document unchanged.
    if (ADocument != nullptr) *ADocument = d;
}

// --- geometry -----------------------------------------------------------------------------------

void WriteScreenGeometry(TBinaryWriter& AStream, const TAtariScreenGeometry& AGeometry)
{
    // One byte for the width mode and four 16-bit margins, 9 bytes in all. There is no presence
    // flag and no version test, so this layout is the same for every file that holds it.
    AStream.WriteU8(PmgScreenWidthModeToByte(AGeometry.WidthMode));
    AStream.WriteU16(AGeometry.OverscanLeft);
    AStream.WriteU16(AGeometry.OverscanTop);
    AStream.WriteU16(AGeometry.OverscanRight);
    AStream.WriteU16(AGeometry.OverscanBottom);
}

// Takes the margins in the order left, top, right, bottom. They share one width, so swapping two
// of them would raise no error and only exchange their values.
TAtariScreenGeometry ReadScreenGeometry(TBinaryReader& AStream)
{
    TAtariScreenGeometry g;
    PmgScreenWidthModeFromByte(AStream.ReadU8(AppMessageDefault("Brakuje trybu szerokosci ekranu w projekcie.")),
                               g.WidthMode);
    g.OverscanLeft = AStream.ReadU16(AppMessageDefault("Brakuje lewego overscanu w projekcie."));
    g.OverscanTop = AStream.ReadU16(AppMessageDefault("Brakuje gornego overscanu w projekcie."));
    g.OverscanRight = AStream.ReadU16(AppMessageDefault("Brakuje prawego overscanu w projekcie."));
    g.OverscanBottom = AStream.ReadU16(AppMessageDefault("Brakuje dolnego overscanu w projekcie."));
    return g;
}

} // namespace orvik

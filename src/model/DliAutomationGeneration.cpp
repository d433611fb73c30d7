// Turning automations into DLI entries and merging them with the hand-made program.
#include "model/DliAutomation.h"

#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace orvik {

using enum TDliAutomationMergePolicy;
using enum TDliPmgRegister;

namespace {

// "The entry of line L": the first enabled entry on that line, appended when there is none.
class TLineEntries {
public:
    explicit TLineEntries(TDliColorProgram& program) : FProgram(program) { Rebuild(); }

    // Must run again after entries are deleted from the program, because the map would still point
    // at the removed ones. Where several enabled entries share a line, try_emplace keeps the first
    // and ignores the rest.
    void Rebuild()
    {
        FByLine.clear();
        for (int i = 0; i < FProgram.Count(); ++i) {
            TDliColorEntry& e = FProgram.GetEntry(i);
            if (e.Enabled) FByLine.try_emplace(e.Line, &e);
        }
    }

    // Appends without regard to line order, so the public functions that add entries through here
    // sort the program once they have finished.
    TDliColorEntry& FindOrAdd(std::uint16_t line)
    {
        auto it = FByLine.find(line);
        if (it != FByLine.end()) return *it->second;
        TDliColorEntry& e = FProgram.Add();
        e.Line = line;
        FByLine.emplace(line, &e);
        return e;
    }

private:
    TDliColorProgram& FProgram;
    // Raw pointers into FProgram, not owned. They must stay good while entries are added, and the
    // map must not be used again once the program has been sorted or had entries deleted.
    std::unordered_map<std::uint16_t, TDliColorEntry*> FByLine;
};

bool IsColorTarget(const TDliAutomationTarget& t) { return t.Kind == TDliAutomationTargetKind::datColorRegister; }

// Looks at the mask alone and not at Enabled, so callers test that separately.
bool EntrySets(const TDliColorEntry& e, const TDliAutomationTarget& t)
{
    return IsColorTarget(t) ? e.RegisterMask.Contains(t.ColorRegister) : e.PmgRegisterMask.Contains(t.PmgRegister);
}

std::uint8_t EntryValue(const TDliColorEntry& e, const TDliAutomationTarget& t)
{
    return IsColorTarget(t) ? e.RegisterValues[t.ColorRegister] : e.PmgRegisterValues[t.PmgRegister];
}

// Mask and value are written together: EntrySets goes by the mask, so a value without its mask bit
// would go unnoticed.
void SetEntryValue(TDliColorEntry& e, const TDliAutomationTarget& t, std::uint8_t value)
{
    if (IsColorTarget(t)) {
        e.RegisterMask.Include(t.ColorRegister);
        e.RegisterValues[t.ColorRegister] = value;
    } else {
        e.PmgRegisterMask.Include(t.PmgRegister);
        e.PmgRegisterValues[t.PmgRegister] = value;
    }
}

// The enabled manual entry whose value of the register holds on that line: manual entries on one
// line combine with the later one winning, so a collision must be checked against that entry and
// not merely the first entry of the line.
const TDliColorEntry* ManualEntrySetting(const TDliColorProgram* manual, int line, const TDliAutomationTarget& t)
{
    if (manual == nullptr) return nullptr;
    const TDliColorEntry* found = nullptr;
    // Runs to the end with no early exit, so that the last matching entry is the one returned.
    for (int i = 0; i < manual->Count(); ++i) {
        const TDliColorEntry& e = manual->GetEntry(i);
        if (e.Enabled && e.Line == line && EntrySets(e, t)) found = &e;
    }
    return found;
}

bool IsSizeRegister(TDliPmgRegister r)
{
    return r == dprSIZEP0 || r == dprSIZEP1 || r == dprSIZEP2 || r == dprSIZEP3 || r == dprSIZEM;
}

// Writes one automation's changes through the shared line map, track by track. When two tracks
// have the same target, the later track overwrites the earlier one on a shared line. Validation
// comes first, so an invalid automation throws before it has added anything, even if its range
// lies wholly below the last line.
void GenerateAutomationInto(const TDliAutomation& a, int lineCount, TLineEntries& entries, const TAtariPalette* palette)
{
    std::string error;
    if (!a.Validate(error)) throw EArgumentException(Format("%s: %s", {a.Name(), error}));
    const int s = a.StartLine();
    // The range is cut to the lines that exist: with 100 lines, an end line of 191 becomes 99.
    // Plain int also keeps line += step from wrapping as a 16-bit line number would.
    const int e = std::min<int>(a.EndLine(), lineCount - 1);
    if (s >= lineCount || e < s) return;
    const int step = a.Step();
    for (int t = 0; t < a.TrackCount(); ++t) {
        const TDliAutomationTrack& track = a.GetTrack(t);
        const TDliAutomationTarget& target = track.Target();
        std::optional<std::uint8_t> last;
        auto emit = [&](int line) {
            // Repetition changes only the line the value is read from; the entry itself still goes
            // on the output line.
            const int source = a.EvaluationLine(line);
            std::uint8_t value = 0;
            bool ok;
            if (IsColorTarget(target)) {
                ok = track.EvaluateColor(source, a.Interpolation(), a.ColorInterpolation(), palette, value,
                                         a.DitherStrength());
            } else {
                // Sizes of a path change at key points only: an interpolated size code means nothing.
                const bool stepwise = a.Kind() == TDliAutomationKind::dakPmgPath && IsSizeRegister(target.PmgRegister);
                ok = track.Evaluate(source, stepwise ? TDliAutomationInterpolation::daiStep : a.Interpolation(), value);
            }
            // Tested before FindOrAdd so that a track without points, or an unchanged value, does
            // not leave an empty entry behind.
            if (!ok || (last && *last == value)) return;
            SetEntryValue(entries.FindOrAdd(static_cast<std::uint16_t>(line)), target, value);
            last = value;
        };
        for (int line = s; line <= e; line += step) emit(line);
        if ((e - s) % step != 0) emit(e);
    }
}

// Generates one automation into an emptied program. A disabled automation gives an empty result
// and is not validated, so its errors cannot stop a merge.
void GenerateAlone(const TDliAutomation& a, int lineCount, TDliColorProgram& destination, const TAtariPalette* palette)
{
    destination.Clear();
    if (!a.Enabled() || lineCount <= 0) return;
    TLineEntries entries(destination);
    GenerateAutomationInto(a, lineCount, entries, palette);
    destination.SortByLine();
}

void RequireDestination(const TDliColorProgram* destination)
{
    if (destination == nullptr) throw EArgumentNilException("ADestination");
}

// Step 2: a replacing automation removes the manual values of its registers inside its range.
void ApplyReplacePolicy(const TDliAutomation& a, TDliColorProgram& destination)
{
    if (!a.Enabled() || a.MergePolicy() != dampReplace) return;
    // Goes backwards because Delete(i) shifts the later entries down; those have already been
    // handled.
    for (int i = destination.Count() - 1; i >= 0; --i) {
        TDliColorEntry& e = destination.GetEntry(i);
        if (!e.Enabled || e.Line < a.StartLine() || e.Line > a.EndLine()) continue;
        for (int t = 0; t < a.TrackCount(); ++t) {
            const TDliAutomationTarget& target = a.GetTrack(t).Target();
            if (IsColorTarget(target))
                e.RegisterMask.Exclude(target.ColorRegister);
            else
                e.PmgRegisterMask.Exclude(target.PmgRegister);
        }
        // An entry that no longer sets any register is dropped, so it does not remain as a change
        // that does nothing. This invalidates any TLineEntries built earlier on the same program.
        if (e.RegisterMask.IsEmpty() && e.PmgRegisterMask.IsEmpty()) destination.Delete(i);
    }
}

// Step 3: the automation's values go in, except where dampAdd meets a manual value.
void ApplyGenerated(const TDliAutomation& a, int automationIndex, const TDliColorProgram* manual, int lineCount,
                    TLineEntries& entries, const TAtariPalette* palette, std::vector<TDliAutomationConflict>* conflicts)
{
    // Generated apart from the merged program first, so that each value can be weighed against the
    // manual one before it goes in.
    TDliColorProgram generated;
    GenerateAlone(a, lineCount, generated, palette);
    for (int g = 0; g < generated.Count(); ++g) {
        const TDliColorEntry& ge = generated.GetEntry(g);
        if (!ge.Enabled) continue;
        for (int t = 0; t < a.TrackCount(); ++t) {
            const TDliAutomationTarget& target = a.GetTrack(t).Target();
            if (!EntrySets(ge, target)) continue;
            const std::uint8_t value = EntryValue(ge, target);
            // The check reads the untouched manual program, not the merged one. A value left by an
            // earlier automation is therefore no conflict and is overwritten, while a manual value
            // that a replacing automation stripped is still found here and put back.
            const TDliColorEntry* m = a.MergePolicy() == dampAdd ? ManualEntrySetting(manual, ge.Line, target) : nullptr;
            TDliColorEntry& d = entries.FindOrAdd(ge.Line);
            if (m != nullptr) {
                SetEntryValue(d, target, EntryValue(*m, target));
                if (conflicts != nullptr)
                    conflicts->push_back({automationIndex, t, ge.Line, target, EntryValue(*m, target), value});
            } else {
                // Reached for dampMerge and dampReplace, and for dampAdd where no manual entry
                // sets the register on this line. A manual value on the same line is overwritten;
                // under dampMerge those on lines without a generated entry stay.
                SetEntryValue(d, target, value);
            }
        }
    }
}

// Gives -1 when no track drives the register. The last match is taken because later tracks
// overwrite earlier ones on the same line.
int LastTrackFor(const TDliAutomation& a, TDliPmgRegister reg)
{
    int k = -1;
    for (int t = 0; t < a.TrackCount(); ++t) {
        const TDliAutomationTarget& target = a.GetTrack(t).Target();
        if (!IsColorTarget(target) && target.PmgRegister == reg) k = t;
    }
    return k;
}

} // namespace

// All enabled automations share one line map, so on a common line and register the later
// automation wins. Merge policies play no part here. If an invalid automation throws, the
// destination keeps what earlier ones added, still unsorted.
void GenerateDliProgram(const TDliAutomationCollection* collection, int lineCount, TDliColorProgram* destination,
                        const TAtariPalette* palette)
{
    RequireDestination(destination);
    destination->Clear();
    if (collection == nullptr || lineCount <= 0) return;
    TLineEntries entries(*destination);
    for (int i = 0; i < collection->Count(); ++i) {
        const TDliAutomation& a = collection->GetItem(i);
        if (a.Enabled()) GenerateAutomationInto(a, lineCount, entries, palette);
    }
    destination->SortByLine();
}

// Works in three steps: fold the manual entries, strip replaced registers, then add generated
// values. The destination must not be the manual program itself, as it is cleared before the
// manual entries are read.
void MergeDliAutomations(const TDliColorProgram* manual, const TDliAutomationCollection* collection, int lineCount,
                         TDliColorProgram* destination, const TAtariPalette* palette,
                         std::vector<TDliAutomationConflict>* conflicts)
{
    RequireDestination(destination);
    if (conflicts != nullptr) conflicts->clear();
    destination->Clear();
    TLineEntries entries(*destination);
    if (manual != nullptr)
        for (int i = 0; i < manual->Count(); ++i) {
            const TDliColorEntry& m = manual->GetEntry(i);
            if (!m.Enabled) continue;
            TDliColorEntry& d = entries.FindOrAdd(m.Line);
            for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
                if (m.RegisterMask.Contains(static_cast<TAtariColorRegister>(r))) {
                    d.RegisterMask.Include(static_cast<TAtariColorRegister>(r));
                    d.RegisterValues[r] = m.RegisterValues[r];
                }
            for (std::size_t r = 0; r < DliPmgRegisterCount; ++r)
                if (m.PmgRegisterMask.Contains(static_cast<TDliPmgRegister>(r))) {
                    d.PmgRegisterMask.Include(static_cast<TDliPmgRegister>(r));
                    d.PmgRegisterValues[r] = m.PmgRegisterValues[r];
                }
        }
    if (collection != nullptr) {
        // Every replace pass runs before any values go in; done one automation at a time, a later
        // replacing automation would also strip what earlier ones had generated.
        for (int i = 0; i < collection->Count(); ++i) ApplyReplacePolicy(collection->GetItem(i), *destination);
        // The replace pass may have deleted entries that the map still points at.
        entries.Rebuild();
        for (int i = 0; i < collection->Count(); ++i)
            ApplyGenerated(collection->GetItem(i), i, manual, lineCount, entries, palette, conflicts);
    }
    destination->SortByLine();
}

void MergeDliAutomation(const TDliColorProgram* manual, const TDliAutomation* automation, int lineCount,
                        TDliColorProgram* destination, const TAtariPalette* palette,
                        std::vector<TDliAutomationConflict>* conflicts)
{
    RequireDestination(destination);
    if (conflicts != nullptr) conflicts->clear();
    // Unlike the collection merge, this starts from a copy of the manual program, without folding
    // entries that share a line.
    destination->Assign(manual);
    if (automation == nullptr) return;
    ApplyReplacePolicy(*automation, *destination);
    // Built only after the replace pass, so the map never sees the entries it deletes.
    TLineEntries entries(*destination);
    ApplyGenerated(*automation, 0, manual, lineCount, entries, palette, conflicts);
    destination->SortByLine();
}

// The result points at one of the two arguments, so the caller must keep both alive while using
// it. AMerged is untouched when AManual is returned, and that may be null.
const TDliColorProgram* ScreenRenderDliProgram(const TDliColorProgram* AManual,
                                               const TDliAutomationCollection* AAutomations, int ALineCount,
                                               const TAtariPalette* APalette, TDliColorProgram& AMerged)
{
    if (AAutomations == nullptr || AAutomations->Count() == 0 || ALineCount <= 0) return AManual;
    MergeDliAutomations(AManual, AAutomations, ALineCount, &AMerged, APalette, nullptr);
    return &AMerged;
}

bool SameDliPmgRegisterSource(const TDliPmgRegisterSource& a, const TDliPmgRegisterSource& b)
{
    // Manual entries are compared by address, so two entries with equal contents still count as
    // different sources.
    return a.Kind == b.Kind && a.ManualEntry == b.ManualEntry && a.AutomationIndex == b.AutomationIndex &&
           a.TrackIndex == b.TrackIndex && a.Conflict == b.Conflict;
}

// Follows the same order as MergeDliAutomations, but records who sets the register on each line
// instead of the value. The results point into the manual program and are good only as long as its
// entries are.
void ResolveDliPmgRegisterSources(const TDliColorProgram* manual, const TDliAutomationCollection* collection,
                                  int lineCount, const TAtariPalette* palette,
                                  std::vector<TDliPmgRegisterSource>& sources, TDliPmgRegister reg)
{
    using enum TDliPmgRegisterSourceKind;
    sources.clear();
    if (lineCount <= 0) return;
    // One mark per line; dprsBase here means that nothing sets the register on that line.
    std::vector<TDliPmgRegisterSource> marks(static_cast<std::size_t>(lineCount));
    const TDliAutomationTarget target = TDliAutomationTarget::ForPmg(reg);

    if (manual != nullptr)
        for (int i = 0; i < manual->Count(); ++i) {
            const TDliColorEntry& e = manual->GetEntry(i);
            // The line check also guards the index into marks. A later entry on the same line
            // overwrites the mark, matching the rule that the later one wins.
            if (e.Enabled && e.Line < lineCount && e.PmgRegisterMask.Contains(reg))
                marks[e.Line] = {dprsManual, &e, -1, -1, false};
        }

    if (collection != nullptr) {
        for (int i = 0; i < collection->Count(); ++i) {
            const TDliAutomation& a = collection->GetItem(i);
            if (!a.Enabled() || a.MergePolicy() != dampReplace || LastTrackFor(a, reg) < 0) continue;
            const int from = std::clamp<int>(a.StartLine(), 0, lineCount);
            // The limits leave the loop empty for a range outside the screen: with 192 lines, a
            // range of 200 to 220 gives from 192 and to 191.
            const int to = std::clamp<int>(a.EndLine(), -1, lineCount - 1);
            for (int line = from; line <= to; ++line)
                if (marks[static_cast<std::size_t>(line)].Kind == dprsManual) marks[static_cast<std::size_t>(line)] = {};
        }
        for (int i = 0; i < collection->Count(); ++i) {
            const TDliAutomation& a = collection->GetItem(i);
            const int k = LastTrackFor(a, reg);
            if (!a.Enabled() || k < 0) continue;
            TDliColorProgram generated;
            GenerateAlone(a, lineCount, generated, palette);
            for (int g = 0; g < generated.Count(); ++g) {
                const TDliColorEntry& ge = generated.GetEntry(g);
                if (!ge.Enabled || ge.Line >= lineCount || !ge.PmgRegisterMask.Contains(reg)) continue;
                const TDliColorEntry* m = a.MergePolicy() == dampAdd ? ManualEntrySetting(manual, ge.Line, target) : nullptr;
                // On a conflict the source stays manual, yet the automation and track indexes are
                // filled in to show which track was held back.
                marks[ge.Line] = m != nullptr ? TDliPmgRegisterSource{dprsManual, m, i, k, true}
                                              : TDliPmgRegisterSource{dprsAutomation, nullptr, i, k, false};
            }
        }
    }

    sources.resize(static_cast<std::size_t>(lineCount));
    TDliPmgRegisterSource current;
    for (std::size_t line = 0; line < marks.size(); ++line) {
        if (marks[line].Kind != dprsBase) current = marks[line];
        sources[line] = current;
    }
}

} // namespace orvik

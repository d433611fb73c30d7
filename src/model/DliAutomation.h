#pragma once
// DLI automations: register changes over a range of lines described by key points per register
// (colour gradients and player/missile paths), their evaluation at a line, and how they become
// DLI entries merged with the hand-made ones.
#include "model/AtariColorRegisters.h"
#include "model/DliColorProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;

enum class TDliAutomationKind : std::uint8_t { dakColorGradient, dakPmgPath };
enum class TDliAutomationInterpolation : std::uint8_t { daiStep, daiLinear, daiSmoothStep, daiBezier };
enum class TDliAutomationColorInterpolation : std::uint8_t {
    daciLuminance, daciHueLuma, daciPaletteRgb, daciUniformSteps
};
enum class TDliAutomationMergePolicy : std::uint8_t { dampMerge, dampReplace, dampAdd };
enum class TDliAutomationRepeatMode : std::uint8_t { darmNone, darmLoop, darmPingPong };
enum class TDliAutomationTargetKind : std::uint8_t { datColorRegister, datPmgRegister };

// Only the register chosen by Kind matters.
struct TDliAutomationTarget {
    TDliAutomationTargetKind Kind = TDliAutomationTargetKind::datColorRegister;
    TAtariColorRegister ColorRegister = TAtariColorRegister::acrCOLPM0;
    TDliPmgRegister PmgRegister = TDliPmgRegister::dprHPOSP0;

    static TDliAutomationTarget ForColor(TAtariColorRegister reg);
    static TDliAutomationTarget ForPmg(TDliPmgRegister reg);
    bool Equals(const TDliAutomationTarget& other) const;
};

class TDliAutomationKeyPoint {
public:
    TDliAutomationKeyPoint(std::uint16_t line, std::uint8_t value) : Line(line), Value(value) {}
    // Raises EArgumentNilException for a null source.
    void Assign(const TDliAutomationKeyPoint* source);

    std::uint16_t Line;
    std::uint8_t Value;
};

// Key points sorted by line, no two on one line.
class TDliAutomationTrack {
public:
    explicit TDliAutomationTrack(const TDliAutomationTarget& target) : FTarget(target) {}
    TDliAutomationTrack(const TDliAutomationTrack&) = delete;
    TDliAutomationTrack& operator=(const TDliAutomationTrack&) = delete;

    const TDliAutomationTarget& Target() const { return FTarget; }
    void SetTarget(const TDliAutomationTarget& target) { FTarget = target; }
    int Count() const { return static_cast<int>(FPoints.size()); }
    // Raise EArgumentOutOfRangeException outside the list.
    const TDliAutomationKeyPoint& GetPoint(int index) const;
    const TDliAutomationKeyPoint& Points(int index) const { return GetPoint(index); }

    // A null source empties the points and keeps the target.
    void Assign(const TDliAutomationTrack* source);
    void Clear();
    // A point already on the line takes the value.
    const TDliAutomationKeyPoint& AddPoint(std::uint16_t line, std::uint8_t value);
    // Moving onto another point's line merges the two there.
    const TDliAutomationKeyPoint& UpdatePoint(int index, std::uint16_t line, std::uint8_t value);
    void DeletePoint(int index);

    // All three give false and 0 without points.
    bool Evaluate(int line, TDliAutomationInterpolation interpolation, std::uint8_t& value) const;
    bool EvaluateColor(int line, TDliAutomationInterpolation interpolation,
                       TDliAutomationColorInterpolation colorInterpolation, const TAtariPalette* palette,
                       std::uint8_t& value, std::uint8_t ditherStrength) const;

private:
    void SortPoints();

    TDliAutomationTarget FTarget;
    std::vector<std::unique_ptr<TDliAutomationKeyPoint>> FPoints;
};

class TDliAutomation {
public:
    TDliAutomation(TDliAutomationKind kind, std::string name) : FName(std::move(name)), FKind(kind) {}
    TDliAutomation(const TDliAutomation&) = delete;
    TDliAutomation& operator=(const TDliAutomation&) = delete;

    // A null source only frees the tracks; otherwise settings and tracks are copied.
    void Assign(const TDliAutomation* source);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TDliAutomationKind Kind() const { return FKind; }
    void SetKind(TDliAutomationKind v) { FKind = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    std::uint16_t StartLine() const { return FStartLine; }
    void SetStartLine(std::uint16_t v) { FStartLine = v; }
    std::uint16_t EndLine() const { return FEndLine; }
    void SetEndLine(std::uint16_t v) { FEndLine = v; }
    std::uint16_t Step() const { return FStep; }
    void SetStep(std::uint16_t v); // 0 becomes 1
    TDliAutomationInterpolation Interpolation() const { return FInterpolation; }
    void SetInterpolation(TDliAutomationInterpolation v) { FInterpolation = v; }
    TDliAutomationColorInterpolation ColorInterpolation() const { return FColorInterpolation; }
    void SetColorInterpolation(TDliAutomationColorInterpolation v) { FColorInterpolation = v; }
    std::uint8_t DitherStrength() const { return FDitherStrength; }
    void SetDitherStrength(std::uint8_t v); // at most 100
    TDliAutomationMergePolicy MergePolicy() const { return FMergePolicy; }
    void SetMergePolicy(TDliAutomationMergePolicy v) { FMergePolicy = v; }
    TDliAutomationRepeatMode RepeatMode() const { return FRepeatMode; }
    void SetRepeatMode(TDliAutomationRepeatMode v) { FRepeatMode = v; }
    std::uint16_t RepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(std::uint16_t v); // 1-64
    std::uint8_t PhasePercent() const { return FPhasePercent; }
    void SetPhasePercent(std::uint8_t v); // at most 99

    int TrackCount() const { return static_cast<int>(FTracks.size()); }
    // Raise EArgumentOutOfRangeException outside the list.
    TDliAutomationTrack& GetTrack(int index);
    const TDliAutomationTrack& GetTrack(int index) const;
    // The track of an equal target, or a new one.
    TDliAutomationTrack& AddTrack(const TDliAutomationTarget& target);
    void DeleteTrack(int index);

    // Moves to a new line range keeping the shape of every track.
    void RemapRange(std::uint16_t startLine, std::uint16_t endLine);
    // The source line an output line evaluates under repetition.
    int EvaluationLine(int outputLine) const;
    // The first problem found, in Polish; true when there is none.
    bool Validate(std::string& error) const;

private:
    std::string FName;
    TDliAutomationKind FKind;
    bool FEnabled = true;
    std::uint16_t FStartLine = 0;
    std::uint16_t FEndLine = 191;
    std::uint16_t FStep = 1;
    TDliAutomationInterpolation FInterpolation = TDliAutomationInterpolation::daiLinear;
    TDliAutomationColorInterpolation FColorInterpolation = TDliAutomationColorInterpolation::daciHueLuma;
    std::uint8_t FDitherStrength = 0;
    TDliAutomationMergePolicy FMergePolicy = TDliAutomationMergePolicy::dampMerge;
    TDliAutomationRepeatMode FRepeatMode = TDliAutomationRepeatMode::darmNone;
    std::uint16_t FRepeatCount = 1;
    std::uint8_t FPhasePercent = 0;
    std::vector<std::unique_ptr<TDliAutomationTrack>> FTracks;
};

class TDliAutomationCollection {
public:
    TDliAutomationCollection() = default;
    TDliAutomationCollection(const TDliAutomationCollection&) = delete;
    TDliAutomationCollection& operator=(const TDliAutomationCollection&) = delete;
    TDliAutomationCollection(TDliAutomationCollection&&) = default;
    TDliAutomationCollection& operator=(TDliAutomationCollection&&) = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raise EArgumentOutOfRangeException outside the list.
    TDliAutomation& GetItem(int index);
    const TDliAutomation& GetItem(int index) const;
    TDliAutomation& Items(int index) { return GetItem(index); }
    const TDliAutomation& Items(int index) const { return GetItem(index); }

    // A null source leaves the collection empty.
    void Assign(const TDliAutomationCollection* source);
    void Clear();
    TDliAutomation& Add(TDliAutomationKind kind, const std::string& name);
    // Raises EArgumentNilException for a null source.
    TDliAutomation& AddCopy(const TDliAutomation* source);
    void Delete(int index);

private:
    std::vector<std::unique_ptr<TDliAutomation>> FItems;
};

// The nearest even Atari colour code to an RGB colour by squared distance (lowest code on ties),
// and the nearest one showing a different colour (the best again, at the largest distance, when
// there is none).
void FindNearestAtariColors(const TAtariPalette& palette, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                            std::uint8_t& bestCode, std::int64_t& bestDistance, std::uint8_t& secondCode,
                            std::int64_t& secondDistance);

// A manual value kept where an automation wanted another (dampAdd).
struct TDliAutomationConflict {
    std::int32_t AutomationIndex = 0;
    std::int32_t TrackIndex = 0;
    std::uint16_t Line = 0;
    TDliAutomationTarget Target;
    std::uint8_t ManualValue = 0;
    std::uint8_t GeneratedValue = 0;
};

enum class TDliPmgRegisterSourceKind : std::uint8_t { dprsBase, dprsManual, dprsAutomation };

struct TDliPmgRegisterSource {
    TDliPmgRegisterSourceKind Kind = TDliPmgRegisterSourceKind::dprsBase;
    const TDliColorEntry* ManualEntry = nullptr; // not owned
    std::int32_t AutomationIndex = -1;
    std::int32_t TrackIndex = -1;
    bool Conflict = false;
};

// The entries every enabled automation produces. Raises EArgumentNilException for a null
// destination and EArgumentException ("name: problem") for an invalid enabled automation.
void GenerateDliProgram(const TDliAutomationCollection* collection, int lineCount, TDliColorProgram* destination,
                        const TAtariPalette* palette);
// The effective program of a manual program and one automation (conflicts carry index 0).
void MergeDliAutomation(const TDliColorProgram* manual, const TDliAutomation* automation, int lineCount,
                        TDliColorProgram* destination, const TAtariPalette* palette,
                        std::vector<TDliAutomationConflict>* conflicts);
// The effective program of a manual program and a whole collection.
void MergeDliAutomations(const TDliColorProgram* manual, const TDliAutomationCollection* collection, int lineCount,
                         TDliColorProgram* destination, const TAtariPalette* palette,
                         std::vector<TDliAutomationConflict>* conflicts);
// The program a screen is drawn and exported with: the hand-made entries with the automations
// merged in over ALineCount lines. AManual itself when there is nothing to merge, else AMerged,
// filled. Raises as MergeDliAutomations does.
const TDliColorProgram* ScreenRenderDliProgram(const TDliColorProgram* AManual,
                                               const TDliAutomationCollection* AAutomations, int ALineCount,
                                               const TAtariPalette* APalette, TDliColorProgram& AMerged);
bool SameDliPmgRegisterSource(const TDliPmgRegisterSource& a, const TDliPmgRegisterSource& b);
// Which source sets the register on every line.
void ResolveDliPmgRegisterSources(const TDliColorProgram* manual, const TDliAutomationCollection* collection,
                                  int lineCount, const TAtariPalette* palette,
                                  std::vector<TDliPmgRegisterSource>& sources, TDliPmgRegister reg);

} // namespace orvik

#include "mainwindow/coordinators/MainUndoNet.h"

#include "model/UndoManager.h"
#include "platform/AppText.h"

#include <utility>

namespace orvik {

namespace {

std::string StepsTakenBack(const std::vector<std::string>& ASteps)
{
    if (ASteps.size() == 1) return AppMessageTextFmt("Krok \"%s\" zostal cofniety.", {ASteps.front()});
    std::string names;
    for (const std::string& step : ASteps) names += (names.empty() ? "\"" : ", \"") + step + "\"";
    return AppMessageTextFmt("Kroki %s zostaly cofniete.", {names});
}

std::string JoinedNames(const std::vector<std::string>& ASteps)
{
    std::string names;
    for (const std::string& step : ASteps) names += (names.empty() ? "" : ", ") + step;
    return names;
}

// Saving and a colour picked change nothing a file limit counts; the history goes with undo, redo
// and a document replaced.
constexpr TEditorSessionChangeParts MeasuredParts = {
    TEditorSessionChangePart::escImage,         TEditorSessionChangePart::escMask,
    TEditorSessionChangePart::escCharacterData, TEditorSessionChangePart::escTileData,
    TEditorSessionChangePart::escDli,           TEditorSessionChangePart::escPmg,
    TEditorSessionChangePart::escScreenContext, TEditorSessionChangePart::escMode,
    TEditorSessionChangePart::escGeometry,      TEditorSessionChangePart::escHistory};

// What the save refuses after the steps that it did not before them (or by more); none when the
// steps may stay.
std::optional<std::string> UndoNetReason(const std::optional<TProjectFileVerdict>& ABefore,
                                         const TProjectFileVerdict& AAfter)
{
    if (!ABefore || !ABefore->Refuses()) return ProjectFileVerdictReason(AAfter);
    return ProjectFileVerdictWorsening(*ABefore, AAfter);
}

} // namespace

std::optional<std::string> UndoNetRefusal(const std::optional<TProjectFileVerdict>& ABefore,
                                          const TProjectFileVerdict& AAfter, const std::vector<std::string>& ASteps)
{
    if (ABefore && ABefore->Refuses()) {
        // The project was refused before the steps: a total they made larger is named as a step
        // held to the room it had.
        if (std::optional<std::string> growth =
                ProjectFileGrowthRefusal(ABefore->Totals, AAfter.Totals - ABefore->Totals, JoinedNames(ASteps)))
            return growth;
    }
    const std::optional<std::string> reason = UndoNetReason(ABefore, AAfter);
    if (!reason) return std::nullopt;
    return StepsTakenBack(ASteps) + " " + AppMessageText("Projektu nie daloby sie zapisac.") + "\n" + *reason;
}

std::string UndoNetKeptText(const std::string& AReason, const std::vector<std::string>& ASteps)
{
    std::string names;
    for (const std::string& step : ASteps) names += (names.empty() ? "\"" : ", \"") + step + "\"";
    return AppMessageTextFmt("Nie mozna bylo cofnac: %s. Projektu nie da sie zapisac, dopoki tego nie cofniesz "
                             "(Cofnij) albo nie usuniesz lub nie poprawisz tego, co nie miesci sie w pliku:",
                             {names}) +
           "\n" + AReason;
}

TMainUndoNet::TMainUndoNet(TEditorSession& ASession)
    : FSession(ASession), FSelf(std::make_shared<TMainUndoNet*>(this))
{
    FSubscription = FSession.Subscribe([this](const TEditorSessionChange& AChange) {
        // A change inside a step is measured after it; one outside a step (undo, redo, a file
        // opened) leaves the last measure behind.
        if (!FSession.HasOpenUndoSteps() && AChange.Affects(MeasuredParts)) FBefore.reset();
    });
}

void TMainUndoNet::Configure(const TMainUndoNetPort& APort) { FPort = APort; }

int TMainUndoNet::Level() const { return FPort.ModalLevel ? FPort.ModalLevel() : 0; }

void TMainUndoNet::Post()
{
    if (FPosted || !FPort.Post) return;
    FPosted = true;
    FPort.Post([self = std::weak_ptr<TMainUndoNet*>(FSelf)] {
        const std::shared_ptr<TMainUndoNet*> net = self.lock();
        if (!net) return;
        (*net)->FPosted = false;
        (*net)->Check();
    });
}

void TMainUndoNet::StepOpened()
{
    const int level = Level();
    if (!FOpenLevel || level < *FOpenLevel) FOpenLevel = level;
    // The push comes before the change: the project is still as the step found it. The hook runs
    // inside a push and must not raise: a project that cannot be measured is taken as within.
    if (!FBefore) {
        try {
            FBefore = Judge();
        } catch (...) {
            FBefore.reset();
        }
    }
    Post();
}

void TMainUndoNet::TakeBackRefused(const std::string& AReason, const std::vector<std::string>& ASteps)
{
    bool taken = false;
    try {
        taken = FPort.TakeBackOpenSteps && FPort.TakeBackOpenSteps();
    } catch (...) {
        FSession.CloseUndoSteps();
        FBefore.reset();
        throw;
    }
    if (!taken) {
        // Nowhere to take them back to: they stay, and the reason is said all the same.
        FSession.CloseUndoSteps();
        FBefore.reset();
        AppMessageDlg(AReason, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    FBefore.reset();
    AppMessageDlg(StepsTakenBack(ASteps) + " " + AReason, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

TProjectFileVerdict TMainUndoNet::Judge() { return JudgeProjectFile(FSession, &FCache); }

void TMainUndoNet::Hold() { ++FHolds; }

void TMainUndoNet::Release()
{
    if (FHolds == 0 || --FHolds > 0 || !FWaitingForRelease) return;
    FWaitingForRelease = false;
    Post();
}

void TMainUndoNet::WorkMayHaveEnded()
{
    // The posted check asks again, once the handler that told has let the work go.
    if (!std::exchange(FWaitingForWork, false)) return;
    Post();
}

void TMainUndoNet::ModalEnded()
{
    if (!FWaitingForModalEnd || !FOpenLevel || Level() > *FOpenLevel) return;
    FWaitingForModalEnd = false;
    Post();
}

std::vector<std::string> TMainUndoNet::OpenStepNames() const
{
    std::vector<std::string> names;
    for (const TUndoState* state : FSession.OpenUndoSteps()) names.push_back(state->Description);
    return names;
}

void TMainUndoNet::Check()
{
    if (!FSession.HasOpenUndoSteps()) {
        // Undone before the check came: what the project holds now was not judged.
        if (FOpenLevel) FBefore.reset();
        FSession.CloseUndoSteps();
        FOpenLevel.reset();
        FWaitingForModalEnd = false;
        FWaitingForRelease = false;
        FWaitingForWork = false;
        return;
    }
    // The step's work is still going (its progress shown, a modal run inside it): it is not over.
    if (FHolds > 0) {
        FWaitingForRelease = true;
        return;
    }
    if (FOpenLevel && Level() > *FOpenLevel) {
        FWaitingForModalEnd = true;
        return;
    }
    // A stroke still drawn: its later points belong to its step.
    if (FPort.StepWorkGoing && FPort.StepWorkGoing()) {
        FWaitingForWork = true;
        return;
    }
    FOpenLevel.reset();
    FWaitingForModalEnd = false;
    FWaitingForWork = false;
    const std::vector<std::string> steps = OpenStepNames();
    if (const std::optional<std::string> failure = FSession.OpenUndoStepsRefusal()) {
        TakeBackRefused(*failure, steps);
        return;
    }
    TProjectFileVerdict after;
    bool taken = false;
    std::optional<std::string> refusal;
    try {
        after = Judge();
        refusal = UndoNetRefusal(FBefore, after, steps);
        if (refusal) taken = FPort.TakeBackOpenSteps && FPort.TakeBackOpenSteps();
    } catch (...) {
        // The steps stay as they are, and the error is told by whoever runs the check.
        FSession.CloseUndoSteps();
        FBefore.reset();
        throw;
    }
    if (!taken) {
        // Within the limits, or nowhere to take the steps back to: they stay, and a project the
        // save refuses is said so with the way back.
        FSession.CloseUndoSteps();
        const std::optional<std::string> reason = refusal ? UndoNetReason(FBefore, after) : std::nullopt;
        FBefore = std::move(after);
        if (reason) AppMessageDlg(UndoNetKeptText(*reason, steps), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    FBefore = Judge();
    AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace orvik

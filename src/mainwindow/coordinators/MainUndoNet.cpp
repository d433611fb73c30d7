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

} // namespace

std::optional<std::string> UndoNetRefusal(const std::optional<TProjectFileTotals>& ABefore,
                                          const TProjectFileTotals& AAfter, const std::vector<std::string>& ASteps)
{
    if (!ABefore || !ProjectFileLimitExcess(*ABefore)) {
        const std::optional<std::string> excess = ProjectFileLimitExcess(AAfter);
        if (!excess) return std::nullopt;
        return StepsTakenBack(ASteps) + " " + *excess;
    }
    // The project was beyond a limit before the steps: only a total they made larger counts.
    return ProjectFileGrowthRefusal(*ABefore, AAfter - *ABefore, JoinedNames(ASteps));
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
            FBefore = MeasureProjectFile(FSession);
        } catch (...) {
            FBefore.reset();
        }
    }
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
        // Undone before the check came: what the project holds now was not measured.
        if (FOpenLevel) FBefore.reset();
        FSession.CloseUndoSteps();
        FOpenLevel.reset();
        FWaitingForModalEnd = false;
        return;
    }
    // A modal run inside the step is still going: the step is not over.
    if (FOpenLevel && Level() > *FOpenLevel) {
        FWaitingForModalEnd = true;
        return;
    }
    FOpenLevel.reset();
    FWaitingForModalEnd = false;
    TProjectFileTotals after;
    bool taken = false;
    std::optional<std::string> refusal;
    try {
        after = MeasureProjectFile(FSession);
        refusal = UndoNetRefusal(FBefore, after, OpenStepNames());
        if (refusal) taken = FPort.TakeBackOpenSteps && FPort.TakeBackOpenSteps();
    } catch (...) {
        // The steps stay as they are, and the error is told by whoever runs the check.
        FSession.CloseUndoSteps();
        FBefore.reset();
        throw;
    }
    if (!taken) {
        // Within the limits, or nowhere to take the steps back to: they stay.
        FSession.CloseUndoSteps();
        FBefore = after;
        return;
    }
    FBefore = MeasureProjectFile(FSession);
    AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace orvik

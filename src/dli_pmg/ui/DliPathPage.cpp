// The P/M path page of the DLI controller: the selected path's fields, its lead point editor, the
// colour, size and follower options, and the point operations the canvas path editor calls.
#include "dli_pmg/ui/DliColorDialogController.h"

#include "dli_pmg/DliAutomationEditing.h"
#include "dli_pmg/ui/DliPageSupport.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "shell/ui/PalettePicker.h"

#include <QTabWidget>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace orvik {

// Edits the selected path from two sides: handlers of the page's own controls, and point calls on
// the controller such as MovePathPoint. Track 0 of the path is the lead; colour, size and follower
// tracks are looked up in the same path, and colour and size points belong to the lead point with
// the same index. An edit first returns if FUpdating is set or nothing would change, then calls
// BeforeChange, alters the model and ends in Finish. Refreshes run the other way, from model to
// widgets, inside TUpdatingScope, so the signals they raise are not taken for edits. The selected
// point is the controller's FPathGraphPointIndex, shared by the page and the OnPathEditor
// listener.
struct TDliPathPage : dlipage::TAutomationPage {
    explicit TDliPathPage(TDliColorDialogController& AOwner) : TAutomationPage(AOwner, "DliPath") {}

    QLabel* TargetLabel = nullptr;
    QComboBox* TargetCombo = nullptr;
    QLabel* PointLineLabel = nullptr;
    QLineEdit* PointLineEdit = nullptr;
    TUpDown* PointLineUpDown = nullptr;
    QLabel* PointHPosLabel = nullptr;
    QLineEdit* PointHPosEdit = nullptr;
    TUpDown* PointHPosUpDown = nullptr;
    QCheckBox* ColorEnabledCheck = nullptr;
    TColorSwatch* PointColorPanel = nullptr;
    QLabel* PointColorLabel = nullptr;
    QCheckBox* SizeEnabledCheck = nullptr;
    QComboBox* PointSizeCombo = nullptr;
    std::array<QLabel*, 4> FollowerHeaders{};
    std::array<QCheckBox*, 8> FollowerChecks{};
    std::array<QLineEdit*, 8> FollowerOffsetEdits{};
    std::array<TUpDown*, 8> FollowerOffsetUpDowns{};
    // The code the swatch shows: the point's own colour, or the one in effect on its line when
    // there is no colour point. It is 0 without a valid point.
    std::uint8_t PointColorCode = 0;

    TDliAutomation* Path() const { return Owner.SelectedPath(); }
    // The lead of a selected path, or nullptr.
    TDliAutomationTrack* Lead() const
    {
        TDliAutomation* path = Path();
        return path != nullptr && path->TrackCount() > 0 ? &path->GetTrack(0) : nullptr;
    }
    // Returns a reference, so SelectLine can write the controller's index through it. The value is
    // -1 when no point is selected.
    int& PointIndex() { return Owner.FPathGraphPointIndex; }
    // The index is kept apart from the lead, so it has to be checked against the current count
    // before use: with three points 0 to 2 pass, while -1 and 3 fail.
    bool PointValid() const
    {
        const TDliAutomationTrack* lead = Lead();
        return lead != nullptr && Owner.FPathGraphPointIndex >= 0 && Owner.FPathGraphPointIndex < lead->Count();
    }

    void Build(QWidget* APage);
    void RefreshFollowers();
    void RefreshPointEditor();
    void Finish(TDliAutomation* APath, int ASelectLine);
    void SelectLine(int ALine);

    void ControlChanged();
    void PointChanged();
    void MovePoint(int AIndex, int ALine, int AValue);
    void ColorEnabledChanged();
    void PointColorClick();
    void SizeEnabledChanged();
    void PointSizeChanged();
    void FollowerEnabledChanged(int AObject);
    void FollowerOffsetChanged(int AObject);
};

namespace dli_path_page_cpp {

using namespace dlipage;

// The position is the object number used throughout the page: 0 to 3 are players, 4 to 7 missiles.
// The captions also become part of the follower controls' object names.
constexpr const char* ObjectCaptions[8] = {"P0", "P1", "P2", "P3", "M0", "M1", "M2", "M3"};

// The size codes behind the combo's items: normal, double, quad.
int SizeCodeOfItem(int AItem) { return AItem == 1 ? 1 : AItem == 2 ? 3 : 0; }
// Reverse of SizeCodeOfItem: codes 0, 1 and 3 give items 0, 1 and 2. Code 2 has no item of its own
// and is shown as normal.
int ItemOfSizeCode(int ACode) { return ACode == 1 ? 1 : ACode == 3 ? 2 : 0; }

} // namespace dli_path_page_cpp

// Creates and fills all controls first and connects the handlers last, so filling a combo here
// cannot reach a handler while later controls are still null.
void TDliPathPage::Build(QWidget* APage)
{
    using namespace dli_path_page_cpp;
    MakeEnabledCheck(APage);
    TargetLabel = MakeLabel(APage, "DliPathTargetLabel", AppText("dli.path.target", "Obiekt P/M"));
    TargetCombo = MakeCombo(APage, "DliPathTargetCombo");
    // Items go in by object number, so the combo's index is the object itself; ControlChanged
    // reads it that way without a lookup.
    for (int object = 0; object < 8; ++object)
        TargetCombo->addItem(dli_ui::Qs(DliPmgRegisterName(DliObjectHposRegister(object))));
    MakeStepAndInterpolation(APage, {AppText("dli.path.interpolation.bezier", "Beziera")});
    MakeMergePolicy(APage);
    PointLineLabel = MakeLabel(APage, "DliPathPointLineLabel", AppText("dli.gradient.point_line", "Linia"));
    PointLineEdit = MakeEdit(APage, "DliPathPointLineEdit");
    // The 0 to 0 range only holds until RefreshPointEditor sets 0 to MaxLine. The follower offsets
    // below start the same way and get their range in RefreshFollowers.
    PointLineUpDown = MakeUpDown(APage, "DliPathPointLineUpDown", PointLineEdit, 0, 0);
    PointHPosLabel = MakeLabel(APage, "DliPathPointHPosLabel", "HPOS");
    PointHPosEdit = MakeEdit(APage, "DliPathPointHPosEdit");
    PointHPosUpDown = MakeUpDown(APage, "DliPathPointHPosUpDown", PointHPosEdit, 0, 255);
    ColorEnabledCheck = MakeCheck(APage, "DliPathColorEnabledCheck", AppText("dli.path.color", "Kolor"));
    PointColorPanel = MakeSwatch(APage, "DliPathPointColorPanel");
    PointColorLabel = MakeLabel(APage, "DliPathPointColorLabel", "$00");
    SizeEnabledCheck = MakeCheck(APage, "DliPathSizeEnabledCheck", AppText("dli.path.size", "Rozmiar"));
    PointSizeCombo = MakeCombo(APage, "DliPathPointSizeCombo");
    FillCombo(PointSizeCombo, {AppText("pmg.width.normal", "normal"), AppText("pmg.width.double", "double"),
                               AppText("pmg.width.quad", "quad")});
    FollowerHeaders[0] =
        MakeLabel(APage, "DliPathFollowersObjectsLabel", AppText("dli.path.followers.objects", "Obiekty"));
    FollowerHeaders[1] =
        MakeLabel(APage, "DliPathFollowersOffsetLabel", AppText("dli.path.followers.offset", "Offset HPOS"));
    FollowerHeaders[2] =
        MakeLabel(APage, "DliPathFollowersObjects2Label", AppText("dli.path.followers.objects", "Obiekty"));
    FollowerHeaders[3] =
        MakeLabel(APage, "DliPathFollowersOffset2Label", AppText("dli.path.followers.offset", "Offset HPOS"));
    for (int object = 0; object < 8; ++object) {
        const std::string caption = ObjectCaptions[object];
        const std::string follower = Prefix + "Follower" + caption;
        FollowerChecks[object] = MakeCheck(APage, (follower + "Check").c_str(), caption);
        FollowerOffsetEdits[object] = MakeEdit(APage, (follower + "OffsetEdit").c_str());
        FollowerOffsetUpDowns[object] =
            MakeUpDown(APage, (follower + "OffsetUpDown").c_str(), FollowerOffsetEdits[object], 0, 0);
        SetComponentTag(FollowerChecks[object], object);
        SetComponentTag(FollowerOffsetEdits[object], object);
        SetComponentTag(FollowerOffsetUpDowns[object], object);
    }
    MakeRepeat(APage, AppText("dli.path.repeat_mode", "Powtarzanie"), AppText("dli.path.repeat_count", "Cykle"),
               AppText("dli.path.phase", "Faza (%)"));

    // The shared settings and the target combo lead to one handler, which reads them all again, so
    // it does not matter which of them changed.
    SettingControls().Connect(&Owner, [this] { ControlChanged(); });
    GuardedConnect(TargetCombo, &QComboBox::currentIndexChanged, &Owner, [this] { ControlChanged(); });
    // editingFinished comes on Enter or when focus leaves, not at each key, so a half-typed number
    // is not applied to the path.
    for (QLineEdit* edit : {PointLineEdit, PointHPosEdit})
        GuardedConnect(edit, &QLineEdit::editingFinished, &Owner, [this] { PointChanged(); });
    for (TUpDown* upDown : {PointLineUpDown, PointHPosUpDown})
        upDown->OnClick = [this](TUpDown*, int) { PointChanged(); };
    GuardedConnect(ColorEnabledCheck, &QCheckBox::toggled, &Owner, [this] { ColorEnabledChanged(); });
    PointColorPanel->OnClick = [this](TColorSwatch*) { PointColorClick(); };
    GuardedConnect(SizeEnabledCheck, &QCheckBox::toggled, &Owner, [this] { SizeEnabledChanged(); });
    GuardedConnect(PointSizeCombo, &QComboBox::currentIndexChanged, &Owner, [this] { PointSizeChanged(); });
    // Each lambda captures its own copy of the object number, so eight sets of controls can share
    // two handlers.
    for (int object = 0; object < 8; ++object) {
        GuardedConnect(FollowerChecks[object], &QCheckBox::toggled, &Owner,
                         [this, object] { FollowerEnabledChanged(object); });
        GuardedConnect(FollowerOffsetEdits[object], &QLineEdit::editingFinished, &Owner,
                         [this, object] { FollowerOffsetChanged(object); });
        FollowerOffsetUpDowns[object]->OnClick = [this, object](TUpDown*, int) { FollowerOffsetChanged(object); };
    }
}

// Shows for each object whether it follows the lead. For a path on P1 with P2 following, P1 is
// ticked but locked, P2 is ticked with its offset open for editing, and the other six can be
// ticked but show a disabled offset of 0. Call it inside TUpdatingScope, since SetChecked would
// otherwise reach FollowerEnabledChanged.
void TDliPathPage::RefreshFollowers()
{
    using namespace dli_path_page_cpp;
    const TDliAutomation* path = Path();
    const TDliAutomationTrack* lead = Lead();
    const bool points = lead != nullptr && lead->Count() > 0;
    const int object = path != nullptr ? DliPathObject(*path) : -1;
    int minimum = 0, maximum = 0;
    // The range is worked out once for the path and given to all eight offsets. Without lead
    // points it stays 0 to 0.
    if (points) DliPathOffsetRange(*path, minimum, maximum);
    for (int i = 0; i < 8; ++i) {
        const int track = path != nullptr ? DliPathFollowerTrack(*path, i) : -1;
        const bool follows = points && i != object && track >= 0;
        FollowerChecks[i]->setEnabled(points && i != object);
        SetChecked(FollowerChecks[i], points && (i == object || track >= 0));
        FollowerOffsetEdits[i]->setEnabled(follows);
        FollowerOffsetUpDowns[i]->setEnabled(follows);
        FollowerOffsetUpDowns[i]->SetRange(minimum, maximum);
        const int offset = i != object && track >= 0 ? DliPathFollowerOffset(*path, track) : 0;
        ShowNumber(FollowerOffsetEdits[i], FollowerOffsetUpDowns[i], offset);
    }
}

// Shows the selected lead point with its colour and size, or blanks when no point is valid. It
// does not guard against its own signals: callers open a TUpdatingScope first.
void TDliPathPage::RefreshPointEditor()
{
    using namespace dli_path_page_cpp;
    TDliAutomation* path = Path();
    const bool valid = PointValid();
    for (QWidget* control : std::initializer_list<QWidget*>{PointLineEdit, PointLineUpDown, PointHPosEdit,
                                                            PointHPosUpDown, ColorEnabledCheck, SizeEnabledCheck})
        control->setEnabled(valid);
    PointLineUpDown->SetRange(0, Owner.MaxLine);
    const int colorTrack = path != nullptr ? DliPathColorTrack(*path) : -1;
    const int sizeTrack = path != nullptr ? DliPathSizeTrack(*path) : -1;
    SetChecked(ColorEnabledCheck, valid && colorTrack >= 0);
    SetChecked(SizeEnabledCheck, valid && sizeTrack >= 0);
    const int i = PointIndex();
    // The lead's index is used in the colour and size tracks too, so their own counts are checked
    // in case they hold fewer points. Testing valid first also keeps a null path or an index of -1
    // from getting as far as GetTrack.
    const bool colorPoint = valid && colorTrack >= 0 && i < path->GetTrack(colorTrack).Count();
    const bool sizePoint = valid && sizeTrack >= 0 && i < path->GetTrack(sizeTrack).Count();
    PointColorPanel->setEnabled(colorPoint);
    PointSizeCombo->setEnabled(sizePoint);
    if (!valid) {
        SetEditText(PointLineEdit, QString());
        SetEditText(PointHPosEdit, QString());
        PointColorCode = 0;
        SetComboIndex(PointSizeCombo, -1);
    } else {
        const TDliAutomationKeyPoint& point = Lead()->GetPoint(i);
        ShowNumber(PointLineEdit, PointLineUpDown, point.Line);
        ShowNumber(PointHPosEdit, PointHPosUpDown, point.Value);
        const int object = DliPathObject(*path);
        // Without a colour point the swatch still shows something useful: the colour register in
        // effect on that line. The panel stays disabled then, as there is no point to edit.
        if (colorPoint)
            PointColorCode = path->GetTrack(colorTrack).GetPoint(i).Value;
        else if (object >= 0)
            PointColorCode = Owner.EffectiveRegistersForLine(point.Line)[DliObjectColorRegister(object)];
        else
            PointColorCode = 0;
        // The track stores register values, not size codes, so the object is needed to get the
        // code out: the four missiles share the SIZEM register, two bits each.
        const int code = sizePoint && object >= 0 ? DliObjectSizeCode(object, path->GetTrack(sizeTrack).GetPoint(i).Value)
                                                  : 0;
        SetComboIndex(PointSizeCombo, ItemOfSizeCode(code));
    }
    PointColorPanel->SetColor(Owner.Palette != nullptr ? Owner.Palette->Color(PointColorCode) : TColor{0});
    PointColorLabel->setText(HexByte(PointColorCode));
}

// Common end of an edit, called after the model has changed. The point is selected first, because
// RefreshPathEditor checks and shows that index; listeners hear of the change last, when list and
// editor already agree with the model. An ASelectLine of -1 leaves the index as it is. FUpdating
// must be clear here, or RefreshPathEditor returns without doing anything.
void TDliPathPage::Finish(TDliAutomation* APath, int ASelectLine)
{
    if (ASelectLine >= 0) SelectLine(ASelectLine);
    Owner.RefreshPathList(APath);
    Owner.RefreshPathEditor();
    Owner.NotifyChanged();
}

// Finds the point by line, so a caller need not know at which index an added or moved point ended
// up. If no point lies on the line, the old index stays.
void TDliPathPage::SelectLine(int ALine)
{
    const TDliAutomationTrack* lead = Lead();
    for (int i = 0; lead != nullptr && i < lead->Count(); ++i)
        if (lead->GetPoint(i).Line == ALine) PointIndex() = i;
}

void TDliColorDialogController::BuildPathPage(QWidget* APage) { BuildPage(FPathPage, APage); }

void TDliColorDialogController::FreePathPage() { FreePage(FPathPage); }

// The wide form puts everything at fixed coordinates and ignores ATop and AInnerWidth; the narrow
// form stacks controls downwards from ATop in one column. Both return the bottom of the page, and
// without a page ATop comes back unchanged.
int TDliColorDialogController::LayoutPathPage(QWidget* APage, int AInnerWidth, bool AWide, int ATop)
{
    using namespace dli_path_page_cpp;
    if (FPathPage == nullptr || APage == nullptr) return ATop;
    TDliPathPage& p = *FPathPage;
    if (AWide) {
        const int bottom = p.PlaceWideEnds();
        PlaceRow({{p.TargetLabel, p.TargetCombo, nullptr, 382, 126, true},
                  {p.StepLabel, p.StepEdit, p.StepUpDown, 620, 58, false}},
                 262, 36);
        PlaceRow({{p.InterpolationLabel, p.InterpolationCombo, nullptr, 382, 126, true},
                  {p.MergePolicyLabel, p.MergePolicyCombo, nullptr, 620, 112, true}},
                 262, 70);
        PlaceRow({{p.PointLineLabel, p.PointLineEdit, p.PointLineUpDown, 322, 58, false},
                  {p.PointHPosLabel, p.PointHPosEdit, p.PointHPosUpDown, 478, 58, false}},
                 262, 110);
        // The swatch and the size list stand right of the wider of the two checks.
        const int checks = std::max({66, p.ColorEnabledCheck->sizeHint().width(), p.SizeEnabledCheck->sizeHint().width()});
        const int right = 560 + checks + 2;
        p.ColorEnabledCheck->setGeometry(560, 108, checks, 22);
        p.PointColorPanel->setGeometry(right, 106, 40, 24);
        p.PointColorLabel->setGeometry(right + 46, 110, 58, 18);
        p.SizeEnabledCheck->setGeometry(560, 144, checks, 22);
        // With checks at its minimum of 66, right is 628 and the list gets 104, ending at 732.
        // Once a translated caption needs more than 90, the minimum of 80 wins and the list runs
        // past 732.
        p.PointSizeCombo->setGeometry(right, 138, std::max(80, 732 - right), 24);
        p.FollowerHeaders[0]->setGeometry(262, 180, 60, 18);
        p.FollowerHeaders[1]->setGeometry(324, 180, 170, 18);
        p.FollowerHeaders[2]->setGeometry(498, 180, 60, 18);
        p.FollowerHeaders[3]->setGeometry(560, 180, 170, 18);
        for (int i = 0; i < 8; ++i) {
            // Four rows to a group: object 5 (M1) lands in the second group and second row, at x =
            // 262 + 236 = 498 and y = 198 + 28 = 226.
            const int x = 262 + 236 * (i / 4), y = 198 + 28 * (i % 4);
            p.FollowerChecks[i]->setGeometry(x, y, 54, 22);
            PlaceNumber(p.FollowerOffsetEdits[i], p.FollowerOffsetUpDowns[i], x + 62, y, 68);
        }
        return bottom;
    }
    TAutomationPage::TColumn column = p.BeginColumn(AInnerWidth, ATop, p.TargetLabel, p.TargetCombo);
    // These names are bound to the column's own members, not copies. Adding to y below therefore
    // moves the position that EndColumn gets at the end.
    auto& [left, width, number, y] = column;
    column.Field(p.MergePolicyLabel, p.MergePolicyCombo, nullptr, width);
    column.Field(p.PointLineLabel, p.PointLineEdit, p.PointLineUpDown, number);
    column.Field(p.PointHPosLabel, p.PointHPosEdit, p.PointHPosUpDown, number);
    p.ColorEnabledCheck->setGeometry(left, y, 80, 22);
    p.PointColorPanel->setGeometry(left + 86, y - 1, 40, 24);
    p.PointColorLabel->setGeometry(left + 132, y + 2, 58, 18);
    y += 30;
    p.SizeEnabledCheck->setGeometry(left, y, 80, 22);
    p.PointSizeCombo->setGeometry(left + 86, y - 1, std::max(80, std::min(width - 86, 120)), 24);
    y += 34;
    // The two follower groups side by side when they fit.
    const int columns = width >= 300 ? 2 : 1;
    // Takes one gap of 12 off for two columns and none for one. A width of 300 gives (300 - 24 +
    // 12) / 2 = 144 each, with the second column starting 156 to the right; a width of 200 gives a
    // single column of 200.
    const int columnWidth = std::max(120, (width - 12 * columns + 12) / columns);
    for (int group = 0; group < 2; ++group) {
        const int x = left + (columns == 2 ? group * (columnWidth + 12) : 0);
        // A group is 138 high: 18 for the header, four rows of 28 and 8 below. Stacked, the second
        // group starts 138 lower; side by side both share the same top.
        const int top = y + (columns == 2 ? 0 : group * (18 + 4 * 28 + 8));
        p.FollowerHeaders[2 * group]->setGeometry(x, top, 60, 18);
        p.FollowerHeaders[2 * group + 1]->setGeometry(x + 62, top, std::max(40, columnWidth - 62), 18);
        for (int k = 0; k < 4; ++k) {
            const int i = group * 4 + k;
            p.FollowerChecks[i]->setGeometry(x, top + 18 + 28 * k, 54, 22);
            PlaceNumber(p.FollowerOffsetEdits[i], p.FollowerOffsetUpDowns[i], x + 62, top + 18 + 28 * k,
                        std::min(68, std::max(40, columnWidth - 62)));
        }
    }
    // Must match the group height used for top above: 138 for groups side by side, 276 for stacked
    // ones. If the row height changes in one place only, what follows the followers overlaps or
    // drifts.
    y += (columns == 2 ? 1 : 2) * (18 + 4 * 28 + 8);
    return p.EndColumn(column);
}

// Brings the whole page in line with the selected path. Returning while FUpdating is set stops a
// refresh from starting inside another one. The scope closes before the notification, so a
// listener that calls MovePathPoint in reply is not turned away by the same flag.
void TDliColorDialogController::RefreshPathEditor()
{
    using namespace dli_path_page_cpp;
    if (FUpdating || FPathPage == nullptr) return;
    TDliPathPage& p = *FPathPage;
    TDliAutomation* path = SelectedPath();
    {
        TUpdatingScope updating(*this);
        p.SettingControls().Show(path, MaxLine);
        p.TargetCombo->setEnabled(path != nullptr);
        // A path with no recognised object shows the first item; only the lack of a path leaves
        // the combo empty.
        SetComboIndex(p.TargetCombo, path != nullptr ? std::max(DliPathObject(*path), 0) : -1);
        p.RefreshFollowers();
        const TDliAutomationTrack* lead = p.Lead();
        // Repairs the index before RefreshPointEditor uses it. An empty lead gives -1; otherwise
        // an index outside the lead falls back to the first point, so the -1 left by SelectPath
        // turns into 0 here.
        if (lead == nullptr || lead->Count() == 0)
            FPathGraphPointIndex = -1;
        else if (FPathGraphPointIndex < 0 || FPathGraphPointIndex >= lead->Count())
            FPathGraphPointIndex = 0;
        p.RefreshPointEditor();
    }
    RefreshConflictCounter();
    RefreshHardwareLimitInfo();
    NotifyPathEditor();
}

void TDliColorDialogController::ApplyPathTexts()
{
    if (FPathPage == nullptr) return;
    // Refilling the size list can emit currentIndexChanged; without the scope PointSizeChanged
    // would take that for a choice by the user and edit the point.
    TUpdatingScope updating(*this);
    dlipage::FillCombo(FPathPage->PointSizeCombo, {AppText("pmg.width.normal", "normal"),
                                                   AppText("pmg.width.double", "double"),
                                                   AppText("pmg.width.quad", "quad")});
    dlipage::FillRepeatModes(FPathPage->RepeatModeCombo);
    FPathPage->ColorEnabledCheck->setText(dli_ui::Qs(AppText("dli.path.color", "Kolor")));
    FPathPage->SizeEnabledCheck->setText(dli_ui::Qs(AppText("dli.path.size", "Rozmiar")));
}

void TDliColorDialogController::NotifyPathEditor()
{
    if (!FEvents.OnPathEditor) return;
    const TDliAutomation* path = SelectedPath();
    // Having a path selected is not enough: the path tab must also be the current one. Otherwise
    // the listener is told -1, -1, false. While the tab is shown, the point index can still be -1,
    // meaning a path without a selected point.
    const bool shown = path != nullptr && MainPageControl != nullptr && PathTab != nullptr &&
                       MainPageControl->currentWidget() == PathTab;
    if (shown)
        FEvents.OnPathEditor(AutomationIndex(path), FPathGraphPointIndex, true);
    else
        FEvents.OnPathEditor(-1, -1, false);
}

// Selects a path by its index in the automation list. An index out of range, or one that belongs
// to another kind of automation, is ignored and the selection stays.
void TDliColorDialogController::SelectPath(int AAutomationIndex)
{
    if (Automations == nullptr || AAutomationIndex < 0 || AAutomationIndex >= Automations->Count()) return;
    TDliAutomation& path = Automations->GetItem(AAutomationIndex);
    if (path.Kind() != TDliAutomationKind::dakPmgPath) return;
    RefreshPathList(&path);
    FCapturedPath = &path;
    // Drops the point index of the path selected before; the refresh then picks the first point of
    // the new one.
    FPathGraphPointIndex = -1;
    RefreshPathEditor();
}

void TDliColorDialogController::SelectPathPoint(int APointIndex)
{
    if (FPathPage == nullptr) return;
    const TDliAutomationTrack* lead = FPathPage->Lead();
    // An index outside the lead clears the selection. As only the point editor is refreshed here,
    // the -1 lasts until the next RefreshPathEditor, which would choose point 0 again.
    FPathGraphPointIndex = lead != nullptr && APointIndex >= 0 && APointIndex < lead->Count() ? APointIndex : -1;
    {
        TUpdatingScope updating(*this);
        FPathPage->RefreshPointEditor();
    }
    NotifyPathEditor();
}

// Adds an inner point to the lead and selects it. The path pointer needs no test of its own,
// because Lead() returns non-null only for a selected path.
void TDliColorDialogController::AddPathPoint(int ALine, int AValue)
{
    if (FUpdating || FPathPage == nullptr) return;
    TDliAutomation* path = SelectedPath();
    const TDliAutomationTrack* lead = FPathPage->Lead();
    if (lead == nullptr || lead->Count() < 2 || path->EndLine() - path->StartLine() <= 1) return;
    const int line = std::clamp(ALine, path->StartLine() + 1, path->EndLine() - 1);
    // A line that already has a point gets that point selected instead of a second one. This comes
    // before BeforeChange, so the click does not count as an edit.
    for (int i = 0; i < lead->Count(); ++i)
        if (lead->GetPoint(i).Line == line) {
            SelectPathPoint(i);
            return;
        }
    BeforeChange();
    DliPathAddLeadPoint(*path, line, AValue, Palette);
    FPathPage->Finish(path, line);
}

void TDliColorDialogController::DeletePathPoint(int APointIndex)
{
    if (FUpdating || FPathPage == nullptr) return;
    TDliAutomation* path = SelectedPath();
    const TDliAutomationTrack* lead = FPathPage->Lead();
    // The ends hold the path's range: only inner points go.
    if (lead == nullptr || APointIndex <= 0 || APointIndex >= lead->Count() - 1) return;
    BeforeChange();
    DliPathDeleteLeadPoint(*path, APointIndex);
    // The count is read again after the deletion. Deleting index 2 of four points leaves the
    // selection at 2, which is now the former last point.
    FPathGraphPointIndex = std::min(APointIndex, lead->Count() - 1);
    FPathPage->Finish(path, -1);
}

void TDliColorDialogController::MovePathPoint(int APointIndex, int ALine, int AValue)
{
    if (FUpdating || FPathPage == nullptr) return;
    FPathPage->MovePoint(APointIndex, ALine, AValue);
}

// Shared by the canvas drag and the two number fields. It clamps the line to the limits for this
// point and HPOS to 0 to 255, so callers may pass raw values.
void TDliPathPage::MovePoint(int AIndex, int ALine, int AValue)
{
    TDliAutomation* path = Path();
    const TDliAutomationTrack* lead = Lead();
    if (lead == nullptr || lead->Count() < 2 || AIndex < 0 || AIndex >= lead->Count()) return;
    int minimum = 0, maximum = 0;
    DliKeyPointLineRange(*lead, AIndex, Owner.MaxLine, minimum, maximum);
    const int line = std::clamp(ALine, minimum, maximum);
    const int value = std::clamp(AValue, 0, 255);
    // Compares after clamping: dragging to 300 a point already at 255 on the same line changes
    // nothing, and no BeforeChange is sent.
    if (line == lead->GetPoint(AIndex).Line && value == lead->GetPoint(AIndex).Value) return;
    Owner.BeforeChange();
    DliPathMoveLeadPoint(*path, AIndex, line, value);
    // Selects by the clamped line, so the moved point becomes the selected one even if another was
    // selected before.
    Finish(path, line);
}

// Reads both fields whichever was changed. Text that is no number falls back to the point's stored
// value, so a bad entry in one field does not spoil the other.
void TDliPathPage::PointChanged()
{
    using namespace dli_path_page_cpp;
    if (Owner.FUpdating || !PointValid()) return;
    const TDliAutomationKeyPoint& point = Lead()->GetPoint(PointIndex());
    const int line = ReadInt(PointLineEdit, point.Line);
    const int value = ReadInt(PointHPosEdit, point.Value);
    MovePoint(PointIndex(), line, value);
    // A number that was no number, or clamped back, shows the point again.
    TDliColorDialogController::TUpdatingScope updating(Owner);
    RefreshPointEditor();
}

void TDliPathPage::ControlChanged()
{
    using namespace dli_path_page_cpp;
    TDliAutomation* path = Path();
    if (Owner.FUpdating || Lead() == nullptr) return;
    const int maxLine = Owner.MaxLine;
    // The combo can report -1 when nothing is chosen; the clamp turns that into object 0 before it
    // is used as a target.
    const int target = std::clamp(TargetCombo->currentIndex(), 0, 7);
    const TAutomationSettings settings = SettingControls().Read(*path, maxLine);
    // Target and settings must both match for an early return. Leaving a field without altering it
    // thus causes neither BeforeChange nor a notification.
    if (target == DliPathObject(*path) && settings.SameAs(*path)) return;
    Owner.BeforeChange();
    settings.ApplyTo(*path);
    // The base SIZEM goes along because that register is shared by all four missiles, so a
    // missile's size alone does not make up its whole value.
    DliPathRetarget(*path, target, Owner.BasePmgRegisters[static_cast<std::size_t>(TDliPmgRegister::dprSIZEM)]);
    Finish(path, -1);
}

void TDliPathPage::ColorEnabledChanged()
{
    TDliAutomation* path = Path();
    if (Owner.FUpdating || path == nullptr) return;
    const int object = DliPathObject(*path);
    const int colorTrack = DliPathColorTrack(*path);
    // The box and the track already agree, so there is nothing to add or delete. Otherwise
    // clearing the box deletes the track with its points; ticking it again starts from fresh
    // colours, not the old ones.
    if (object < 0 || ColorEnabledCheck->isChecked() == (colorTrack >= 0)) return;
    Owner.BeforeChange();
    if (colorTrack >= 0) {
        path->DeleteTrack(colorTrack);
    } else {
        const TAtariColorRegister reg = DliObjectColorRegister(object);
        TDliAutomationTrack& track = path->AddTrack(TDliAutomationTarget::ForColor(reg));
        // Takes the lead after AddTrack, so no reference to it is held while the track list
        // changes. The loop then makes one colour point per lead point on the same line, which
        // gives the equal indexes the point editor relies on.
        const TDliAutomationTrack& lead = path->GetTrack(0);
        for (int i = 0; i < lead.Count(); ++i)
            track.AddPoint(lead.GetPoint(i).Line, Owner.EffectiveRegistersForLine(lead.GetPoint(i).Line)[reg]);
    }
    Finish(path, -1);
}

void TDliPathPage::PointColorClick()
{
    TDliAutomation* path = Path();
    if (Owner.FUpdating || path == nullptr || !PointValid() || Owner.Palette == nullptr) return;
    const int colorTrack = DliPathColorTrack(*path);
    if (colorTrack < 0 || PointIndex() >= path->GetTrack(colorTrack).Count()) return;
    TDliAutomationTrack& track = path->GetTrack(colorTrack);
    const TDliAutomationKeyPoint& point = track.GetPoint(PointIndex());
    const int code = PickAtariColor(Owner.Form, *Owner.Palette, point.Value);
    // A negative code means no colour was picked. That and the same colour again both leave before
    // BeforeChange.
    if (code < 0 || code == point.Value) return;
    Owner.BeforeChange();
    // Passes the old line back unchanged: colour points stay on the lines of their lead points,
    // and only the colour is replaced.
    track.UpdatePoint(PointIndex(), point.Line, static_cast<std::uint8_t>(code));
    Finish(path, -1);
}

void TDliPathPage::SizeEnabledChanged()
{
    TDliAutomation* path = Path();
    if (Owner.FUpdating || path == nullptr) return;
    const int object = DliPathObject(*path);
    const int sizeTrack = DliPathSizeTrack(*path);
    if (object < 0 || SizeEnabledCheck->isChecked() == (sizeTrack >= 0)) return;
    Owner.BeforeChange();
    if (sizeTrack >= 0) {
        path->DeleteTrack(sizeTrack);
    } else {
        // Works like the colour track, but takes its starting values from the P/M registers in
        // effect. The points hold whole register values; PointSizeChanged later replaces just the
        // size in them.
        const TDliPmgRegister reg = DliObjectSizeRegister(object);
        TDliAutomationTrack& track = path->AddTrack(TDliAutomationTarget::ForPmg(reg));
        const TDliAutomationTrack& lead = path->GetTrack(0);
        for (int i = 0; i < lead.Count(); ++i)
            track.AddPoint(lead.GetPoint(i).Line,
                           Owner.EffectivePmgRegistersForLine(lead.GetPoint(i).Line)[static_cast<std::size_t>(reg)]);
    }
    Finish(path, -1);
}

void TDliPathPage::PointSizeChanged()
{
    using namespace dli_path_page_cpp;
    TDliAutomation* path = Path();
    if (Owner.FUpdating || path == nullptr || !PointValid()) return;
    const int object = DliPathObject(*path);
    const int sizeTrack = DliPathSizeTrack(*path);
    if (object < 0 || sizeTrack < 0 || PointIndex() >= path->GetTrack(sizeTrack).Count()) return;
    TDliAutomationTrack& track = path->GetTrack(sizeTrack);
    const TDliAutomationKeyPoint& point = track.GetPoint(PointIndex());
    // The old value goes in with the new code, since for a missile the byte also carries the sizes
    // of the other three. Choosing the size already set gives the same value and ends below
    // without an edit.
    const std::uint8_t value =
        DliObjectSizeValue(object, SizeCodeOfItem(PointSizeCombo->currentIndex()), point.Value);
    if (value == point.Value) return;
    Owner.BeforeChange();
    track.UpdatePoint(PointIndex(), point.Line, value);
    Finish(path, -1);
}

void TDliPathPage::FollowerEnabledChanged(int AObject)
{
    using namespace dli_path_page_cpp;
    TDliAutomation* path = Path();
    // The path's own object cannot follow itself: its movement is the lead track.
    if (Owner.FUpdating || path == nullptr || AObject < 0 || AObject > 7 || AObject == DliPathObject(*path)) return;
    const int track = DliPathFollowerTrack(*path, AObject);
    if (FollowerChecks[AObject]->isChecked() == (track >= 0)) return;
    Owner.BeforeChange();
    if (track >= 0) {
        path->DeleteTrack(track);
    } else {
        // Two HPOS values from 0 to 255 differ by 255 at most, hence the limits. RefreshFollowers
        // shows 0 for an object that does not follow, so a new follower normally starts right on
        // the lead.
        const int offset = ReadClamped(FollowerOffsetEdits[AObject], 0, -255, 255);
        path->AddTrack(TDliAutomationTarget::ForPmg(DliObjectHposRegister(AObject)));
        // The new track has no points yet. It is looked up again by object to get its index, and
        // the rebuild fills it from the lead and the offset.
        DliPathRebuildFollower(*path, DliPathFollowerTrack(*path, AObject), offset);
    }
    Finish(path, -1);
}

void TDliPathPage::FollowerOffsetChanged(int AObject)
{
    using namespace dli_path_page_cpp;
    TDliAutomation* path = Path();
    if (Owner.FUpdating || Lead() == nullptr || AObject < 0 || AObject > 7) return;
    const int track = DliPathFollowerTrack(*path, AObject);
    if (track < 0) return;
    const int current = DliPathFollowerOffset(*path, track);
    int minimum = 0, maximum = 0;
    DliPathOffsetRange(*path, minimum, maximum);
    const int offset = ReadClamped(FollowerOffsetEdits[AObject], current, minimum, maximum);
    // Reached for an unchanged number, for text that is no number, and for one clamped back to the
    // current offset. With a range of -40 to 30 and a current offset of 30, typing 50 only puts 30
    // back in the field. Setting the text from code does not emit editingFinished, so this does
    // not call itself.
    if (offset == current) {
        ShowNumber(FollowerOffsetEdits[AObject], FollowerOffsetUpDowns[AObject], current);
        return;
    }
    Owner.BeforeChange();
    DliPathRebuildFollower(*path, track, offset);
    Finish(path, -1);
}

} // namespace orvik

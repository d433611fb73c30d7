// Activation, the window's events, settings, the hidden input, the caret and mouse editing.
#include "texttool/TextToolFeatureCoordinator.h"

#include "canvas/MainCanvasController.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "shell/WorkWindowDocking.h"

#include <algorithm>

namespace orvik {

namespace text_tool_feature_input_cpp {

// Keeps the session, the hidden text input, the tool window, the preview and the caret in step
// from activation to closing. Typing goes from the hidden input into the session, then into the
// typing history and on to the display; undo, mouse selection and window changes go from the
// session back into the input, with FUpdatingTextInput set so that this copy is not taken for
// typing. A text change rebuilds the preview, while a change of selection alone refreshes its
// damage. The window, the input, the caret timer and the callbacks in FUi are optional and are
// tested before use.
std::uint8_t LimitColor(std::uint8_t AValue, std::uint8_t AMax)
{
    return std::min(AValue, AMax);
}

// Loading and saving both take the key from here, so they agree on its spelling.
std::string VisibilityKey()
{
    return WorkWindowSettingKey(TWorkWindowId::wwTextTool, "visible");
}

} // namespace text_tool_feature_input_cpp

using namespace text_tool_feature_input_cpp;

void TTextToolFeatureCoordinator::CreateWindow()
{
    // Activate calls this each time, so an existing window is kept, and without a factory the tool
    // runs with no window.
    if (FWindow || !FUi.CreateWindow) return;
    TTextToolWindowEvents events;
    // The handlers hold a plain pointer to this coordinator, so it must live as long as the window
    // can raise events.
    events.OnApply = [this] { ApplyShowingErrors(); };
    events.OnCancel = [this] { WindowCancel(); };
    events.OnClose = [this] { WindowClose(); };
    events.OnRequestInputFocus = [this] { FocusTextInput(); };
    events.OnPreviewChanged = [this] { WindowPreviewChanged(); };
    events.OnProfileCharsetExport = [this](const TTextPlacementOptions& AOptions, TTextToolEmbeddedCharset& ACharset) {
        ProfileCharsetExport(AOptions, ACharset);
    };
    // The window hands over the profile it is about to keep; the import points its options at the
    // imported set.
    events.OnProfileCharsetImport = [this](TTextToolProfile& AProfile, TTextToolCharsetImportTarget ATarget) {
        return ProfileCharsetImport(&AProfile, ATarget);
    };
    FWindow = FUi.CreateWindow(events);
    if (!FWindow) return;
    // A new window catches up on the pattern and icon settings that were stored while there was
    // none.
    FWindow->SetPatternDefinition(FBrushDefinition);
    FWindow->ConfigureIcons(FDeveloperMode, FIconColorMode, FIconColor);
}

// Clears the selection, transform and path drags together, so a mouse move that comes later finds
// nothing to continue.
void TTextToolFeatureCoordinator::EndDrags()
{
    FTextSelectionDragActive = false;
    FTransformDragKind = TTextTransformDragKind::ttdkNone;
    FPathDragActive = false;
    FPathDragIndex = -1;
    FPathDragPoints.clear();
}

void TTextToolFeatureCoordinator::SetKeyboardCursor(TPoint APixel)
{
    if (FMainCanvas != nullptr) FMainCanvas->SetKeyboardCursor(APixel);
}

void TTextToolFeatureCoordinator::Activate()
{
    CreateWindow();
    const std::uint8_t maxColor = MaxPixelValueForMode(FEditorSession->GraphicsMode());
    if (!FSession.Active()) {
        TPoint anchor;
        // Without a valid keyboard cursor the session begins at a default point.
        if (FMainCanvas != nullptr && FMainCanvas->KeyboardCursorValid()) anchor = FMainCanvas->KeyboardCursor();
        TTextPlacementOptions options = FSession.Options();
        // A negative slot becomes 0 before the cast; -1 would otherwise turn into 255.
        options.ForegroundColorIndex = static_cast<std::uint8_t>(std::max(FEditorSession->ActiveSlot(), 0));
        options.BackgroundColorIndex = 0;
        NormalizeOptionsForContext(options);
        // The limits come after the normalising so that they have the last word: slot 7 with a
        // maximum of 3 ends as 3.
        options.ForegroundColorIndex = LimitColor(options.ForegroundColorIndex, maxColor);
        options.BackgroundColorIndex = LimitColor(options.BackgroundColorIndex, maxColor);
        FSession.BeginSession(anchor, options, u"");
        // The history starts at the new empty text, so undo cannot reach back into an earlier
        // session.
        ResetTyping();
    }
    // This part also runs for a session that was already active: its text and anchor stay, while
    // its options are fitted to the present graphics mode.
    TTextPlacementOptions options = FSession.Options();
    options.BackgroundColorIndex = 0;
    NormalizeOptionsForContext(options);
    options.ForegroundColorIndex = LimitColor(options.ForegroundColorIndex, maxColor);
    options.BackgroundColorIndex = LimitColor(options.BackgroundColorIndex, maxColor);
    const bool changed = FSession.SetOptions(options);

    RefreshCharsetChoices();
    if (FWindow) {
        FWindow->SetSourceAvailability(FCharsetSourceAvailable, IsRasterPlacementAllowed());
        FWindow->SetMaximumColorIndex(maxColor);
        RefreshEffectColors();
        if (changed) FWindow->RefreshFromSession();
    }
    EnsurePathPoints();
    RebuildPreview();

    bool shown = false;
    // The callback takes the place of the window's own ShowNear and may report that nothing was
    // shown, in which case the restore flag keeps its value.
    if (FUi.ShowWindowNear)
        shown = FUi.ShowWindowNear();
    else if (FWindow) {
        FWindow->ShowNear();
        shown = true;
    }
    if (shown) FRestoreWindowVisible = true;
    // Asked for after the window is shown, so that the keyboard goes to the hidden input.
    FocusTextInput();
}

void TTextToolFeatureCoordinator::Deactivate()
{
    // The drags end, but the session is not cancelled here, so Activate can pick up its text
    // again.
    EndDrags();
    if (FCaretTimer) FCaretTimer->Stop();
    FCaretVisible = false;
    FRestoreWindowVisible = false;
    if (FUi.HideWindow)
        FUi.HideWindow();
    else if (FWindow)
        FWindow->Hide();
    ReleaseKeyboard();
}

void TTextToolFeatureCoordinator::ReleaseKeyboard()
{
    if (FTextInput) FTextInput->ReturnFocusToOwner();
}

void TTextToolFeatureCoordinator::SyncActiveColor()
{
    if (!FSession.Active()) return;
    const std::uint8_t maxColor = MaxPixelValueForMode(FEditorSession->GraphicsMode());
    TTextPlacementOptions options = FSession.Options();
    // The slot is held to 0..maxColor before the narrowing cast. If the options turn out
    // unchanged, neither the window nor the preview is touched.
    options.ForegroundColorIndex = static_cast<std::uint8_t>(std::clamp(FEditorSession->ActiveSlot(), 0, int(maxColor)));
    options.BackgroundColorIndex = 0;
    if (!FSession.SetOptions(options)) return;
    if (FWindow) FWindow->RefreshFromSession();
    RebuildPreview();
}

void TTextToolFeatureCoordinator::Cancel()
{
    // Drags are ended even when there is no session to cancel.
    EndDrags();
    if (!FSession.Active()) return;
    FSession.Cancel();
    // Must follow the cancel, because NoteTyping looks at whether the session is still active and
    // empties the history if it is not.
    NoteTyping();
    ResetPathPoints(TTextPathMode::tpthNone);
    SyncTextInputFromSession();
    if (FWindow) FWindow->RefreshFromSession();
    RebuildPreview();
}

void TTextToolFeatureCoordinator::ProjectContextChanged()
{
    if (FSession.Active()) FSession.Cancel();
    NoteTyping();
    TTextPlacementOptions options = FSession.Options();
    // The charset fields are set back in the session before the window is refreshed, since the
    // window takes its values from there.
    options.CharsetScreenId = 0;
    options.CharsetIndex = -1;
    FSession.SetOptions(options);
    if (FWindow) {
        FWindow->ResetProjectContext();
        RefreshCharsetChoices();
        FWindow->RefreshFromSession();
    }
    RebuildPreview();
}

void TTextToolFeatureCoordinator::DrawingPatternChanged()
{
    if (FWindow) FWindow->RefreshPatternChoices();
    if (FSession.Active() && FSession.Options().PlacementMode == TTextPlacementMode::tpmRaster) {
        // No path point has moved, yet the revision goes up, so the rebuild runs under a new
        // number.
        ++FPathRevision;
        RebuildPreview();
    }
}

void TTextToolFeatureCoordinator::ConfigureIcons(bool ADeveloperMode, TIconColorMode AIconColorMode,
                                                 TColor AIconColor)
{
    // Stored even without a window; CreateWindow hands the values on later.
    FDeveloperMode = ADeveloperMode;
    FIconColorMode = AIconColorMode;
    FIconColor = AIconColor;
    if (FWindow) FWindow->ConfigureIcons(ADeveloperMode, AIconColorMode, AIconColor);
}

// Moves the anchor, or begins a session there if none is active. The result tells whether anything
// changed; outside raster placement a graphics mode without characters gives false and leaves all
// as it was.
bool TTextToolFeatureCoordinator::SetAnchorAtPixel(TPoint APixel)
{
    TPoint anchor = APixel;
    if (FSession.Options().PlacementMode != TTextPlacementMode::tpmRaster) {
        const TAtariGraphicsMode mode = FEditorSession->GraphicsMode();
        if (!GetAtariGraphicsModeInfo(mode).CharacterMode) return false;
        const int cw = std::max(CharacterCellWidth(mode), 1);
        // Integer division snaps to the corner of the cell: with a cell width of 4, pixel 10,21
        // becomes 8,16.
        anchor = {cw * (APixel.X / cw), 8 * (APixel.Y / 8)};
    }
    // Read before the session changes, as the path below moves by the difference.
    const TPoint previous = FSession.Anchor();
    bool changed;
    if (FSession.Active()) {
        changed = FSession.SetAnchor(anchor);
    } else {
        TTextPlacementOptions options = FSession.Options();
        options.ForegroundColorIndex = static_cast<std::uint8_t>(std::max(FEditorSession->ActiveSlot(), 0));
        FSession.BeginSession(anchor, options, u"");
        ResetTyping();
        changed = true;
    }
    // Path points are stored as canvas positions, so they must travel with the anchor. They are
    // shifted only if they belong to the session's present path mode.
    if (changed && FSession.Options().PathMode == FPathMode && !FPathPoints.empty() && !(anchor == previous)) {
        for (TPoint& p : FPathPoints) {
            p.X += anchor.X - previous.X;
            p.Y += anchor.Y - previous.Y;
        }
        ++FPathRevision;
    }
    SetKeyboardCursor(anchor);
    if (changed) {
        RebuildPreview();
        if (FUi.UpdateStatus) FUi.UpdateStatus();
    }
    FocusTextInput();
    return changed;
}

// ---- Window events ----

void TTextToolFeatureCoordinator::WindowCancel()
{
    // Nothing in the session is changed here; NoteTyping records the state it finds, or empties
    // the history if the session has ended.
    NoteTyping();
    ReleaseKeyboard();
    RebuildPreview();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
}

void TTextToolFeatureCoordinator::WindowClose()
{
    // Cleared before the save, so that without a window the tool is written as hidden;
    // AppendSettings asks the window itself when there is one.
    FRestoreWindowVisible = false;
    if (FUi.WindowClosed) FUi.WindowClosed();
    if (FUi.SaveSettings) FUi.SaveSettings();
    if (FUi.CloseTool) FUi.CloseTool();
}

void TTextToolFeatureCoordinator::WindowPreviewChanged()
{
    // The window's Clear is a step of the typing too.
    NoteTyping();
    // The input takes over the session's text first, so a later input event does not bring the old
    // text back.
    SyncTextInputFromSession();
    TTextPlacementOptions options = FSession.Options();
    NormalizeOptionsForContext(options);
    // The window is refreshed only if the normalising altered what it had set.
    if (FSession.SetOptions(options) && FWindow) FWindow->RefreshFromSession();
    EnsurePathPoints();
    RebuildPreview();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
}

// ---- Settings ----

void TTextToolFeatureCoordinator::LoadSettings(const std::filesystem::path& AFileName)
{
    // Set first, so a failed read leaves the window hidden at the next start.
    FRestoreWindowVisible = false;
    TSettingLines lines;
    for (const TIniKeyValue& value : LoadSettingsIni(AFileName).ReadSection("Settings"))
        lines.push_back(value.Key + "=" + value.Value);
    FRestoreWindowVisible = ReadSettingBool(lines, VisibilityKey(), false);
}

void TTextToolFeatureCoordinator::AppendSettings(TSettingLines& ALines)
{
    // The window's real state replaces the stored flag, which may be out of date.
    if (FWindow) FRestoreWindowVisible = FWindow->Visible();
    static constexpr std::string_view Prefix = "text_tool.";
    // Drops the lines that begin with the tool's prefix before the visibility is written. Walking
    // backwards keeps the indexes still to be visited valid after an erase, and the loop ends
    // properly for an empty list despite the unsigned index.
    for (std::size_t i = ALines.size(); i-- > 0;)
        if (ALines[i].size() >= Prefix.size() && SameAsciiText(std::string_view(ALines[i]).substr(0, Prefix.size()), Prefix))
            ALines.erase(ALines.begin() + static_cast<std::ptrdiff_t>(i));
    SetSettingText(ALines, VisibilityKey(), FRestoreWindowVisible ? "True" : "False");
}

// ---- Hidden input ----

void TTextToolFeatureCoordinator::SyncTextInputFromSession()
{
    if (!FTextInput) return;
    // The earlier value is put back instead of false, so a nested call does not lift the guard of
    // the outer one.
    const bool wasUpdating = FUpdatingTextInput;
    FUpdatingTextInput = true;
    try {
        if (FTextInput->Text() != FSession.Text()) FTextInput->SetText(FSession.Text());
        const auto length = static_cast<std::int32_t>(FTextInput->Text().size());
        // The selection is fitted to the text now in the input: with 5 units, start 4 and length
        // 3, the length becomes 1.
        const std::int32_t start = std::clamp(FSession.SelectionStart(), 0, length);
        FTextInput->SetSelection(start, std::clamp(FSession.SelectionLength(), 0, length - start));
    } catch (...) {
        // Without this, an exception would leave the flag set and later typing would be ignored.
        FUpdatingTextInput = wasUpdating;
        throw;
    }
    FUpdatingTextInput = wasUpdating;
}

void TTextToolFeatureCoordinator::TextInputChange()
{
    // Changes made by SyncTextInputFromSession come back as events and stop here.
    if (FUpdatingTextInput || !FTextInput || !FSession.Active()) return;
    const bool textChanged = FSession.SetText(FTextInput->Text());
    const std::int32_t start = FTextInput->SelectionStart();
    // Runs whether or not the text changed, so both parts are up to date before they are recorded
    // as one step.
    const bool selectionChanged = FSession.SetSelection(start, start + FTextInput->SelectionLength());
    if (!textChanged && !selectionChanged) return;
    NoteTyping();
    ShowTextChange(textChanged);
}

bool TTextToolFeatureCoordinator::TextInputKeyDown(TTextInputKey AKey, TShiftState AShift)
{
    if (AKey == TTextInputKey::tikReturn && AShift.Contains(TShiftStateItem::ssCtrl)) {
        ApplyShowingErrors();
        // Applying may change the session, so the input is brought back in line with it.
        SyncTextInputFromSession();
        return true;
    }
    if (AKey == TTextInputKey::tikEscape) {
        Cancel();
        if (FUi.CloseTool) FUi.CloseTool();
        return true;
    }
    return false;
}

void TTextToolFeatureCoordinator::TextInputKeyUp()
{
    // Caret keys can move the selection without changing the text, so it is read again when the
    // key is released.
    SyncSelectionFromTextInput();
}

void TTextToolFeatureCoordinator::SyncSelectionFromTextInput()
{
    if (FUpdatingTextInput || !FTextInput || !FSession.Active()) return;
    const std::int32_t start = FTextInput->SelectionStart();
    if (!FSession.SetSelection(start, start + FTextInput->SelectionLength())) return;
    NoteTyping();
    if (FWindow) FWindow->RefreshTextFromSession();
    RestartCaretBlink();
    RefreshPreviewDamage();
}

void TTextToolFeatureCoordinator::TextInputEnter()
{
    RestartCaretBlink();
}

void TTextToolFeatureCoordinator::TextInputExit()
{
    if (FCaretTimer) FCaretTimer->Stop();
    FCaretVisible = false;
    InvalidateCaret();
}

void TTextToolFeatureCoordinator::FocusTextInput()
{
    if (!FTextInput || !FSession.Active()) return;
    SyncTextInputFromSession();
    if (FTextInput->CanFocus()) FTextInput->SetFocus();
    // Has to follow SetFocus, because the blink timer starts only if the input has the focus.
    RestartCaretBlink();
}

bool TTextToolFeatureCoordinator::TypingHistoryKey(bool ARedo)
{
    if (!TextInputFocused()) return false;
    // With no text and no history the key is left to others. Otherwise it counts as handled even
    // when there is no step left to take.
    if (FSession.Text().empty() && !FTyping.CanUndo() && !FTyping.CanRedo()) return false;
    TTextTypingState state;
    if (ARedo ? FTyping.Redo(state) : FTyping.Undo(state)) ShowTypingState(state);
    return true;
}

void TTextToolFeatureCoordinator::NoteTyping()
{
    // Call this after the session has changed, as it records what the session holds at that
    // moment.
    if (!FSession.Active()) {
        FTyping.Reset({});
        return;
    }
    FTyping.Record(FSession.Text(), FSession.SelectionStart(), FSession.SelectionLength());
}

void TTextToolFeatureCoordinator::ResetTyping()
{
    FTyping.Reset({FSession.Text(), FSession.SelectionStart(), FSession.SelectionLength()});
}

void TTextToolFeatureCoordinator::ShowTextChange(bool ATextChanged)
{
    if (ATextChanged)
        RebuildPreview();
    else
        RefreshPreviewDamage();
    if (FWindow) FWindow->RefreshTextFromSession();
    RestartCaretBlink();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
}

void TTextToolFeatureCoordinator::ShowTypingState(const TTextTypingState& AState)
{
    const bool textChanged = FSession.SetText(AState.Text);
    // The state holds a start and a length while SetSelection takes two ends, so 3 and 4 become 3
    // and 7. NoteTyping is not called, so an undo does not become a new step.
    FSession.SetSelection(AState.SelectionStart, AState.SelectionStart + AState.SelectionLength);
    SyncTextInputFromSession();
    ShowTextChange(textChanged);
}

bool TTextToolFeatureCoordinator::TextInputFocused() const
{
    return FTextInput && FSession.Active() && FTextInput->Focused();
}

// ---- Caret ----

void TTextToolFeatureCoordinator::RestartCaretBlink()
{
    // The caret shows at once after typing or moving, and restarting the timer gives it a full
    // interval before it first goes dark.
    FCaretVisible = true;
    if (FCaretTimer) {
        FCaretTimer->Stop();
        if (TextInputFocused())
            FCaretTimer->Start(TextCaretBlinkInterval(FUi.QueryCaretFlashTime ? FUi.QueryCaretFlashTime() : 0));
    }
    InvalidateCaret();
}

void TTextToolFeatureCoordinator::CaretTimerTick()
{
    if (TextInputFocused()) {
        FCaretVisible = !FCaretVisible;
    } else {
        // The timer stops itself once the focus or the session is gone, and the caret is left
        // hidden.
        if (FCaretTimer) FCaretTimer->Stop();
        FCaretVisible = false;
    }
    InvalidateCaret();
}

void TTextToolFeatureCoordinator::InvalidateCaret()
{
    const TRect bounds = EditingBounds();
    if (bounds.IsEmpty() || !FUi.InvalidatePreviewRect) return;
    // One pixel is added on each side of the editing bounds.
    FUi.InvalidatePreviewRect({bounds.Left - 1, bounds.Top - 1, bounds.Right + 1, bounds.Bottom + 1});
}

// ---- Mouse editing ----

bool TTextToolFeatureCoordinator::TextOffsetAtPixel(TPoint APixel, std::int32_t& AOffset) const
{
    AOffset = 0;
    if (!FSession.Active()) return false;
    std::int32_t near = 0;
    // The first test decides whether the point belongs to the text and its offset is dropped; the
    // second call gives the offset for the caller.
    if (!FEditingLayout.ContainsPoint(APixel) && !FEditingLayout.HitTest(APixel, near, 2)) return false;
    return FEditingLayout.HitTest(APixel, AOffset, -1);
}

bool TTextToolFeatureCoordinator::HandleEditingMouseDown(TEditorMouseButton AButton, TShiftState AShift,
                                                         TPoint APixel)
{
    if (AButton != TEditorMouseButton::embLeft || !FSession.Active()) return false;
    std::int32_t offset = 0;
    if (!TextOffsetAtPixel(APixel, offset)) return false;
    FocusTextInput();
    // With Shift the old selection anchor stays and the selection stretches to the press; without
    // it a new selection starts empty at the offset.
    FTextSelectionDragAnchor = AShift.Contains(TShiftStateItem::ssShift) ? FSession.SelectionAnchor() : offset;
    FTextSelectionDragActive = true;
    if (FSession.SetSelection(FTextSelectionDragAnchor, offset)) {
        NoteTyping();
        SyncTextInputFromSession();
        RestartCaretBlink();
        RefreshPreviewDamage();
    }
    return true;
}

bool TTextToolFeatureCoordinator::HandleEditingMouseMove(TShiftState, TPoint APixel)
{
    if (!FTextSelectionDragActive) return false;
    std::int32_t offset = 0;
    // Asks the layout directly, without the nearness test used for the press, so leaving the text
    // does not by itself end the selection. The offset may lie before the drag anchor when
    // selecting backwards.
    if (FSession.Active() && FEditingLayout.HitTest(APixel, offset, -1) &&
        FSession.SetSelection(FTextSelectionDragAnchor, offset)) {
        NoteTyping();
        SyncTextInputFromSession();
        RestartCaretBlink();
        RefreshPreviewDamage();
    }
    return true;
}

bool TTextToolFeatureCoordinator::HandleEditingMouseUp(TEditorMouseButton AButton)
{
    if (AButton != TEditorMouseButton::embLeft || !FTextSelectionDragActive) return false;
    FTextSelectionDragActive = false;
    FocusTextInput();
    return true;
}

} // namespace orvik

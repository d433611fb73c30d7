/*
 * Runs the main window's icon buttons, the brush and PMG quick controls of the bottom bar, and the
 * popup of the status bar. PrepareLayoutContext lends the icon state to the layout build,
 * AssignLayoutEvents supplies the handlers, and AcceptLayoutContext takes back the built buttons
 * and corrected places. From then on the per-button arrays are indexed by the id in a button's
 * tag, and icons are repainted through a glyph cache. A click runs a command, while Ctrl
 * combinations in developer mode move, swap or change icons and save the layout. Quick controls
 * are created once, and their updates end in one common layout pass.
 */
#include "mainwindow/coordinators/ui/MainUiShell.h"

#include "model/DrawingToolPatterns.h"
#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/IconLayout.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/VisualStyles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace orvik::main_ui_shell_cpp {

using enum TIconButtonId;

QString QStr(const std::string& text)
{
    return QString::fromStdString(text);
}

// Does no range check itself: GetButton, GetLogicalEnabled and GetIconIndex compare the result
// with the array size, and the other callers pass an id that IdOf has already wrapped into range.
std::size_t IdSlot(TIconButtonId id)
{
    return static_cast<std::size_t>(id);
}

// Takes the low byte of the tag and wraps it by IconButtonCount, so the result always indexes the
// per-button arrays, and higher tag bits do not matter: tag 0x103 gives id 3. The button must not
// be null.
TIconButtonId IdOf(const TSpeedButton* button)
{
    return static_cast<TIconButtonId>((button->Tag() & 0xFF) % IconButtonCount);
}

// Gives an empty text for a custom shape, whose name comes from its library entry in ShapeName.
std::string ShapeKindName(TBrushShapeKind kind)
{
    switch (kind) {
    case TBrushShapeKind::bskCircle: return AppText("brush.shape.0", "Kolo");
    case TBrushShapeKind::bskSquare: return AppText("brush.shape.1", "Kwadrat");
    case TBrushShapeKind::bskDiamond: return AppText("brush.shape.2", "Romb");
    case TBrushShapeKind::bskHorizontalLine: return AppText("brush.shape.3", "Linia pozioma");
    case TBrushShapeKind::bskVerticalLine: return AppText("brush.shape.4", "Linia pionowa");
    case TBrushShapeKind::bskCustom: break;
    }
    return {};
}

// A custom shape takes the name of the selected entry; when there is no such entry the name is
// empty, and the tooltip then ends after the colon.
std::string ShapeName(const TBrushDefinition& brush)
{
    if (brush.ShapeKind() != TBrushShapeKind::bskCustom) return ShapeKindName(brush.ShapeKind());
    const TBrushBitmapEntry* entry = brush.GetCustomShapeEntry(brush.SelectedCustomShapeIndex());
    return entry != nullptr ? entry->Name() : std::string();
}

// Follows the same rule as ShapeName: a built-in kind has a fixed name, a custom one its entry's
// name or nothing.
std::string PatternName(const TBrushDefinition& brush)
{
    if (brush.PatternKind() != TBrushPatternKind::bpkCustom) return BrushPatternKindName(brush.PatternKind());
    const TBrushBitmapEntry* entry = brush.GetCustomPatternEntry(brush.SelectedCustomPatternIndex());
    return entry != nullptr ? entry->Name() : std::string();
}

// One row of the status popup: the item it switches, and the key and default of its text.
struct TStatusMenuItem {
    TStatusInfoItem Item;
    const char* Key;
    const char* Default;
};

// RebuildStatusPopup adds the rows in this order and puts a separator before siiCharacterSigns, so
// moving that row moves the separator too.
constexpr TStatusMenuItem StatusMenuItems[] = {
    {TStatusInfoItem::siiSize, "status.option.size", "Rozmiar"},
    {TStatusInfoItem::siiTool, "status.option.tool", "Narzedzie"},
    {TStatusInfoItem::siiScope, "status.option.scope", "Zakres"},
    {TStatusInfoItem::siiCursor, "status.option.cursor", "Kursor"},
    {TStatusInfoItem::siiUndo, "status.option.undo", "Undo"},
    {TStatusInfoItem::siiPalette, "status.option.palette", "Paleta"},
    {TStatusInfoItem::siiCharacterSigns, "status.option.characters", "Znaki"},
    {TStatusInfoItem::siiCharacterStamp, "status.option.stamp", "Stawiany"},
    {TStatusInfoItem::siiCharacterCell, "status.option.cell", "Komorka"},
    {TStatusInfoItem::siiCharacterSet, "status.option.set", "Set"},
    {TStatusInfoItem::siiCharacterBytes, "status.option.bytes", "Bajty"},
};

// Maps index 0..3 to p0..p3 and 4..7 to m0..m3: index 5 gives "ui.tmainform.pmgquickm1button". The
// callers append ".caption" or ".hint".
std::string PmgButtonKey(int index)
{
    return "ui.tmainform.pmgquick" + std::string(index < 4 ? "p" : "m") + std::to_string(index % 4) + "button";
}

// Index 6 gives "M2". The name is both the default caption and the value put into the hint.
std::string PmgButtonName(int index)
{
    return (index < 4 ? "P" : "M") + std::to_string(index % 4);
}

// Changes both text roles on a copy of the widget's own palette, so its other colours stay as they
// were.
void SetCaptionColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace orvik::main_ui_shell_cpp

namespace orvik {

using namespace main_ui_shell_cpp;

// Gives each id its default icon and group, so the shell is usable before LoadConfig or without
// it.
TMainUiShell::TMainUiShell(bool developerMode) : FDeveloperMode(developerMode)
{
    LoadRetroIconSheet(FAtlas);
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        FIndices[static_cast<std::size_t>(i)] = DefaultIconIndex(id);
        FGroups[static_cast<std::size_t>(i)] = DefaultIconGroup(id);
    }
    // Every button counts as enabled until ApplyModeControlState brings the flags of a mode.
    FLogicalEnabled.fill(true);
}

// The popup, the brush previews and the anchor combo are deleted, while the PMG buttons and the
// status bar stay and lose their callbacks. Controls the window has already destroyed read as null
// here and are passed over.
TMainUiShell::~TMainUiShell()
{
    // The hook's callback captures this shell, so it must be gone before the members are.
    StopPointerHook();
    // The controls outlive the shell only by their handlers, which would reach it.
    for (QMetaObject::Connection& connection : FToggleConnections) QObject::disconnect(connection);
    delete FStatusPopup.data();
    if (FStatusBar) FStatusBar->OnMouseDown = nullptr;
    delete FBrushShapePreview.data();
    delete FBrushPatternPreview.data();
    delete FDrawingPatternAnchorCombo.data();
    for (const QPointer<TPmgColorSpeedButton>& button : FPmgEditButtons)
        if (button) button->OnClick = nullptr;
    if (FPmgSoloButton) FPmgSoloButton->OnClick = nullptr;
}

// The remembered name is also where NotifyConfigChanged saves; as long as it is empty, a change is
// announced but not written.
void TMainUiShell::LoadConfig(const std::filesystem::path& fileName)
{
    FConfigFileName = fileName;
    LoadIconLayout(fileName, FIndices, FCustomPositions, FLefts, FTops, FGroups);
}

// Does nothing outside developer mode, so an ordinary session leaves the layout file untouched
// whatever calls this.
void TMainUiShell::SaveConfig(const std::filesystem::path& fileName)
{
    if (!FDeveloperMode) return;
    TakeIconChanges(FIndices, true);
    // The places are read from the live buttons, because closing up a group can move a button away
    // from its stored place. Each one is then marked as custom; ids without a button keep their
    // old values.
    for (TSpeedButton* button : FButtons) {
        if (button == nullptr) continue;
        const std::size_t i = IdSlot(IdOf(button));
        FLefts[i] = button->x();
        FTops[i] = button->y();
        FCustomPositions[i] = true;
    }
    SaveIconLayout(fileName, FIndices, FLefts, FTops, FGroups);
}

// Makes the cached glyphs stale but repaints nothing; the new look appears when the buttons are
// next refreshed, for instance by RefreshAll.
void TMainUiShell::SetAppearance(TIconColorMode colorMode, TColor iconColor)
{
    if (colorMode == FColorMode && iconColor == FIconColor) return;
    FColorMode = colorMode;
    FIconColor = iconColor;
    ClearGlyphCache();
}

// The resolver names the id under which a button's icon is stored; an empty one means the button's
// own id. The owner is passed on to the icon picker and to the brush popups and editors.
void TMainUiShell::ConfigureInteractions(QWidget* owner, TMainUiIconStorageResolver storageResolver,
                                         TMainUiInteractionEvents events)
{
    FInteractionOwner = owner;
    FStorageResolver = std::move(storageResolver);
    FEvents = std::move(events);
}

// Sets just the icon button and status panel handlers and leaves the other events as the caller
// filled them. The lambdas hold a bare pointer to this shell, so it must exist whenever one of
// them is called.
void TMainUiShell::AssignLayoutEvents(TMainFormLayoutEvents& events)
{
    events.IconButtonClick = [this](TSpeedButton* button) { IconButtonClick(button); };
    events.IconButtonClickChangesState = [this](TSpeedButton* button) { return IconButtonClickChangesState(button); };
    events.IconButtonMouseDown = [this](TSpeedButton* button, QMouseEvent* event) {
        IconButtonMouseDown(button, event);
    };
    events.IconButtonMouseMove = [this](TSpeedButton* button, QMouseEvent* event) {
        IconButtonMouseMove(button, event);
    };
    events.IconButtonMouseUp = [this](TSpeedButton* button, QMouseEvent* event) { IconButtonMouseUp(button, event); };
    events.RefreshIconButton = [this](TSpeedButton* button) { RefreshButton(button); };
    events.DrawStatusPanel = [this](TStatusBar* bar, QPainter& canvas, const QRect& panel) {
        DrawStatusPanel(bar, canvas, panel);
    };
}

// Keeps a click from changing the down state when it ends a drag, hits a logically disabled
// button, or is a Ctrl click meant for editing the icon. The suppress flag is only read here,
// because the IconButtonClick that follows still needs it.
bool TMainUiShell::IconButtonClickChangesState(TSpeedButton* button) const
{
    if (button == nullptr || FSuppressNextClick || !GetLogicalEnabled(IdOf(button))) return false;
    return !(button->ClickModifiers() & Qt::ControlModifier);
}

void TMainUiShell::IconButtonClick(TSpeedButton* button)
{
    // The click at the end of a drag uses up the flag and goes no further, so the next click works
    // normally.
    if (FSuppressNextClick) {
        FSuppressNextClick = false;
        return;
    }
    if (button == nullptr) return;
    const TIconButtonId id = IdOf(button);
    // Logical enabling is separate from Qt's own enabled state, so a button can deliver a click
    // and still have to ignore it.
    if (!GetLogicalEnabled(id)) return;
    const Qt::KeyboardModifiers modifiers = button->ClickModifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && !FDeveloperMode) return;
    // Must be tested before plain Ctrl, which would match this combination as well and open the
    // icon picker.
    if (ctrl && (modifiers & Qt::ShiftModifier)) {
        // A swap takes two clicks: the first picks the source, which ReorderButton remembers, and
        // the second names the partner. Of the results only irrSwapped is announced as a config
        // change.
        switch (ReorderButton(button)) {
        case TIconReorderResult::irrSourceSelected:
            ShowStatusText(AppText("status.icon.reorder_source",
                                   "Wybrano ikone do zamiany. CTRL+SHIFT+kliknij druga ikone w tym samym pasku."));
            break;
        case TIconReorderResult::irrCancelled: ResetStatus(); break;
        case TIconReorderResult::irrDifferentParent:
            AppMessageDlgFmt("message.icon.same_bar", "Ikony mozna zamieniac tylko w obrebie tego samego paska.",
                             std::vector<FormatArg>{}, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            ResetStatus();
            break;
        case TIconReorderResult::irrSwapped:
            NotifyConfigChanged();
            ResetStatus();
            break;
        case TIconReorderResult::irrNone: break;
        }
        return;
    }
    if (ctrl) {
        // The picker may change the icon of another id when the resolver maps this button
        // elsewhere. CustomizeButton only empties the cache, so OnAppearanceChanged is where a
        // listener can refresh the buttons.
        if (CustomizeButton(FInteractionOwner, button, StorageButtonId(id))) {
            NotifyConfigChanged();
            if (FEvents.OnAppearanceChanged) FEvents.OnAppearanceChanged(button);
        }
        return;
    }
    if (FEvents.OnExecute) FEvents.OnExecute(button);
}

// Handles two gestures: Ctrl+Alt with the left button starts a drag in developer mode, and a right
// press without Ctrl opens the options of a button that has them.
void TMainUiShell::IconButtonMouseDown(TSpeedButton* button, QMouseEvent* event)
{
    if (button == nullptr || event == nullptr) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton && (modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier)) {
        if (!FDeveloperMode || !BeginMove(button, event->globalPosition().toPoint())) return;
        // Releasing the mouse after the drag makes Qt report a click on this button, which must
        // not run its command.
        FSuppressNextClick = true;
        // Removes a hook that may be left from an earlier move; once its number is overwritten
        // below, it could no longer be removed.
        StopPointerHook();
        FPointerHook = TAppEvents::Instance().AddPointerHook(
            [this](QWidget&, QEvent& pointerEvent) { return PointerDuringMove(pointerEvent); });
        // Keeps the dragged button above its neighbours while it passes over them.
        button->raise();
        ShowStatusText(
            AppText("status.icon.moving", "Przesuwanie ikony: przyciaganie do siatki 4x4, pusc mysz aby zapisac."));
        return;
    }
    if (event->button() == Qt::RightButton && !(modifiers & Qt::ControlModifier)) {
        const TIconButtonId id = IdOf(button);
        if (GetLogicalEnabled(id) && IconButtonHasOptions(id) && FEvents.OnShowExtension)
            FEvents.OnShowExtension(button);
    }
}

// Acts only while the left button is held and this very button is being moved, so ordinary mouse
// movement over the icons costs nothing.
void TMainUiShell::IconButtonMouseMove(TSpeedButton* button, QMouseEvent* event)
{
    if (event == nullptr || !(event->buttons() & Qt::LeftButton) || !FMove.Active() || MoveButton() != button) return;
    QPoint position;
    if (UpdateMove(event->globalPosition().toPoint(), position))
        ShowStatusText(AppTextFmt("status.icon.position", "Ikona: X=%d, Y=%d", {position.x(), position.y()}));
}

// An ordinary release comes here too; FinishIconMove leaves at once when EndMove finds no move of
// this button to end.
void TMainUiShell::IconButtonMouseUp(TSpeedButton* button, QMouseEvent* event)
{
    if (event != nullptr && event->button() == Qt::LeftButton) FinishIconMove(button);
}

// Watches pointer events through the application hook while an icon is dragged, so the move can
// also end when the release goes to another widget or to the window frame. It always returns
// false, which leaves the event to its normal receiver.
bool TMainUiShell::PointerDuringMove(QEvent& event)
{
    if (!FMove.Active()) return false;
    // The cast relies on the hook passing mouse events only.
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    QPoint position;
    const bool release =
        event.type() == QEvent::MouseButtonRelease || event.type() == QEvent::NonClientAreaMouseButtonRelease;
    // Letting go of another mouse button does not end the drag.
    if (release && mouse.button() != Qt::LeftButton) return false;
    // UpdateMove stands first in the condition so that the release also stores its last position;
    // only the status text is left out then, as FinishIconMove resets the status anyway.
    if (UpdateMove(mouse.globalPosition().toPoint(), position) && !release)
        ShowStatusText(AppTextFmt("status.icon.position", "Ikona: X=%d, Y=%d", {position.x(), position.y()}));
    // The release still reaches the button, which must let go of its pressed look; the click it
    // makes is the one the drag suppresses.
    if (release) FinishIconMove(MoveButton());
    return false;
}

// Number 0 means that no hook is set, so repeated calls are harmless. During shutdown the
// application object may already be gone; then just the number is cleared.
void TMainUiShell::StopPointerHook()
{
    if (FPointerHook == 0) return;
    if (QCoreApplication::instance() != nullptr) TAppEvents::Instance().RemovePointerHook(FPointerHook);
    FPointerHook = 0;
}

// Both the pointer hook and the button's own release can lead here. The call that ends the move
// does the saving and the clean-up, and one that finds no move to end does nothing.
void TMainUiShell::FinishIconMove(TSpeedButton* button)
{
    // Held weakly so that the timer is set up only if the button still exists after the move has
    // ended.
    QPointer<TSpeedButton> moved(button);
    if (!EndMove(button)) return;
    StopPointerHook();
    // A release beside the button makes no click that would take the suppression back.
    if (moved) QTimer::singleShot(0, moved, Guarded(moved, [this] { FSuppressNextClick = false; }));
    NotifyConfigChanged();
    ResetStatus();
}

// The maps go out as copies, so changes made by the build reach the shell only through
// AcceptLayoutContext. The atlas goes out as a pointer to the shell's own bitmap, which must
// therefore outlive its use by the context.
void TMainUiShell::PrepareLayoutContext(TMainFormLayoutContext& context) const
{
    context.IconAtlas = &FAtlas;
    context.IconIndices = FIndices;
    context.IconCustomPositions = FCustomPositions;
    context.IconLefts = FLefts;
    context.IconTops = FTops;
    context.IconGroups = FGroups;
    context.IconButtons = FButtons;
    context.ToolButtons = FToolButtons;
    context.IconColorMode = FColorMode;
    context.IconColor = FIconColor;
    context.DeveloperMode = FDeveloperMode;
}

// Takes back what the build can change: places, groups and controls. Icon indices and colours are
// not read back, so the shell's own values stay in force.
void TMainUiShell::AcceptLayoutContext(const TMainFormLayoutContext& context)
{
    FCustomPositions = context.IconCustomPositions;
    FLefts = context.IconLefts;
    FTops = context.IconTops;
    FGroups = context.IconGroups;
    FButtons = context.IconButtons;
    FToolButtons = context.ToolButtons;
    FSidePanel = context.SideIconPanel;
    FRightPanel = context.RightIconPanel;
    FPaletteLabel = context.PaletteLabel;
    // Copied one by one because the context holds plain pointers and the shell weak ones, which
    // turn null when a slot is destroyed.
    for (std::size_t i = 0; i < FSlotPanels.size(); ++i) FSlotPanels[i] = context.SlotPanels[i];
    // The entries describe the buttons of an earlier build. The button array is already replaced
    // at this point, so the toggle connections below go to the new buttons.
    ClearGlyphCache();
    ConnectRefreshOnToggle();
}

void TMainUiShell::ConnectRefreshOnToggle()
{
    // Without this a second layout pass over the same buttons would connect them twice.
    for (QMetaObject::Connection& connection : FToggleConnections) QObject::disconnect(connection);
    FToggleConnections.clear();
    // Down shows in the glyph, so a button that goes down or up is repainted at once.
    for (TSpeedButton* button : FButtons)
        if (button != nullptr)
            FToggleConnections.push_back(
                GuardedConnect(button, &QAbstractButton::toggled, button, [this, button] { RefreshButton(button); }));
}

// Returns null both for an id out of range and for one whose button was not built, so callers need
// a single test.
TSpeedButton* TMainUiShell::GetButton(TIconButtonId id) const
{
    return IdSlot(id) < FButtons.size() ? FButtons[IdSlot(id)] : nullptr;
}

// Unlike GetButton this does not check the range, so the tool must be a valid one.
TSpeedButton* TMainUiShell::GetToolButton(TDrawTool tool) const
{
    return FToolButtons[static_cast<std::size_t>(tool)];
}

// Tells whether the current mode allows the button. An id out of range counts as disabled.
bool TMainUiShell::GetLogicalEnabled(TIconButtonId id) const
{
    return IdSlot(id) < FLogicalEnabled.size() && FLogicalEnabled[IdSlot(id)];
}

// An id out of range falls back to icon 0.
std::int32_t TMainUiShell::GetIconIndex(TIconButtonId id) const
{
    return IdSlot(id) < FIndices.size() ? FIndices[IdSlot(id)] : 0;
}

TIconButtonId TMainUiShell::StorageButtonId(TIconButtonId id) const
{
    return FStorageResolver ? FStorageResolver(id) : id;
}

// An emptied entry matches nothing, so the next RefreshButton of each button paints; nothing is
// painted here.
void TMainUiShell::ClearGlyphCache()
{
    FGlyphCache.fill({});
}

// Paints the glyph unless the cache shows that nothing it depends on has changed. The button's own
// id chooses the cache entry and its enabled state, while storageId only chooses the icon index,
// so several buttons can share one stored icon and still be cached apart.
void TMainUiShell::RefreshButton(TSpeedButton* button, TIconButtonId storageId)
{
    if (button == nullptr) return;
    const TIconButtonId id = IdOf(button);
    TMainUiGlyphCacheEntry& entry = FGlyphCache[IdSlot(id)];
    const std::int32_t index = GetIconIndex(storageId);
    const bool visualEnabled = GetLogicalEnabled(id) && button->isEnabled();
    const bool down = button->isChecked();
    // The background counts only for an enabled glyph. A disabled one is always recorded with 0,
    // so a changed background alone does not repaint it.
    const std::uint32_t background = visualEnabled ? IconGlyphBackground(*button).rgb() : 0;
    // The test for an empty icon catches a button that lost its icon by other means while its
    // entry still looks valid.
    if (entry.Valid && entry.Button == button && !button->icon().isNull() && entry.IconIndex == index &&
        entry.ColorMode == FColorMode && entry.IconColor == FIconColor && entry.VisualEnabled == visualEnabled &&
        entry.Down == down && entry.Background == background)
        return;
    PaintIconButton(button, FAtlas, id, true, visualEnabled, FIconColor, FColorMode, index);
    // Counts real paints, not calls that the cache answered.
    ++FGlyphPaintCount;
    entry = {true, button, index, FColorMode, FIconColor, visualEnabled, down, background};
}

void TMainUiShell::RefreshButton(TSpeedButton* button)
{
    if (button != nullptr) RefreshButton(button, StorageButtonId(IdOf(button)));
}

// With an empty resolver each button uses its own id; the resolver given to ConfigureInteractions
// is not consulted here, unlike in the RefreshButton with one argument.
void TMainUiShell::RefreshAll(const TMainUiIconStorageResolver& storageResolver)
{
    for (TSpeedButton* button : FButtons)
        if (button != nullptr) {
            const TIconButtonId id = IdOf(button);
            RefreshButton(button, storageResolver ? storageResolver(id) : id);
        }
}

void TMainUiShell::SetButtonDown(TIconButtonId id, bool down, TIconButtonId storageId)
{
    TSpeedButton* button = GetButton(id);
    if (button == nullptr) return;
    button->SetDown(down);
    // The toggle connection has already repainted a button whose state changed, but with the id
    // from the shell's own resolver. This call applies the storage id the caller asked for.
    RefreshButton(button, storageId);
}

// Both conditions are needed: Qt's enabled state and the flag of the current mode can differ.
bool TMainUiShell::ButtonAvailable(TIconButtonId id) const
{
    const TSpeedButton* button = GetButton(id);
    return button != nullptr && button->isEnabled() && GetLogicalEnabled(id);
}

void TMainUiShell::SetPmgSettingsButtonDown(bool down)
{
    SetButtonDown(ibPmgSettings, down, StorageButtonId(ibPmgSettings));
}

// Lets the user pick an icon and returns whether one was changed. Saving and repainting are left
// to the caller.
bool TMainUiShell::CustomizeButton(QWidget* owner, TSpeedButton* button, TIconButtonId storageId)
{
    if (button == nullptr) return false;
    const bool changed = storageId != IdOf(button)
                             ? PickIconForButtonId(owner, button, FAtlas, FIconColor, FColorMode, FIndices, storageId)
                             : PickIconForButton(owner, button, FAtlas, FIconColor, FColorMode, FIndices);
    if (changed) ClearGlyphCache();
    return changed;
}

// Serves buttons that are not speed buttons and carry no id in a tag, so the caller names the id.
// It neither saves nor announces the change.
bool TMainUiShell::CustomizeIconOfButton(QWidget* owner, QAbstractButton* button, TIconButtonId id)
{
    if (button == nullptr) return false;
    const bool changed = PickIconForButtonId(owner, button, FAtlas, FIconColor, FColorMode, FIndices, id);
    if (changed) ClearGlyphCache();
    return changed;
}

TIconReorderResult TMainUiShell::ReorderButton(TSpeedButton* button)
{
    // The swap takes the source by reference and may set or clear it; the result is written back
    // so that the next Ctrl+Shift click knows its partner.
    IIconLayoutButton* source = FOrderSource.data();
    const TIconReorderResult result = SwapIconButtons(button, source, FCustomPositions, FLefts, FTops);
    // The cast back is valid because the source is either the button passed in or one remembered
    // from an earlier call, and both are speed buttons.
    FOrderSource = source != nullptr ? static_cast<TSpeedButton*>(source) : nullptr;
    return result;
}

// Copies the live place into the stored maps and marks it as custom, so later layout passes know
// it was chosen. The group is then set from the panel the button lies on.
void TMainUiShell::StoreButtonPosition(TSpeedButton* button)
{
    if (button == nullptr) return;
    const std::size_t i = IdSlot(IdOf(button));
    FLefts[i] = button->x();
    FTops[i] = button->y();
    FCustomPositions[i] = true;
    UpdateButtonGroup(button);
}

void TMainUiShell::UpdateButtonGroup(TSpeedButton* button)
{
    QWidget* parent = button->parentWidget();
    TIconGroup group;
    // The null tests matter: a button without a parent would otherwise match a panel that is not
    // set.
    if (parent != nullptr && parent == FRightPanel)
        group = TIconGroup::igSpecial;
    else if (parent != nullptr && parent == FSidePanel)
        group = DefaultIconGroup(IdOf(button));
    else
        return;
    FGroups[IdSlot(IdOf(button))] = group;
    // The side column takes the new map for its frames; for the right bar this call amounts to a
    // repaint.
    if (group != TIconGroup::igNone) SetPanelIconGroups(parent, FGroups);
}

// Starting a drag drops a half-finished swap, even if the move is then refused.
bool TMainUiShell::BeginMove(TSpeedButton* button, QPoint screenPoint)
{
    FOrderSource = nullptr;
    return FMove.BeginMove(button, {screenPoint.x(), screenPoint.y()});
}

// Stores the place at each change during the drag, so the maps follow the button before it is
// released. The position is filled in also when the result is false.
bool TMainUiShell::UpdateMove(QPoint screenPoint, QPoint& position)
{
    TPoint moved;
    const bool changed = FMove.UpdateMove({screenPoint.x(), screenPoint.y()}, moved);
    position = {moved.X, moved.Y};
    if (changed) StoreButtonPosition(MoveButton());
    return changed;
}

bool TMainUiShell::EndMove(TSpeedButton* button)
{
    if (!FMove.EndMove(button)) return false;
    // Must come before the regrouping, which places the buttons from the stored maps and would
    // otherwise put this one back.
    StoreButtonPosition(button);
    if (button->parentWidget() != nullptr && button->parentWidget() == FSidePanel)
        ApplyIconPositionsAndGroups(FSidePanel, FLefts, FTops, FGroups);
    return true;
}

TSpeedButton* TMainUiShell::MoveButton() const
{
    // BeginMove hands over speed buttons only, so the cast holds; without a move the pointer may
    // be null.
    return static_cast<TSpeedButton*>(FMove.Button());
}

bool TMainUiShell::ApplyModeControlState(const TModeControlState& state, QComboBox* toolCombo)
{
    const bool changed = ApplyModeControlStateToButtons(state, toolCombo, FButtons, FLogicalEnabled,
                                                        [this](TSpeedButton* button) { RefreshButton(button); });
    // Only a button that was shown or hidden leaves a gap or needs room, so a mere change of
    // enabled flags does not move the column.
    if (changed && FSidePanel) ApplyIconPositionsAndGroups(FSidePanel, FLefts, FTops, FGroups);
    return changed;
}

// Rebuilds captions and hints in the current language with the shortcuts of the active profile. It
// works in two steps for the PMG controls: plain hints first, shortcuts appended further down.
void TMainUiShell::UpdateShortcutHints(const TShortcutProfileManager* profiles)
{
    if (profiles == nullptr) return;
    const TShortcutProfile* profile = profiles->ActiveProfile();
    const auto bindings = [profile](TShortcutAction action) {
        return TShortcutProfile::GetBindingsText(profile, action);
    };

    // Writing the plain texts anew each time keeps repeated calls from appending the same shortcut
    // again and again.
    if (FPmgEditLabel) FPmgEditLabel->setText(QStr(AppText("ui.tmainform.pmgquicklabel.caption", "P/M")));
    for (int i = 0; i < 8; ++i)
        if (TPmgColorSpeedButton* button = FPmgEditButtons[static_cast<std::size_t>(i)]) {
            const std::string name = PmgButtonName(i);
            button->setText(QStr(AppText(PmgButtonKey(i) + ".caption", name)));
            button->setToolTip(
                QStr(AppTextFmt(PmgButtonKey(i) + ".hint", "Szybkie wlacz/wylacz edycje na plotnie dla %s", {name})));
        }
    if (FPmgSoloButton) {
        FPmgSoloButton->setText(QStr(AppText("ui.tmainform.pmgquicksolobutton.caption", "Solo")));
        FPmgSoloButton->setToolTip(
            QStr(AppText("ui.tmainform.pmgquicksolobutton.hint", "Pokaz tylko aktywny obiekt PMG w podgladzie")));
    }

    for (TSpeedButton* button : FButtons) {
        if (button == nullptr) continue;
        const TIconButtonId id = IdOf(button);
        std::string hint = IconButtonHint(id, FDeveloperMode);
        // A button without a hint text of its own falls back to the default hint.
        if (hint.empty()) hint = DefaultIconHint(id);
        // A button may have a main action for the click and an extension action for its options;
        // each shortcut is appended only where the action exists.
        if (FEvents.IconCommandActions) {
            const TIconCommandActions actions = FEvents.IconCommandActions(id);
            if (actions.HasAction) hint = AppendActionShortcutText(hint, bindings(actions.Action));
            if (actions.HasExtension) hint = AppendExtensionShortcutText(hint, bindings(actions.ExtensionAction));
        }
        button->setToolTip(QStr(hint));
    }

    for (int i = 0; i < 8; ++i)
        if (TPmgColorSpeedButton* button = FPmgEditButtons[static_cast<std::size_t>(i)]) {
            // Relies on the eight object actions being consecutive, in button order: button 5,
            // shown as M1, takes the action five places after saPmgPlayer0.
            const auto action = static_cast<TShortcutAction>(static_cast<int>(TShortcutAction::saPmgPlayer0) + i);
            button->setToolTip(QStr(AppendActionShortcutText(button->toolTip().toStdString(), bindings(action))));
        }
    if (FPmgSoloButton)
        FPmgSoloButton->setToolTip(QStr(
            AppendActionShortcutText(FPmgSoloButton->toolTip().toStdString(), bindings(TShortcutAction::saPmgSolo))));
}

void TMainUiShell::InvalidatePanels()
{
    if (FSidePanel) FSidePanel->update();
    if (FRightPanel) FRightPanel->update();
}

// Saves before announcing, so a listener that reads the file finds the new layout. Outside
// developer mode the save does nothing and the announcement still goes out.
void TMainUiShell::NotifyConfigChanged()
{
    if (!FConfigFileName.empty()) SaveConfig(FConfigFileName);
    if (FEvents.OnConfigChanged) FEvents.OnConfigChanged();
}

void TMainUiShell::ShowStatusText(const std::string& text)
{
    if (FEvents.OnStatusText) FEvents.OnStatusText(text);
}

void TMainUiShell::ResetStatus()
{
    if (FEvents.OnStatusReset) FEvents.OnStatusReset();
}

// Only the first call with a parent has an effect; a later one does not even replace the
// callbacks. The brush and pattern state are kept as plain pointers and read at each paint and
// click, so they must live as long as these controls.
void TMainUiShell::CreateBrushQuickControls(QWidget* owner, QWidget* parent, TBrushDefinition* brushDefinition,
                                            TDrawingToolPatternState* patternState,
                                            TMainUiBrushPaletteProvider paletteProvider,
                                            std::function<void(QObject*)> onChanged, std::function<void()> onSave)
{
    (void)owner;
    if (FBrushShapePreview || parent == nullptr) return;
    FBrushDefinition = brushDefinition;
    FDrawingPatternState = patternState;
    FBrushPaletteProvider = std::move(paletteProvider);
    FOnBrushChanged = std::move(onChanged);
    FOnBrushSave = std::move(onSave);

    // Both previews share their handlers, which tell them apart by the tag: 0 is the shape, 1 the
    // pattern. They start hidden until UpdateBrushQuickControls shows what the tool needs.
    const auto preview = [&](const char* name, int tag, int left) {
        auto* box = new TRetroPaintBox(parent);
        box->setObjectName(name);
        SetComponentTag(box, tag);
        box->setGeometry(left, 5, 98, 32);
        box->OnPaint = [this](TRetroPaintBox* sender) { BrushPreviewPaint(sender); };
        box->OnMouseDown = [this](TRetroPaintBox* sender, QMouseEvent* event) { BrushPreviewMouseDown(sender, event); };
        box->hide();
        return box;
    };
    FBrushShapePreview = preview("BrushShapeBottomPreview", 0, 4);
    FBrushPatternPreview = preview("BrushPatternBottomPreview", 1, 106);

    auto* combo = new QComboBox(parent);
    combo->setObjectName("DrawingPatternAnchorBottomCombo");
    combo->setGeometry(106, 9, 86, combo->sizeHint().height());
    ApplyRetroControlStyle(combo);
    combo->hide();
    // This signal also comes when the program sets the index, so AnchorComboChange has to filter
    // those changes out.
    GuardedConnect(combo, &QComboBox::currentIndexChanged, combo, [this](int) { AnchorComboChange(); });
    FDrawingPatternAnchorCombo = combo;

    auto* label = new QLabel(parent);
    label->setObjectName("TextToolBottomInfoLabel");
    label->setGeometry(4, 13, 196, 20);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyRetroControlStyle(label);
    label->hide();
    FTextToolInfoLabel = label;
}

// Stores the plan, the slots and the palette label, brings visibility and texts up to date, and
// then lays out the bar from that state. Without a brush definition the two previews are left as
// they are.
void TMainUiShell::UpdateBrushQuickControls(TDrawTool tool, bool graphicsViewActive, std::int32_t slotBaseLeft,
                                            const TPaletteSlotControls& slotPanels, QLabel* paletteLabel,
                                            bool patternToolsAvailable)
{
    const TBrushQuickControlsPlan plan = PlanBrushQuickControls(tool, graphicsViewActive, patternToolsAvailable);
    FBrushPlan = plan;
    FSlotBaseLeft = slotBaseLeft;
    FPaletteLabel = paletteLabel;
    for (std::size_t i = 0; i < FSlotPanels.size(); ++i) FSlotPanels[i] = slotPanels[i];
    if (FTextToolInfoLabel) FTextToolInfoLabel->setVisible(plan.TextInfoVisible);
    if (FBrushDefinition != nullptr && FBrushShapePreview) {
        FBrushShapePreview->setVisible(plan.ShapePreviewVisible);
        FBrushShapePreview->setToolTip(QStr(AppText("brush.shape", "Ksztalt") + ": " + ShapeName(*FBrushDefinition)));
        FBrushShapePreview->update();
    }
    if (FBrushDefinition != nullptr && FBrushPatternPreview) {
        FBrushPatternPreview->setVisible(plan.PatternPreviewVisible);
        FBrushPatternPreview->setToolTip(
            QStr(AppText("brush.pattern", "Wzor") + ": " + PatternName(*FBrushDefinition)));
        FBrushPatternPreview->update();
    }
    if (FDrawingPatternAnchorCombo) {
        // Clearing, filling and selecting below all raise the index signal; the flag keeps them
        // from being saved as a choice of the user.
        FUpdatingDrawingPatternControls = true;
        QComboBox* combo = FDrawingPatternAnchorCombo;
        const QStringList items = {QStr(AppText("drawing.pattern.anchor.canvas", "Obraz")),
                                   QStr(AppText("drawing.pattern.anchor.operation", "Operacja"))};
        // The list is refilled only when its texts differ, for instance in another language, so a
        // normal update leaves it alone.
        if (combo->count() != 2 || combo->itemText(0) != items[0] || combo->itemText(1) != items[1]) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setVisible(plan.AnchorComboVisible);
        // Index 0 stands for the canvas anchor and 1 for the stroke anchor, the same order
        // AnchorComboChange reads. Without a pattern state the canvas entry is shown and the combo
        // is disabled.
        combo->setCurrentIndex(
            FDrawingPatternState != nullptr && FDrawingPatternState->Anchor() == TBrushPatternAnchor::bpaStroke ? 1
                                                                                                                : 0);
        combo->setEnabled(FDrawingPatternState != nullptr);
        if (FBrushPatternPreview) FBrushPatternPreview->setEnabled(true);
        FUpdatingDrawingPatternControls = false;
    }
    // Comes last because the layout measures the controls as they are shown now.
    LayOutBottomBar();
}

// Measures the existing controls, lets PlanBottomBar work out the places, and applies them. It may
// run before some controls exist: those count as hidden or keep the input's default width.
void TMainUiShell::LayOutBottomBar()
{
    // isHidden tells whether the control itself was hidden. isVisible would also be false while
    // the window is not yet shown, and the bar would be planned as if it were empty.
    const auto shown = [](const QWidget* control) { return control != nullptr && !control->isHidden(); };
    TBottomBarInput input;
    input.Brush = FBrushPlan;
    // The real state replaces the planned one, since a control the plan wants may not have been
    // created.
    input.Brush.ShapePreviewVisible = shown(FBrushShapePreview);
    input.Brush.PatternPreviewVisible = shown(FBrushPatternPreview);
    input.Brush.AnchorComboVisible = shown(FDrawingPatternAnchorCombo);
    input.Brush.TextInfoVisible = shown(FTextToolInfoLabel);
    input.SlotBaseLeft = FSlotBaseLeft;
    for (const QPointer<TRetroPaintBox>& slot : FSlotPanels) input.SlotCount += shown(slot) ? 1 : 0;
    if (FDrawingPatternAnchorCombo) input.AnchorComboWidth = FDrawingPatternAnchorCombo->sizeHint().width();
    if (FPaletteLabel) input.PaletteLabelWidth = FPaletteLabel->sizeHint().width();
    if (FPmgEditLabel) input.PmgLabelWidth = FPmgEditLabel->sizeHint().width();
    // The caption is measured in the button's own font, so the plan can fit longer translated
    // names.
    for (std::size_t i = 0; i < FPmgEditButtons.size(); ++i)
        if (const TPmgColorSpeedButton* button = FPmgEditButtons[i])
            input.PmgCaptionWidths[i] = button->fontMetrics().horizontalAdvance(button->text());
    if (FPmgSoloButton) input.SoloWidth = FPmgSoloButton->sizeHint().width();
    const TBottomBarPlan plan = PlanBottomBar(input);

    if (FBrushShapePreview) FBrushShapePreview->move(4, FBrushShapePreview->y());
    // This place comes from the brush plan, not from the bar plan worked out above.
    if (FBrushPatternPreview) FBrushPatternPreview->move(FBrushPlan.PatternPreviewLeft, FBrushPatternPreview->y());
    if (FDrawingPatternAnchorCombo)
        FDrawingPatternAnchorCombo->setGeometry(plan.AnchorComboLeft, FDrawingPatternAnchorCombo->y(),
                                                plan.AnchorComboWidth, FDrawingPatternAnchorCombo->height());
    if (FPaletteLabel) FPaletteLabel->setGeometry(QRect(QPoint(plan.PaletteLabelLeft, FPaletteLabel->y()),
                                                        FPaletteLabel->sizeHint()));
    // Each slot keeps the place of its index even when others are hidden: slot 3 stands three
    // pitches right of the base.
    for (std::size_t i = 0; i < FSlotPanels.size(); ++i)
        if (TRetroPaintBox* slot = FSlotPanels[i])
            slot->move(plan.SlotBaseLeft + static_cast<int>(i) * BottomBarSlotPitch, slot->y());
    if (FPmgEditLabel)
        FPmgEditLabel->setGeometry(QRect(QPoint(plan.PmgLabelLeft, 14), FPmgEditLabel->sizeHint()));
    for (std::size_t i = 0; i < FPmgEditButtons.size(); ++i)
        if (TPmgColorSpeedButton* button = FPmgEditButtons[i])
            button->setGeometry(plan.PmgButtonLefts[i], 10, plan.PmgButtonWidths[i], 22);
    if (FPmgSoloButton) FPmgSoloButton->setGeometry(plan.SoloLeft, 10, plan.SoloWidth, 22);
}

// Shows the text cut to the label's width and puts the whole of it in the tooltip. Width and font
// are remembered with the text because the cut depends on all three.
void TMainUiShell::SetTextToolQuickInfo(const std::string& text)
{
    if (!FTextToolInfoLabel) return;
    QLabel& label = *FTextToolInfoLabel;
    const QString caption = QStr(text);
    // Every status update comes here; the same text in the same width and font shows as it did.
    if (caption == FQuickInfoCaption && label.width() == FQuickInfoWidth && label.font() == FQuickInfoFont &&
        label.text() == FQuickInfoShown && label.toolTip() == caption)
        return;
    // The label cuts a long text with an ellipsis at its end.
    const QString shown = label.fontMetrics().elidedText(caption, Qt::ElideRight, label.width());
    if (label.text() != shown) label.setText(shown);
    label.setToolTip(caption);
    FQuickInfoCaption = caption;
    FQuickInfoWidth = label.width();
    FQuickInfoFont = label.font();
    FQuickInfoShown = shown;
}

// Starts from a palette reset with white, so the preview can be painted without a provider, and
// then lets the provider fill in the current colours.
TBrushPreviewPalette TMainUiShell::BrushPreviewPaletteNow() const
{
    TBrushPreviewPalette palette = ResetBrushPreviewPalette(RGBToColor(255, 255, 255));
    if (FBrushPaletteProvider) FBrushPaletteProvider(palette);
    return palette;
}

void TMainUiShell::BrushPreviewPaint(TRetroPaintBox* box)
{
    QPainter* canvas = box->Canvas();
    if (canvas == nullptr) return;
    const QRect client = box->rect();
    canvas->fillRect(client, ThemedColor(QPalette::Button));
    canvas->setPen(ThemedColor(QPalette::Dark));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk to stay inside the box.
    canvas->drawRect(client.adjusted(0, 0, -1, -1));
    canvas->setPen(ThemedColor(QPalette::ButtonText));
    const bool pattern = ComponentTag(box) == 1;
    const std::string caption = pattern ? AppText("brush.pattern", "Wzor") : AppText("brush.shape", "Ksztalt");
    canvas->drawText(QRect(4, 0, 54, client.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStr(caption));
    if (FBrushDefinition == nullptr || !FBrushHooks.PaintBrushPreview) return;
    // The preview changes shape, size or pattern, so it works on a copy and leaves the user's
    // brush alone.
    std::unique_ptr<TBrushDefinition> clone = FBrushDefinition->Clone();
    // The pattern is shown on a plain square of size 8 and the shape with a solid fill, so each
    // preview shows one property without the other.
    if (pattern) {
        clone->SetShapeKind(TBrushShapeKind::bskSquare);
        clone->SetSize(8);
    } else {
        clone->SetPatternKind(TBrushPatternKind::bpkSolid);
    }
    // The caption ends at 58 and the sample begins at 62. In the box of 98 by 32 the sample is 33
    // wide and 26 high; the lower limit of 1 keeps it from becoming empty in a smaller box.
    const QRect area(62, 3, std::max(1, client.width() - 62 - 3), std::max(1, client.height() - 6));
    FBrushHooks.PaintBrushPreview(*canvas, area, *clone, BrushPreviewPaletteNow());
}

// A right press opens the library editor and a left press the quick popup, for the shape or the
// pattern according to the tag.
void TMainUiShell::BrushPreviewMouseDown(TRetroPaintBox* box, QMouseEvent* event)
{
    if (FBrushDefinition == nullptr || box == nullptr || event == nullptr) return;
    const bool pattern = ComponentTag(box) == 1;
    const TBrushPreviewPalette palette = BrushPreviewPaletteNow();
    // The editor or popup may keep events running while it is open, and the box could be destroyed
    // meanwhile. The callbacks then get null as the sender.
    QPointer<TRetroPaintBox> alive(box);
    if (event->button() == Qt::RightButton) {
        if (!FInteractionOwner) return;
        const auto& edit = pattern ? FBrushHooks.EditBrushLibraryPatterns : FBrushHooks.EditBrushLibraryShapes;
        if (!edit) return;
        // Handed to the editor so that it can announce changes while still open; saving waits
        // until it returns true.
        const auto changed = [this, alive] {
            if (FOnBrushChanged) FOnBrushChanged(alive.data());
        };
        if (edit(FInteractionOwner, *FBrushDefinition, palette, changed)) {
            if (alive) alive->update();
            if (FOnBrushSave) FOnBrushSave();
        }
    } else if (event->button() == Qt::LeftButton) {
        const auto& quick = pattern ? FBrushHooks.ShowQuickBrushPatternPopup : FBrushHooks.ShowQuickBrushShapePopup;
        // A popup that is missing or reports no change ends here, with nothing announced or saved.
        if (!quick || !quick(FInteractionOwner, box, *FBrushDefinition, palette)) return;
        if (FOnBrushChanged) FOnBrushChanged(alive.data());
        if (FOnBrushSave) FOnBrushSave();
    }
}

void TMainUiShell::AnchorComboChange()
{
    // Changes made while UpdateBrushQuickControls fills the combo stop here.
    if (FUpdatingDrawingPatternControls || FDrawingPatternState == nullptr || !FDrawingPatternAnchorCombo) return;
    const int index = FDrawingPatternAnchorCombo->currentIndex();
    if (index >= 0)
        FDrawingPatternState->SetAnchor(index == 0 ? TBrushPatternAnchor::bpaCanvas : TBrushPatternAnchor::bpaStroke);
    if (FOnBrushChanged) FOnBrushChanged(FDrawingPatternAnchorCombo.data());
    if (FOnBrushSave) FOnBrushSave();
}

// As with the brush controls, only the first call with a parent counts, and later callbacks are
// ignored.
void TMainUiShell::CreatePmgQuickControls(QWidget* owner, QWidget* parent, std::function<void()> onSolo,
                                          std::function<void(int)> onEditObject)
{
    if (FPmgEditLabel || parent == nullptr) return;
    FOnPmgSolo = std::move(onSolo);
    FOnPmgEditObject = std::move(onEditObject);
    // The namespace is needed because this method has the same name and hides the free function
    // that builds the controls.
    const TPmgQuickControls controls = orvik::CreatePmgQuickControls(
        owner, parent,
        [this](TSpeedButton*) {
            if (FOnPmgSolo) FOnPmgSolo();
        },
        [this](TSpeedButton* button) {
            // The tag of an object button is its object number, 0..7.
            if (FOnPmgEditObject) FOnPmgEditObject(button->Tag());
        });
    FPmgEditLabel = controls.Label;
    for (std::size_t i = 0; i < FPmgEditButtons.size(); ++i) FPmgEditButtons[i] = controls.EditButtons[i];
    FPmgSoloButton = controls.SoloButton;
    LayOutBottomBar();
}

void TMainUiShell::UpdatePmgQuickControls(std::int32_t activeObject, const std::array<TColor, 8>& colors,
                                          bool soloDown, bool enabled)
{
    const QColor downText(0, 0, 0), upText(240, 240, 240);
    for (int i = 0; i < 8; ++i) {
        TPmgColorSpeedButton* button = FPmgEditButtons[static_cast<std::size_t>(i)];
        if (button == nullptr) continue;
        button->setEnabled(enabled);
        button->SetDown(i == activeObject);
        // The state is read back instead of comparing the index again, because a grouped button
        // that may not be all up refuses to be released and would then get the wrong text colour.
        SetCaptionColor(button, button->Down() ? downText : upText);
        button->SetIndicatorColor(colors[static_cast<std::size_t>(i)]);
    }
    if (FPmgSoloButton) {
        FPmgSoloButton->setEnabled(enabled);
        FPmgSoloButton->SetDown(soloDown);
        SetCaptionColor(FPmgSoloButton, soloDown ? downText : upText);
    }
    LayOutBottomBar();
}

// The items and callbacks are stored before the popup is built, as the build already sets the
// check marks from them. Without an owner no popup is made and a right press does nothing.
void TMainUiShell::ConfigureStatusPopup(QWidget* owner, TStatusBar* statusBar, std::function<void()> onRefresh,
                                        std::function<void()> onSave,
                                        std::function<void(TStatusInfoItems)> onItemsChanged,
                                        TStatusInfoItems initialItems)
{
    FStatusOwner = owner;
    FStatusBar = statusBar;
    FStatusItems = initialItems;
    FOnStatusRefresh = std::move(onRefresh);
    FOnStatusSave = std::move(onSave);
    FOnStatusItemsChanged = std::move(onItemsChanged);
    if (statusBar != nullptr)
        statusBar->OnMouseDown = [this](TStatusBar* sender, QMouseEvent* event) { StatusBarMouseDown(sender, event); };
    RebuildStatusPopup();
}

// Builds the menu afresh, with texts read at this moment; after a change of language it has to be
// called again. Deleting the old menu also removes its actions and their connections.
void TMainUiShell::RebuildStatusPopup()
{
    delete FStatusPopup.data();
    if (!FStatusOwner) return;
    auto* menu = new QMenu(FStatusOwner);
    menu->setObjectName("StatusPopup");
    for (const TStatusMenuItem& entry : StatusMenuItems) {
        if (entry.Item == TStatusInfoItem::siiCharacterSigns) menu->addSeparator();
        QAction* item = menu->addAction(QStr(AppText(entry.Key, entry.Default)));
        item->setCheckable(true);
        item->setData(static_cast<int>(entry.Item));
        // Qt sends triggered for a choice by the user but not for setChecked, so
        // UpdateStatusChecks does not come back into StatusItemClick.
        GuardedConnect(item, &QAction::triggered, menu, [this, item] { StatusItemClick(item); });
    }
    FStatusPopup = menu;
    UpdateStatusChecks();
}

void TMainUiShell::UpdateStatusChecks()
{
    if (!FStatusPopup) return;
    // Separators are skipped because they carry no data; theirs would read as 0 and be taken for a
    // status item.
    for (QAction* item : FStatusPopup->actions())
        if (!item->isSeparator())
            item->setChecked(FStatusItems.Contains(static_cast<TStatusInfoItem>(item->data().toInt())));
}

// Announces and saves nothing, so it suits values that come from the settings themselves.
void TMainUiShell::SetStatusItems(TStatusInfoItems items)
{
    FStatusItems = items;
    UpdateStatusChecks();
}

void TMainUiShell::StatusBarMouseDown(TStatusBar* statusBar, QMouseEvent* event)
{
    if (event == nullptr || event->button() != Qt::RightButton || !FStatusPopup || statusBar == nullptr) return;
    UpdateStatusChecks();
    // Returns at once; the choice arrives later through StatusItemClick.
    FStatusPopup->popup(event->globalPosition().toPoint());
}

// Switches the item in the stored set, which decides, and then sets the marks from it, whatever
// mark Qt has already toggled. The new set is handed out before the save and refresh callbacks
// run, so both can work with it.
void TMainUiShell::StatusItemClick(QAction* item)
{
    const auto status = static_cast<TStatusInfoItem>(item->data().toInt());
    if (FStatusItems.Contains(status))
        FStatusItems.Exclude(status);
    else
        FStatusItems.Include(status);
    UpdateStatusChecks();
    if (FOnStatusItemsChanged) FOnStatusItemsChanged(FStatusItems);
    if (FOnStatusSave) FOnStatusSave();
    if (FOnStatusRefresh) FOnStatusRefresh();
}

void TMainUiShell::SetStatusText(const std::string& text)
{
    if (FStatusBar) FStatusBar->SetPanelText(QStr(text));
}

void TMainUiShell::SetStatusLine(const TStatusLineParts& line)
{
    if (FStatusBar) FStatusBar->SetPanelLine(line);
}

void TMainUiShell::DrawStatusPanel(TStatusBar* statusBar, QPainter& canvas, const QRect& panel)
{
    if (statusBar == nullptr) return;
    // The bar expects its owner to paint the whole panel, so the background is filled before any
    // text.
    canvas.fillRect(panel, QColor(32, 32, 32));
    canvas.setFont(statusBar->font());
    canvas.setPen(QColor(240, 240, 240));
    // Leaves 6 pixels free on each side: a panel of 300 gives the text 288, and the line is
    // shortened for exactly that width in the same font it is drawn with.
    const QRect text = panel.adjusted(6, 0, -6, 0);
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, statusBar->ShownText(text.width()));
}

} // namespace orvik

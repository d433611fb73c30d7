#pragma once
// The icon-bar shell: the state of the main window's icon buttons (icons, colours, logical enabled
// flags, places and groups, the glyph cache) and what clicks on them mean, including developer mode
// (change an icon, swap two buttons, drag one on a 4 x 4 grid, save the layout); hints in step with
// the active shortcut profile; and the bottom bar's quick controls and the status bar's menu.
#include "mainwindow/StatusInfoItems.h"
#include "mainwindow/coordinators/MainIconLayoutRules.h"
#include "mainwindow/coordinators/MainIconTables.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "shell/IconSheet.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;

namespace orvik {

class TDrawingToolPatternState;
class TShortcutProfileManager;

// The icon id under which a button's icon is kept (one stored icon may serve several buttons).
using TMainUiIconStorageResolver = std::function<TIconButtonId(TIconButtonId id)>;

struct TMainUiGlyphCacheEntry {
    bool Valid = false;
    const TSpeedButton* Button = nullptr;
    std::int32_t IconIndex = 0;
    TIconColorMode ColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0;
    bool VisualEnabled = false;
    bool Down = false;
    // What the glyph is seen on: an enabled glyph is tinted to stand out from it.
    std::uint32_t Background = 0;
};

// What clicks on the icon buttons lead to; an empty handler is skipped.
struct TMainUiInteractionEvents {
    TSpeedButton::TButtonEvent OnExecute;
    TSpeedButton::TButtonEvent OnShowExtension;
    std::function<void(const std::string& text)> OnStatusText;
    std::function<void()> OnStatusReset;
    std::function<void()> OnConfigChanged;
    TSpeedButton::TButtonEvent OnAppearanceChanged;
    // The shortcut actions behind a button, for its hint; without it hints keep their default keys.
    std::function<TIconCommandActions(TIconButtonId id)> IconCommandActions;
};

// The brush previews and popups belong to the canvas's tools; each is skipped while empty.
struct TMainUiBrushHooks {
    std::function<void(QPainter& canvas, const QRect& area, const TBrushDefinition& brush,
                       const TBrushPreviewPalette& palette)>
        PaintBrushPreview;
    // The library editor on one page; true when accepted.
    std::function<bool(QWidget* owner, TBrushDefinition& brush, const TBrushPreviewPalette& palette,
                       const std::function<void()>& changed)>
        EditBrushLibraryPatterns;
    std::function<bool(QWidget* owner, TBrushDefinition& brush, const TBrushPreviewPalette& palette,
                       const std::function<void()>& changed)>
        EditBrushLibraryShapes;
    // A quick choice at the box; true when something was chosen.
    std::function<bool(QWidget* owner, QWidget* box, TBrushDefinition& brush, const TBrushPreviewPalette& palette)>
        ShowQuickBrushPatternPopup;
    std::function<bool(QWidget* owner, QWidget* box, TBrushDefinition& brush, const TBrushPreviewPalette& palette)>
        ShowQuickBrushShapePopup;
};

using TMainUiBrushPaletteProvider = std::function<void(TBrushPreviewPalette& palette)>;

class TMainUiShell {
public:
    explicit TMainUiShell(bool developerMode);
    ~TMainUiShell();
    TMainUiShell(const TMainUiShell&) = delete;
    TMainUiShell& operator=(const TMainUiShell&) = delete;

    void LoadConfig(const std::filesystem::path& fileName);
    // Developer mode only; raises when the file cannot be written.
    void SaveConfig(const std::filesystem::path& fileName);
    void SetAppearance(TIconColorMode colorMode, TColor iconColor);
    void SetDeveloperMode(bool developerMode) { FDeveloperMode = developerMode; }
    bool DeveloperMode() const { return FDeveloperMode; }
    void ConfigureInteractions(QWidget* owner, TMainUiIconStorageResolver storageResolver,
                               TMainUiInteractionEvents events);
    // The layout events that lead to this shell: the icon buttons' handlers, their refresh and the
    // status bar's painter.
    void AssignLayoutEvents(TMainFormLayoutEvents& events);

    void IconButtonClick(TSpeedButton* button);
    // Whether a click may change the button's Down: not for a click that does not execute it.
    bool IconButtonClickChangesState(TSpeedButton* button) const;
    void IconButtonMouseDown(TSpeedButton* button, QMouseEvent* event);
    void IconButtonMouseMove(TSpeedButton* button, QMouseEvent* event);
    void IconButtonMouseUp(TSpeedButton* button, QMouseEvent* event);

    void PrepareLayoutContext(TMainFormLayoutContext& context) const;
    void AcceptLayoutContext(const TMainFormLayoutContext& context);

    TSpeedButton* GetButton(TIconButtonId id) const;
    // A seam for tests: the program reaches the tool buttons through the layout's controls.
    TSpeedButton* GetToolButton(TDrawTool tool) const;
    bool GetLogicalEnabled(TIconButtonId id) const;
    std::int32_t GetIconIndex(TIconButtonId id) const;
    const TIconBitmap& Atlas() const { return FAtlas; }
    const TIconPositionMap& Lefts() const { return FLefts; }
    const TIconPositionMap& Tops() const { return FTops; }

    void RefreshButton(TSpeedButton* button, TIconButtonId storageId);
    void RefreshButton(TSpeedButton* button);
    void RefreshAll(const TMainUiIconStorageResolver& storageResolver);
    void SetButtonDown(TIconButtonId id, bool down, TIconButtonId storageId);
    bool ButtonAvailable(TIconButtonId id) const;
    void SetPmgSettingsButtonDown(bool down);
    // A seam for tests: glyphs painted so far; a refresh without a change paints nothing.
    int GlyphPaintCount() const { return FGlyphPaintCount; }

    bool CustomizeButton(QWidget* owner, TSpeedButton* button, TIconButtonId storageId);
    // The same for a button outside the icon bar that shows the icon of the id.
    bool CustomizeIconOfButton(QWidget* owner, QAbstractButton* button, TIconButtonId id);
    TIconReorderResult ReorderButton(TSpeedButton* button);
    void StoreButtonPosition(TSpeedButton* button);
    bool BeginMove(TSpeedButton* button, QPoint screenPoint);
    bool UpdateMove(QPoint screenPoint, QPoint& position);
    bool EndMove(TSpeedButton* button);
    // A seam for tests: whether a button is being dragged.
    bool MoveActive() const { return FMove.Active(); }
    TSpeedButton* MoveButton() const;

    // Applies a mode state through the layout; the side column closes up when buttons were shown
    // or hidden, which is returned.
    bool ApplyModeControlState(const TModeControlState& state, QComboBox* toolCombo);
    // Nothing without a profile manager.
    void UpdateShortcutHints(const TShortcutProfileManager* profiles);
    void InvalidatePanels();

    // Brush quick controls: created once, on a parent.
    void CreateBrushQuickControls(QWidget* owner, QWidget* parent, TBrushDefinition* brushDefinition,
                                  TDrawingToolPatternState* patternState, TMainUiBrushPaletteProvider paletteProvider,
                                  std::function<void(QObject* sender)> onChanged, std::function<void()> onSave);
    void SetBrushHooks(TMainUiBrushHooks hooks) { FBrushHooks = std::move(hooks); }
    void UpdateBrushQuickControls(TDrawTool tool, bool graphicsViewActive, std::int32_t slotBaseLeft,
                                  const TPaletteSlotControls& slotPanels, QLabel* paletteLabel,
                                  bool patternToolsAvailable);
    void SetTextToolQuickInfo(const std::string& text);
    // Seams for tests, which look at the controls as a person does.
    TRetroPaintBox* BrushShapePreview() const { return FBrushShapePreview; }
    TRetroPaintBox* BrushPatternPreview() const { return FBrushPatternPreview; }
    QComboBox* DrawingPatternAnchorCombo() const { return FDrawingPatternAnchorCombo; }
    QLabel* TextToolInfoLabel() const { return FTextToolInfoLabel; }

    // PMG quick controls: created once, on a parent.
    void CreatePmgQuickControls(QWidget* owner, QWidget* parent, std::function<void()> onSolo,
                                std::function<void(int objectIndex)> onEditObject);
    // States and colours; the group's place is the bar layout's.
    void UpdatePmgQuickControls(std::int32_t activeObject, const std::array<TColor, 8>& colors, bool soloDown,
                                bool enabled);
    // Places every control of the bottom bar from what it shows now and the widths of its texts in
    // their fonts; runs after every update of the bar's controls.
    void LayOutBottomBar();
    // A seam for tests, which read the label's font.
    QLabel* PmgEditLabel() const { return FPmgEditLabel; }
    TPmgColorSpeedButton* PmgEditButton(int index) const { return FPmgEditButtons[static_cast<std::size_t>(index)].data(); }
    TSpeedButton* PmgSoloButton() const { return FPmgSoloButton; }

    // Status bar and its menu of items.
    void ConfigureStatusPopup(QWidget* owner, TStatusBar* statusBar, std::function<void()> onRefresh,
                              std::function<void()> onSave, std::function<void(TStatusInfoItems)> onItemsChanged,
                              TStatusInfoItems initialItems);
    void RebuildStatusPopup();
    TStatusInfoItems StatusItems() const { return FStatusItems; }
    void SetStatusItems(TStatusInfoItems items);
    void SetStatusText(const std::string& text);
    void SetStatusLine(const TStatusLineParts& line);
    void DrawStatusPanel(TStatusBar* statusBar, QPainter& canvas, const QRect& panel);
    // A seam for tests: the menu a right click on the status bar opens.
    QMenu* StatusPopup() const { return FStatusPopup; }

private:
    TIconButtonId StorageButtonId(TIconButtonId id) const;
    void ShowStatusText(const std::string& text);
    void ResetStatus();
    void NotifyConfigChanged();
    void FinishIconMove(TSpeedButton* button);
    bool PointerDuringMove(QEvent& event);
    void StopPointerHook();
    void UpdateButtonGroup(TSpeedButton* button);
    void ClearGlyphCache();
    void ConnectRefreshOnToggle();
    TBrushPreviewPalette BrushPreviewPaletteNow() const;
    void BrushPreviewPaint(TRetroPaintBox* box);
    void BrushPreviewMouseDown(TRetroPaintBox* box, QMouseEvent* event);
    void AnchorComboChange();
    void UpdateStatusChecks();
    void StatusBarMouseDown(TStatusBar* statusBar, QMouseEvent* event);
    void StatusItemClick(QAction* item);

    TIconBitmap FAtlas;
    std::filesystem::path FConfigFileName;
    TIconIndexMap FIndices{};
    TIconCustomPositionMap FCustomPositions{};
    TIconPositionMap FLefts{};
    TIconPositionMap FTops{};
    TIconGroupMap FGroups{};
    TIconButtonMap FButtons{};
    TIconButtonEnabledMap FLogicalEnabled{};
    TToolButtonMap FToolButtons{};
    std::array<TMainUiGlyphCacheEntry, IconButtonCount> FGlyphCache{};
    int FGlyphPaintCount = 0;
    TIconMoveController FMove{4};
    QPointer<TSpeedButton> FOrderSource;
    QPointer<QWidget> FSidePanel;
    QPointer<QWidget> FRightPanel;
    bool FDeveloperMode;
    TIconColorMode FColorMode = TIconColorMode::icmOriginal;
    TColor FIconColor = RGBToColor(255, 255, 255);
    QPointer<QWidget> FInteractionOwner;
    TMainUiIconStorageResolver FStorageResolver;
    TMainUiInteractionEvents FEvents;
    bool FSuppressNextClick = false;
    std::uint64_t FPointerHook = 0;
    std::vector<QMetaObject::Connection> FToggleConnections;

    TBrushDefinition* FBrushDefinition = nullptr;
    TMainUiBrushPaletteProvider FBrushPaletteProvider;
    std::function<void(QObject*)> FOnBrushChanged;
    std::function<void()> FOnBrushSave;
    TMainUiBrushHooks FBrushHooks;
    QPointer<TRetroPaintBox> FBrushShapePreview;
    QPointer<TRetroPaintBox> FBrushPatternPreview;
    TDrawingToolPatternState* FDrawingPatternState = nullptr;
    QPointer<QComboBox> FDrawingPatternAnchorCombo;
    QPointer<QLabel> FTextToolInfoLabel;
    // What the label was last given and showed, and in which width and font.
    QString FQuickInfoCaption;
    int FQuickInfoWidth = -1;
    QFont FQuickInfoFont;
    QString FQuickInfoShown;
    bool FUpdatingDrawingPatternControls = false;
    QPointer<QLabel> FPaletteLabel;
    std::array<QPointer<TRetroPaintBox>, 16> FSlotPanels{};
    TBrushQuickControlsPlan FBrushPlan;
    std::int32_t FSlotBaseLeft = 72;

    QPointer<QLabel> FPmgEditLabel;
    // Guarded: the window may free its controls before the shell.
    std::array<QPointer<TPmgColorSpeedButton>, 8> FPmgEditButtons{};
    QPointer<TSpeedButton> FPmgSoloButton;
    std::function<void(int)> FOnPmgEditObject;
    std::function<void()> FOnPmgSolo;

    QPointer<QMenu> FStatusPopup;
    QPointer<QWidget> FStatusOwner;
    QPointer<TStatusBar> FStatusBar;
    TStatusInfoItems FStatusItems;
    std::function<void(TStatusInfoItems)> FOnStatusItemsChanged;
    std::function<void()> FOnStatusSave;
    std::function<void()> FOnStatusRefresh;
};

} // namespace orvik

#pragma once
// The character-set preview: the floating or docked tool window "Podglad charsetow" with its view
// options, the list of the active screen's character sets, the grid of the selected set's 128
// characters and a status line. The grid selects characters (click, Ctrl, Shift, rectangle drag,
// Ctrl+A), copies and pastes them with a paste preview, and opens the studio on them; the list's
// menu and the set commands add, load, save, clear, delete and protect sets.
//
// The window edits the document it is given in place and reports each edit before (the owner
// pushes undo) and after (the owner redraws). Everything outside the characters library — file
// dialogs, the studio, permissions — comes through the slots of TCharacterPreviewWindowEvents.
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterPreviewGrid.h"
#include "characters/CharacterSelectionRange.h"
#include "characters/CharacterStudioSafety.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;
class TDliColorProgram;
class TScreenWorldProject;
class TTileProject;
class TCharacterPreviewEvents;

// A file the window asks its owner to choose with the program's file dialog (character-set files).
struct TCharacterSetFileRequest {
    bool Save = false;
    std::string TitleKey;
    std::string Context;
    // Save only: the proposed file name.
    std::string SuggestedName;
};

// What the studio reports after it wrote characters.
struct TCharacterStudioCommitReport {
    // The set the studio ended on; -1 when it has none.
    std::int32_t CurrentSetIndex = -1;
    TCharacterSelection Changes;
};

// Everything the studio needs to open on the selected characters.
struct TCharacterStudioOpenRequest {
    // The scroll box of the grid; the studio is owned by it.
    QWidget* Owner = nullptr;
    const TAtariPalette* Palette = nullptr;
    TCharacterDocument* Document = nullptr;
    TCharacterStudioDependencyReport Dependencies;
    bool CharacterAttribute = false;
    std::int32_t ContextLine = -1;
    const TDliColorProgram* DliProgram = nullptr;
    TAtariColorRegisters BaseRegisters;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    std::int32_t SourceColumns = 16;
    TCharacterIndexArray CharacterIndices;
    std::int32_t CharacterSetIndex = 0;
    bool ProportionalPixels = false;
    // Before the studio reads the document to write into it (a commit, a move to a copy of the
    // set): puts back into the document what the studio was opened on, when the owner has shown
    // something else in it since. False stops the write and the edits stay; the owner told why.
    std::function<bool()> OnPrepareCommit;
    // True while the document shows what the studio was opened on; unset: always.
    std::function<bool()> ShowsSource;
    // Right before the studio writes into the document.
    std::function<void()> OnBeforeCommit;
    // Right after.
    std::function<void(const TCharacterStudioCommitReport&)> OnAfterCommit;
};

// The owner's slots; each is optional. An empty permission slot allows.
struct TCharacterPreviewWindowEvents {
    // Right before the window or a studio opened from it changes the document.
    std::function<void()> OnBeforeChange;
    // Right after; AStudioChanges lists what a studio wrote, empty for an edit of the window.
    std::function<void(const TCharacterSelection& AStudioChanges)> OnChanged;
    // The user picked another set or other characters.
    std::function<void()> OnSelectionChanged;
    // "Optymalizacja" changed.
    std::function<void()> OnOptionsChanged;
    // Menu "Wspoldzielenie...".
    std::function<void()> OnManageSharing;
    // The form was closed by the user (it only hides).
    std::function<void()> OnClose;
    std::function<bool(int ACharacterSetIndex)> CanDeleteCharacterSet;
    std::function<bool(int ACharacterSetIndex)> CanUnprotectCharacterSet;
    // The chosen file (UTF-8 path), empty when cancelled. Without the slot the command does nothing.
    std::function<std::string(const TCharacterSetFileRequest&)> ChooseCharacterSetFile;
    // Opens a studio; without the slot a double click only ends the gesture.
    std::function<void(const TCharacterStudioOpenRequest&)> ShowCharacterStudio;
};

class TCharacterPreviewWindow {
public:
    // Builds the form (hidden) without a document. AOwner may be null.
    TCharacterPreviewWindow(QWidget* AOwner, bool AAlwaysOnTop, const TCharacterPreviewWindowEvents& AEvents);
    ~TCharacterPreviewWindow();
    TCharacterPreviewWindow(const TCharacterPreviewWindow&) = delete;
    TCharacterPreviewWindow& operator=(const TCharacterPreviewWindow&) = delete;

    QWidget* Form() const { return FForm; }
    // The panel "CharacterPreviewContentControl" that holds all controls; docking moves it.
    QWidget* ContentControl() const { return FContentControl; }

    // A seam for tests: the choice the window's frame was given.
    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    void SetAlwaysOnTop(bool AValue);

    // Binds the document (not owned, may be null) and palette and repaints what changed since the
    // last call; fires no event.
    void UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette, bool AProportionalPixels);
    void RefreshLayout();
    // Ignored unless AGraphicsMode is a character mode. Pointers are not owned.
    void UpdateStudioContext(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ABaseRegisters,
                             const TDliColorProgram* ADliProgram, int AContextLine, bool ACharacterAttribute,
                             const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                             const TTileProject* ATileProject);
    // Selects the set's row and that character alone; fires no event.
    void SelectCharacter(int ASetIndex, int ACharacterIndex);
    void EditSelectedCharacter();
    // A new range owned by the caller, or null without a selected set or selected characters.
    std::unique_ptr<TCharacterSelectionRange> BuildSelectedRange(bool AAttribute) const;
    // Repaints the grid.
    void Invalidate();

    bool OptimizationEnabled() const;
    // Updates the check box; fires no event.
    void SetOptimizationEnabled(bool AValue);
    int SelectedCharacterSetIndex() const;
    int SelectedCharacterIndex() const;
    TCharacterIndexArray SelectedCharacterIndices() const;
    bool SelectedCharacterSetProtected() const;

    // Set commands; each asks and reports through the events.
    void NewCharacterSet();
    void AppendCharacterSets();
    void LoadCharacterSets();
    void SaveCharacterSets();
    void SaveSelectedCharacterSet();
    void ClearSelectedCharacterSet();
    void DeleteSelectedCharacterSet();
    void ToggleSelectedCharacterSetProtection();

    // First time (never placed) near the owner's right edge; shown localised and raised.
    void ShowNear(QWidget* AOwnerForm);
    void Hide();
    bool Visible() const;

    // The grid logic, for tests and the window's own handlers.
    TCharacterPreviewEvents* Events() const { return FEvents.get(); }

private:
    class TFormFilter;

    void BuildForm(QWidget* AOwner, const TCharacterPreviewWindowEvents& AEvents);

    QPointer<QWidget> FForm;
    QPointer<QWidget> FContentControl;
    TFormFilter* FFormFilter = nullptr;
    std::unique_ptr<TCharacterPreviewEvents> FEvents;
    bool FAlwaysOnTop = false;
    bool FPlaced = false;
    std::function<void()> FOnClose;
};

} // namespace orvik

#pragma once
// The PMG work window: PMG on/off, canvas editing, resolution, the eight objects' colour, width,
// position, visibility and lock, the priority register and a test range of lines to fill or
// clear. It edits the bound TPmgDocument in place through its TPmgDialogController and reports
// each edit before (the owner pushes undo) and after (the owner redraws).
//
// All content sits in ContentControl(): docking moves that widget into a dock pane and back; the
// window re-lays itself out on the content's resize (one column of objects floating, four when
// docked wide). Floating, the test range and the buttons stand in a row of their own under the
// scrolled rows, above the status line, so that a window shorter than its rows (a small screen)
// still shows them whole; docked, they go with the rows. Sizes follow the texts in the font in use.
#include "dli_pmg/ui/PmgDialogController.h"

#include <QPointer>

#include <functional>
#include <memory>

class QScrollArea;
class QWidget;

namespace orvik {

class TAtariPalette;
class TPmgDocument;

// The owner's callbacks; each is optional.
struct TPmgWindowEvents {
    // Right before the window changes the document.
    std::function<void()> OnBeforeChange;
    // Right after; APreviewOnly is true for a position or width typed in an object control,
    // which only needs the canvas redrawn.
    std::function<void(bool APreviewOnly)> OnChanged;
    // The window went away: closed, hidden, or hidden while its content is docked elsewhere.
    std::function<void()> OnClose;
};

class TPmgWindow {
public:
    // Builds the form (hidden) and loads the document. Palette and document are not owned and
    // may be null. If building fails the error propagates and nothing is left behind.
    TPmgWindow(QWidget* AOwner, const TAtariPalette* APalette, TPmgDocument* APmg, const TPmgWindowEvents& AEvents);
    ~TPmgWindow();
    TPmgWindow(const TPmgWindow&) = delete;
    TPmgWindow& operator=(const TPmgWindow&) = delete;

    // The floating tool window.
    QWidget* Form() const { return FForm; }
    // The panel that holds all content; docking moves it.
    QWidget* ContentControl() const { return FContentControl; }
    TPmgDialogController& Controller() const { return *FController; }

    // Binds another palette and document and reloads every control; fires no event.
    void UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg);

    // First time (never placed) 96 in from the owner's left and top; shown localised and raised
    // without taking the focus.
    void ShowNear(QWidget* AOwnerForm);
    // Hides the form; OnClose when it was visible or its content is docked elsewhere.
    void Hide();
    bool Visible() const;
    // The content is in another parent than the form.
    bool Docked() const;

    // The layout routine (content resize, show, docking).
    void LayoutContent();

    // Seams for tests of the layout routine. Object columns per tab of the current layout: 1, 2 or
    // 4. Wide: the content sits docked and at least 1450 wide, the priority and test range go
    // beside the objects.
    int ObjectColumns() const { return FObjectColumns; }
    bool WideLayout() const { return FWideLayout; }

private:
    class TEventFilter;

    void BuildForm(QWidget* AOwner);
    void FormClosing();
    // Places the rows for a work panel AWidth wide; returns the panel's height.
    int LayoutRows(int AWidth, bool ADocked);
    // The test range and the buttons go into AParent (the button row or the work panel).
    void MoveTestRangeTo(QWidget* AParent);
    // Places them in two rows from ATop, the buttons' right edge at ARight; returns the bottom.
    int PlaceTestRange(int ALeft, int ATop, int ARight);

    // Guarded: a dock pane may free the content panel it holds before the window goes.
    QPointer<QWidget> FForm;
    QPointer<QWidget> FContentControl;
    QScrollArea* FContentScrollBox = nullptr;
    QWidget* FWorkPanel = nullptr;
    QWidget* FButtonPanel = nullptr;
    std::unique_ptr<TPmgDialogController> FController;
    std::function<void()> FOnClose;
    bool FAdjustingContent = false;
    bool FPlaced = false;
    int FObjectColumns = 1;
    bool FWideLayout = false;
    TEventFilter* FEventFilter = nullptr;
};

} // namespace orvik

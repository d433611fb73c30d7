#include "characters/ui/CharacterStudioEvents.h"

#include "characters/ui/CharacterStudioForm.h"

namespace orvik {

std::unique_ptr<TCharacterPixelBlock>& CharacterStudioClipboardBlock()
{
    static std::unique_ptr<TCharacterPixelBlock> block;
    return block;
}

TCharacterStudioChangedItems CharacterStudioLastCommittedChanges(const TCharacterStudioEvents* ASender)
{
    return ASender ? ASender->FLastCommittedChanges : TCharacterStudioChangedItems{};
}

std::int32_t CharacterStudioCurrentSetIndex(const TCharacterStudioEvents* ASender)
{
    return ASender ? ASender->FCurrentCharacterSetIndex : -1;
}

TCharacterStudioEvents::TCharacterStudioEvents(const TCharacterStudioSetup& ASetup)
    : FForm(ASetup.Form), FSourceDocument(ASetup.SourceDocument), FEditDocument(ASetup.EditDocument)
{
}

TCharacterStudioEvents::~TCharacterStudioEvents() = default;

int TCharacterStudioEvents::PixelWidth() const { return 0; }
int TCharacterStudioEvents::PixelHeight() const { return 0; }
bool TCharacterStudioEvents::PixelAtMouse(int, int, TPoint&) const { return false; }
TRect TCharacterStudioEvents::PixelRect(int, int) const { return {}; }
void TCharacterStudioEvents::UpdateCanvasLayout() {}
int TCharacterStudioEvents::ByteStripWidth() const { return 0; }
bool TCharacterStudioEvents::ByteStripVisible() const { return false; }
void TCharacterStudioEvents::SetByteStripVisible(bool) {}
void TCharacterStudioEvents::RefreshStudio() {}
void TCharacterStudioEvents::InvalidatePixelRect(const TRect&) {}
void TCharacterStudioEvents::InvalidatePendingChanges() {}
void TCharacterStudioEvents::UpdateStatus(const TPoint&) {}
void TCharacterStudioEvents::UpdateApplyButton() {}
void TCharacterStudioEvents::RepaintCanvas() {}
void TCharacterStudioEvents::RepaintColorPanels() {}
TCharacterStudioAtariContext TCharacterStudioEvents::CurrentAtariContext() const { return {}; }
void TCharacterStudioEvents::ApplyAtariContext(const TCharacterStudioAtariContext&) {}
TColor TCharacterStudioEvents::PixelColor(int) const { return 0; }
std::array<TColor, 4> TCharacterStudioEvents::ModeColors() const { return {}; }
int TCharacterStudioEvents::MaxPixelValue() const { return 0; }
void TCharacterStudioEvents::SetZoomIndex(int) {}
void TCharacterStudioEvents::BeginViewPan(QWidget*, int, int) {}
void TCharacterStudioEvents::MoveViewPan(QWidget*, int, int) {}
void TCharacterStudioEvents::EndViewPan() {}
void TCharacterStudioEvents::Paint(TRetroPaintBox*) {}
void TCharacterStudioEvents::ByteStripPaint(TRetroPaintBox*) {}
void TCharacterStudioEvents::ColorPaint(TRetroPaintBox*) {}
void TCharacterStudioEvents::ColorClick(QWidget*) {}
void TCharacterStudioEvents::ZoomChange() {}
void TCharacterStudioEvents::ZoomButtonClick(QToolButton*) {}
bool TCharacterStudioEvents::MouseWheel(int, const QPoint&) { return false; }
void TCharacterStudioEvents::ScopeChange() {}
void TCharacterStudioEvents::GridClick() {}
void TCharacterStudioEvents::FormActivate() {}
void TCharacterStudioEvents::MouseDown(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCharacterStudioEvents::MouseMove(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TCharacterStudioEvents::MouseUp(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCharacterStudioEvents::MouseLeave(QWidget*) {}
bool TCharacterStudioEvents::FormKeyDown(const TKeyInput&) { return false; }
void TCharacterStudioEvents::FormKeyUp(const TKeyInput&) {}
void TCharacterStudioEvents::ToolClick(QToolButton*) {}
void TCharacterStudioEvents::ToolMouseDown(QToolButton*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCharacterStudioEvents::ToolMouseMove(QToolButton*, Qt::MouseButtons, int, int) {}
void TCharacterStudioEvents::ToolMouseUp(QToolButton*, Qt::MouseButton, int, int) {}
void TCharacterStudioEvents::PlotPixel(int, int) {}
void TCharacterStudioEvents::PlotBrush(int, int) {}
void TCharacterStudioEvents::DrawShapePreview(const TPoint&) {}
void TCharacterStudioEvents::FloodFill(const TPoint&) {}
void TCharacterStudioEvents::PickColor(const TPoint&) {}
void TCharacterStudioEvents::SetPixelSelection(const TPoint&, const TPoint&) {}
void TCharacterStudioEvents::SelectTool(TCharacterStudioTool, bool) {}
void TCharacterStudioEvents::SetFilled(bool) {}
bool TCharacterStudioEvents::Filled() const { return false; }
void TCharacterStudioEvents::SetActiveColor(int) {}
void TCharacterStudioEvents::EnsureKeyboardCursor() {}
void TCharacterStudioEvents::SetKeyboardCursor(const TPoint&, bool) {}
void TCharacterStudioEvents::InvalidateCursor(const TPoint&) {}
void TCharacterStudioEvents::MoveKeyboardCursor(int, int, bool) {}
void TCharacterStudioEvents::ApplyToolAtCursor() {}
void TCharacterStudioEvents::ScrollCursorIntoView() {}
void TCharacterStudioEvents::UpdateToolButtons() {}
bool TCharacterStudioEvents::IconButtonClickHandled(QToolButton*) { return false; }
bool TCharacterStudioEvents::HandleIconPick(QToolButton*) { return false; }
void TCharacterStudioEvents::PaintButtonGlyph(QToolButton*, bool) {}
void TCharacterStudioEvents::UpdateShortcutHints() {}
QToolButton* TCharacterStudioEvents::FindButton(const char*) const { return nullptr; }
void TCharacterStudioEvents::ShowError(const std::exception&) const {}
} // namespace orvik

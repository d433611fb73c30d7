// The studio's local history, the commit into the source document and the block commands.
#include "characters/ui/CharacterStudioEvents.h"

namespace orvik {

void TCharacterStudioEvents::BeginHistoryStep() {}
void TCharacterStudioEvents::EndHistoryStep() {}
void TCharacterStudioEvents::CancelHistoryStep() {}
void TCharacterStudioEvents::ClearLocalHistory() {}
void TCharacterStudioEvents::ApplyHistoryState(const TCharacterEditState*) {}
void TCharacterStudioEvents::UndoLocal() {}
void TCharacterStudioEvents::RedoLocal() {}
void TCharacterStudioEvents::UpdateHistoryButtons() {}
bool TCharacterStudioEvents::CommitChanges() { return false; }
TRect TCharacterStudioEvents::OperationRect() const { return {}; }
TCharacterEditScope TCharacterStudioEvents::OperationScope() const { return TCharacterEditScope::cesWholeBlock; }
void TCharacterStudioEvents::ExecuteOperation(int) {}
void TCharacterStudioEvents::CopySelection(bool) {}
void TCharacterStudioEvents::BeginPastePreview() {}
void TCharacterStudioEvents::CancelPastePreview() {}
void TCharacterStudioEvents::CommitPaste(const TPoint&) {}
void TCharacterStudioEvents::ShowColorSwapPopup(QWidget*) {}
void TCharacterStudioEvents::ShowMoveModePopup(QWidget*) {}
void TCharacterStudioEvents::ShowShadowPopup(QWidget*) {}
void TCharacterStudioEvents::OperationClick(QToolButton*) {}
void TCharacterStudioEvents::UndoButtonClick(QToolButton*) {}
void TCharacterStudioEvents::RedoButtonClick(QToolButton*) {}
void TCharacterStudioEvents::ApplyClick() {}
void TCharacterStudioEvents::OkClick() {}
void TCharacterStudioEvents::CancelClick() {}

} // namespace orvik

// The studio's layout, variants, view and safety popups.
#include "characters/ui/CharacterStudioEvents.h"

namespace orvik {

void TCharacterStudioEvents::ShowLayoutPopup(QWidget*) {}
void TCharacterStudioEvents::ShowVariantsPopup(QWidget*) {}
void TCharacterStudioEvents::ShowViewPopup(QWidget*) {}
void TCharacterStudioEvents::ShowSafetyPopup(QWidget*) {}
void TCharacterStudioEvents::EditCharacterSetCopy() {}
std::string TCharacterStudioEvents::SafetySummaryText() const { return {}; }
bool TCharacterStudioEvents::ConfirmDestructiveChange(int) const { return true; }
void TCharacterStudioEvents::ViewButtonClick(QToolButton*) {}
void TCharacterStudioEvents::LayoutButtonClick(QToolButton*) {}
void TCharacterStudioEvents::VariantButtonClick(QToolButton*) {}
void TCharacterStudioEvents::SafetyButtonClick(QToolButton*) {}

} // namespace orvik

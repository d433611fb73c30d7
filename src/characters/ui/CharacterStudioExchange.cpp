// The studio's picture import, PNG and raw byte export and source export.
#include "characters/ui/CharacterStudioEvents.h"

namespace orvik {

void TCharacterStudioEvents::ShowExchangePopup(QWidget*) {}
void TCharacterStudioEvents::ImportImage(const std::string&, int, int) {}
void TCharacterStudioEvents::ExportPng(const std::string&, bool) {}
void TCharacterStudioEvents::ExportRawBytes(const std::string&) {}
void TCharacterStudioEvents::ExportSource() {}
void TCharacterStudioEvents::ExchangeButtonClick(QToolButton*) {}

} // namespace orvik

/*
 * Compares the sets a document holds plus the sets a step adds against MaxDocumentCharacterSets
 * and words the refusal, which one function returns and the other throws.
 */
#include "model/CharacterSetLimit.h"

#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

namespace orvik {

std::optional<std::string> CharacterSetCountRefusal(std::int64_t AHeld, std::int64_t AAdded, std::string_view AStep)
{
    // A sum exactly at the limit passes. A step that adds nothing passes too, even when AHeld is
    // already above the limit, so such a document can still be worked on.
    if (AAdded <= 0 || AHeld + AAdded <= MaxDocumentCharacterSets) return std::nullopt;
    const std::string wayBack =
        AppMessageText("Usun zbedne zestawy znakow w podgladzie charsetow albo cofnij krok, ktory je dodal.");
    if (AStep.empty())
        return AppMessageTextFmt("Dokument znakowy moze miec najwyzej %s zestawow znakow, ma ich %s, a potrzeba "
                                 "jeszcze %s.\n%s",
                                 {AppNumberText(MaxDocumentCharacterSets), AppNumberText(AHeld),
                                  AppNumberText(AAdded), wayBack});
    return AppMessageTextFmt("Krok \"%s\" nie zostal wykonany: dokument znakowy moze miec najwyzej %s zestawow "
                             "znakow, ma ich %s, a krok dodaje %s.\n%s",
                             {AStep, AppNumberText(MaxDocumentCharacterSets), AppNumberText(AHeld),
                              AppNumberText(AAdded), wayBack});
}

void CheckCharacterSetRoom(std::int64_t AHeld, std::int64_t AAdded, std::string_view AStep)
{
    // Returns quietly when the sets fit, so a caller has to run it before its first change for the
    // exception to leave the document as it was.
    if (const std::optional<std::string> refusal = CharacterSetCountRefusal(AHeld, AAdded, AStep))
        throw Exception(*refusal);
}

} // namespace orvik

/*
 * Builds seven popups of the character studio without showing the studio itself. Four of them take
 * their data from a real studio, which a host object opens on a sample document and then hides;
 * the host is afterwards made a child of the popup, so both are freed together. The other three
 * take plain values and need no host.
 */
#include "Gallery.h"

#include "characters/CharacterStudioSafety.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "characters/ui/CharacterStudioPopupForms.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"

#include <QColor>

namespace orvik::gallery::character_studio_popup_windows_cpp {

// Static, because the studio and some popups are given its address and must not outlive it.
const TAtariPalette& StudioPalette()
{
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        // Code 0xCA, for example, becomes hue 12 * 22 = 264, saturation 160 and value 24 + 10 * 14
        // = 164. The largest hue is 330 and the largest value 234, both inside the ranges fromHsv
        // accepts.
        const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
        return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                          static_cast<std::uint8_t>(c.blue()));
    });
    return palette;
}

// A studio open on four characters of a shared set; the popups are built from its state.
class TStudioHost : public QObject {
public:
    TStudioHost()
    {
        FDocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        TAtariColorRegisters registers = DefaultColorRegisters();
        registers[TAtariColorRegister::acrCOLPF0] = 0x28;
        registers[TAtariColorRegister::acrCOLPF1] = 0xCA;
        registers[TAtariColorRegister::acrCOLPF2] = 0x94;
        FDocument.SetColorRegisters(registers);
        FDocument.Screen().Resize(20, 4);
        TCharacterSet& set = FDocument.AddCharacterSet();
        for (int k = 0; k < 40; ++k) {
            TCharacterTile tile;
            // The cast keeps the low eight bits of the sum. Tile 3, row 1 gives (87 + 7) ^ (0x36
            // >> 1) = 0x5E ^ 0x1B = 0x45.
            for (int row = 0; row < 8; ++row)
                tile.Data[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>((k * 29 + row * 7) ^ (0x36 >> (row % 3)));
            set.SetTile(k, tile);
        }
        set.SetSharedGroupId(2);
        // Columns 0, 5, 10 and 15 of row 1 hold character 3 and the other sixteen hold 19. Both
        // are among the characters opened below, so the edited group is in use on the screen.
        for (int x = 0; x < 20; ++x) FDocument.Screen().SetCell(x, 1, static_cast<std::uint8_t>(x % 5 == 0 ? 3 : 19));

        FOwner.resize(300, 200);
        TCharacterStudioOpenRequest request;
        request.Owner = &FOwner;
        request.Palette = &StudioPalette();
        request.Document = &FDocument;
        request.BaseRegisters = registers;
        request.CharacterIndices = {3, 4, 19, 20};
        // Made after the tiles, the shared group and the screen are in place, so that it describes
        // the finished document. The list must name the same characters as CharacterIndices.
        request.Dependencies = BuildCharacterStudioDependencyReport(&FDocument, nullptr, 0, nullptr, 0, {3, 4, 19, 20});
        ShowCharacterStudio(request);
        // The form is picked up by its object name from the children of FOwner, which is why the
        // request names FOwner as its owner.
        Form = FOwner.findChild<TCharacterStudioForm*>(QStringLiteral("CharacterStudioForm"));
        Events = Form ? Form->Events() : nullptr;
        Edit = Form ? Form->EditDocument() : nullptr;
        // Only the popup is to be seen; the studio stays alive behind it as a source of data.
        if (Form) Form->hide();
    }
    // Runs before the members are destroyed, so the document is still there while the form goes.
    // Deleting the form also takes it off FOwner's list of children, and FOwner does not delete it
    // a second time.
    ~TStudioHost() override { delete Form; }

    TCharacterDocument FDocument;
    QWidget FOwner;
    TCharacterStudioForm* Form = nullptr;
    // Events and Edit are taken from Form, not created here, so the destructor leaves them alone.
    TCharacterStudioEvents* Events = nullptr;
    TCharacterEditDocument* Edit = nullptr;
};

// The popup owns the studio it was made from.
template <typename T>
std::unique_ptr<QWidget> Kept(std::unique_ptr<TStudioHost> AHost, std::unique_ptr<T> APopup)
{
    // The parent is set before the release, so the host has an owner throughout. As a child it is
    // deleted by the popup's base destructor, after the popup's own destructor body, and pointers
    // into the document hold until then.
    AHost->setParent(APopup.get());
    AHost.release();
    return std::unique_ptr<QWidget>(APopup.release());
}

} // namespace orvik::gallery::character_studio_popup_windows_cpp

namespace orvik::gallery {

namespace studio_popups = character_studio_popup_windows_cpp;

std::unique_ptr<QWidget> BuildCharacterStudioLayoutPopup()
{
    auto host = std::make_unique<studio_popups::TStudioHost>();
    const TCharacterEditDocument& edit = *host->Edit;
    auto popup = std::make_unique<TCharacterStudioLayoutPopup>(nullptr, edit.Selection(), 3, edit.Rows(), edit.Columns(),
                                                               0, &host->FDocument);
    // Moving the pointer does not move the studio, so the address of FDocument that the popup was
    // given remains right.
    return studio_popups::Kept(std::move(host), std::move(popup));
}

std::unique_ptr<QWidget> BuildCharacterStudioVariantsPopup()
{
    auto host = std::make_unique<studio_popups::TStudioHost>();
    const TCharacterEditDocument& edit = *host->Edit;
    auto popup = std::make_unique<TCharacterStudioVariantsPopup>(
        nullptr, false, 3, 0, edit.GetTile(0), edit.GraphicsMode(), host->Events->FColorRegisters,
        &studio_popups::StudioPalette(), &host->FDocument);
    return studio_popups::Kept(std::move(host), std::move(popup));
}

std::unique_ptr<QWidget> BuildCharacterStudioViewPopup()
{
    auto host = std::make_unique<studio_popups::TStudioHost>();
    auto popup = CreateCharacterStudioViewPopup(nullptr, nullptr, host->Events->CurrentAtariContext(),
                                                &studio_popups::StudioPalette(), true, false);
    return studio_popups::Kept(std::move(host), std::move(popup));
}

std::unique_ptr<QWidget> BuildCharacterStudioSafetyPopup()
{
    auto host = std::make_unique<studio_popups::TStudioHost>();
    auto popup = CreateCharacterStudioSafetyPopup(nullptr, 0, host->Events->FSafetyReport);
    return studio_popups::Kept(std::move(host), std::move(popup));
}

std::unique_ptr<QWidget> BuildCharacterStudioColorSwapPopup()
{
    // Works from the numbers alone, so there is no studio to keep.
    return CreateCharacterStudioColorSwapPopup(nullptr, 3, 2, 0);
}

std::unique_ptr<QWidget> BuildCharacterStudioMoveModePopup()
{
    return CreateCharacterStudioMoveModePopup(nullptr, true);
}

std::unique_ptr<QWidget> BuildCharacterStudioShadowPopup()
{
    return CreateCharacterStudioShadowPopup(nullptr, {1, 1});
}

} // namespace orvik::gallery

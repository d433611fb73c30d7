#pragma once
// The save dialog's preview of the document being edited: for each format it may write, what
// that file would hold, its predicted size and what the format keeps. The session is read when a
// preview is built, so it always shows the current content.
#include "canvas/EditorRenderer.h"
#include "exchange/SprFiles.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "model/AtariColorRegisters.h"
#include "model/DliColorProgram.h"
#include "platform/CanvasSurface.h"

#include <cstdint>

namespace orvik {

class TAtariPalette;
class TEditorSession;
class TTileSet;

// What an SPR export writes for a variant of the save dialog; the default variant and any other
// give the picture with its mask in the mode's bits.
void SprExportChoiceForVariant(TOrvPendingPreviewVariantId AVariantId, TSpriteExportContent& AContent,
                               TSpriteExportMaskPacking& APacking);

class TEditorPendingFilePreviewSource : public IOrvPendingFilePreviewSource {
public:
    // Session and palette are not owned and must outlive the source; a null one raises
    // EArgumentNilException. The pictures, the XEX and the DLI source are made with the DLI program
    // given (the one the canvas draws, automations merged in); null means the session's own.
    TEditorPendingFilePreviewSource(const TEditorSession* ASession, const TAtariPalette* APalette,
                                    const TAtariColorRegisters& ABaseRegisters,
                                    const TDliPmgRegisters& ABasePmgRegisters, std::int32_t ASelectedTileSetIndex,
                                    const TDliColorProgram* ADliProgram);

    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const override;
    // Export errors pass on, except those of the XEX build, which become its warning.
    bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                      TOrvPendingFilePreview& APreview) const override;

private:
    // The screens the two PNG pictures show.
    TScreenRenderContext FullScreen(const TDliColorProgram* ADliProgram) const;
    TScreenRenderContext Playfield(const TDliColorProgram* ADliProgram) const;
    TRgbImage MaskPreviewBitmap() const;
    // 0 picture with mask, 1 picture, 2 mask.
    TRgbImage SprVariantBitmap(int AKind) const;
    TRgbImage TileSetSheetBitmap(const TTileSet* ASet) const;
    void AddBaseMetadata(TOrvPendingFilePreview& APreview) const;
    void BuildProject(TOrvPendingFilePreview& APreview) const;
    void BuildSpr(TOrvPendingPreviewVariantId AVariantId, TOrvPendingFilePreview& APreview) const;
    void BuildCharacters(TOrvPendingFilePreview& APreview) const;
    void BuildPmg(TOrvFileFormatId AFormatId, TOrvPendingFilePreview& APreview) const;
    void BuildXex(TOrvFileFormatId AFormatId, TOrvPendingFilePreview& APreview) const;
    void BuildTileSet(TOrvPendingPreviewVariantId AVariantId, TOrvPendingFilePreview& APreview) const;
    bool TileSetIndexValid() const;

    TDliPmgRegisters FBasePmgRegisters;
    TAtariColorRegisters FBaseRegisters;
    const TDliColorProgram* FDliProgram;
    const TAtariPalette* FPalette;
    std::int32_t FSelectedTileSetIndex;
    const TEditorSession* FSession;
};

} // namespace orvik

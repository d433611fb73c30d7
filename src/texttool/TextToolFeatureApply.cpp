// Writing the text into the picture, moving character sets between screens for it, and moving a
// set between a text profile and the project.
#include "texttool/TextToolFeatureCoordinator.h"

#include "canvas/MainCanvasController.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterSetLimit.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectNames.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "texttool/TextWritePlans.h"

#include <algorithm>
#include <optional>

namespace orvik {

namespace text_tool_feature_apply_cpp {

// Caps the lines of the missing-glyph list so the message box stays readable. With 15 missing
// glyphs, 12 are listed and the closing line counts the other 3.
constexpr int ListedMissingGlyphs = 12;

// How a set from another screen gets into the live document. ctNone: nothing to bring over.
// ctReuse: a set with the same content is already there. ctRebind: a set in use gives up its
// content to the wanted one after the screen's cells are renumbered. ctAppend: the set is added at
// the end.
enum class TCharsetTransfer : std::uint8_t { ctNone, ctReuse, ctRebind, ctAppend };

} // namespace text_tool_feature_apply_cpp

using namespace text_tool_feature_apply_cpp;

// Turns an Exception from Apply into an error message and false, so callers need no handler of
// their own. The keyboard is let go when the session has ended, which covers a written text and
// one that was cancelled because it changed nothing; after a refusal the session is still active
// and typing goes on.
bool TTextToolFeatureCoordinator::ApplyShowingErrors()
{
    bool applied = false;
    try {
        applied = Apply();
    } catch (const Exception& error) {
        ShowMessage(error.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // A written text lets go of the keyboard; the next one begins with a click on the canvas.
    if (!FSession.Active()) ReleaseKeyboard();
    return applied;
}

// Returns true when the session is over, either written or cancelled because the plan had no
// changes, and false when the text stays to be placed again. The raster path writes the preview's
// pixels into the image; the character path writes cells into the live document and redraws the
// image from it. Both build a plan first, which leaves questions and most refusals ahead of the
// undo step.
bool TTextToolFeatureCoordinator::Apply()
{
    FTextSelectionDragActive = false;
    SyncActiveColor();
    if (!CanPlaceText()) return false;

    TTextSelectionLimit limit;
    // The hook takes precedence: once it is set, the canvas is not asked for its selection, even
    // when the hook answers that there is none.
    if (FUi.QuerySelection) {
        limit.RestrictToSelection = FUi.QuerySelection(limit.Selection);
    } else if (FMainCanvas != nullptr && FMainCanvas->GetHasSelection()) {
        limit.RestrictToSelection = true;
        limit.Selection = FMainCanvas->SelectionRegion().Clone();
    }

    if (FSession.Options().PlacementMode == TTextPlacementMode::tpmRaster) {
        // The image is not altered until plan->Apply. A text that would change no pixel ends the
        // session here as a success, without an undo step.
        const auto plan = BuildTextRasterWritePlan(&FEditorSession->Image(), FPreview, limit);
        if (!plan->HasChanges()) {
            Cancel();
            return true;
        }
        // The snapshot has to come before plan->Apply, or undo would bring back a picture that
        // already holds the text.
        if (FUi.PushUndo) FUi.PushUndo();
        plan->Apply(&FEditorSession->Image());
        if (FUi.CommitRasterChanges) FUi.CommitRasterChanges(plan->ChangedBounds());
        // Pixels whose characters cannot be made go back with their step; the text stays to be
        // placed again.
        if (FEditorSession->OpenUndoStepsRefusal()) return false;
        // The session is closed before the change is announced, so listeners find no active text
        // when they redraw.
        FinishTextWrite();
        // The views of the picture, the screen preview among them, learn of the text from the session.
        FEditorSession->NotifyChange(
            TEditorSessionChange::ForRegion({TEditorSessionChangePart::escImage}, plan->ChangedBounds()));
        return true;
    }

    TCharacterDocument& live = FEditorSession->CharacterDocument();
    const TAtariGraphicsMode mode = FEditorSession->GraphicsMode();
    const int cellWidth = CharacterCellWidth(mode);
    TTextPlacementOptions options = FSession.Options();
    TCharacterDocument* source = SourceCharacterDocument();
    int sourceIndex = SelectedCharsetIndex();
    // Without a selected set the one used by row 0 stands in. The index may still be negative or
    // past the end, hence the range check before the set is fetched.
    if (sourceIndex < 0) sourceIndex = CharsetIndexForRow(0);

    // Stays at the index from the options unless a set has to be brought over; then it becomes
    // that set's place in the live document.
    int planIndex = options.CharsetIndex;
    TCharsetTransfer transfer = TCharsetTransfer::ctNone;
    // Old character code to new character code. It is read back for ctRebind alone, so what failed
    // attempts leave in it does no harm.
    std::array<int, 128> remap{};
    const TCharacterSet* wanted = nullptr;
    // A transfer is needed just when the glyphs come from a document other than the live one.
    if (source != nullptr && source != &live && sourceIndex >= 0 && sourceIndex < source->CharacterSetCount()) {
        TAtariGraphicsMode sourceMode;
        // Sets are not carried between character modes. An unknown source mode is refused in the
        // same way, with the session left as it was.
        if (!SourceGraphicsMode(sourceMode) || sourceMode != mode) {
            ShowMessage(AppText("text_tool.charset.layout_mode_mismatch",
                                "W Widoku Uklad ekranu mozna uzyc charsetu z innego ekranu tylko wtedy, gdy oba "
                                "ekrany maja ten sam tryb znakowy."),
                        TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        wanted = &source->GetCharacterSet(sourceIndex);
        int target = -1;
        // The cheapest way comes first: a set with equal content needs neither new room nor
        // changed cells. The target < 0 condition ends the loop at the first match.
        for (int i = 0; i < live.CharacterSetCount() && target < 0; ++i)
            if (live.GetCharacterSet(i).SameContent(wanted)) {
                target = i;
                transfer = TCharsetTransfer::ctReuse;
            }
        if (target < 0 && live.Screen().Height() > 0) {
            // Character rows are 8 pixels high, so an anchor at Y = 50 falls in row 6. The clamp
            // keeps a text anchored above or below the screen on an existing row: with 24 rows, Y
            // = 200 gives 25 and becomes 23.
            const int row = std::clamp(FSession.Anchor().Y / 8, 0, live.Screen().Height() - 1);
            // The set of the row under the text is tried before the others, in index order. That
            // index then occurs twice in the list, which costs a repeated test and nothing more.
            // BuildCharsetRemap refills remap at the start of a try, so after a success it belongs
            // to the chosen candidate.
            std::vector<int> candidates{live.Screen().GetLineCharacterSet(row)};
            for (int i = 0; i < live.CharacterSetCount(); ++i) candidates.push_back(i);
            for (const int candidate : candidates)
                if (BuildCharsetRemap(&live, candidate, wanted, remap)) {
                    target = candidate;
                    transfer = TCharsetTransfer::ctRebind;
                    break;
                }
        }
        if (target < 0) {
            // The index the new set will have: with sets 0 to 2 present it is 3. The plan is built
            // with this number before the set exists, so no other set may be added to the live
            // document between here and AddCharacterSet.
            target = live.CharacterSetCount();
            transfer = TCharsetTransfer::ctAppend;
        }
        // These changes go to a local copy. The session receives them after the undo step, so a
        // refused question leaves its choice of set as it was.
        options.CharsetScreenId = ActiveScreenId();
        options.CharsetIndex = target;
        options.AssignCharsetToRows = true;
        planIndex = target;
    }

    const TTextGlyphRun& run = FSession.GlyphRun();
    // Asked before the plan is built and before the undo step, so answering No changes nothing in
    // the project.
    if (!ConfirmMissingGlyphs(&run)) return false;
    const auto plan = BuildTextCharacterWritePlan(&live, &run, FSession.Anchor(), options, cellWidth, 8, limit,
                                                  {planIndex, true});
    if (!plan->HasChanges()) {
        Cancel();
        return true;
    }

    // Looked up before the undo snapshot, so that a missing screen leaves no empty step behind.
    TScreenWorldProject& project = FEditorSession->ActiveScreenContext().Project();
    // Read from the session on purpose: in the local options the screen id has already been
    // switched to the active screen, while the shared group must be made from the source screen's
    // set.
    const std::uint32_t sourceScreenId = FSession.Options().CharsetScreenId;
    if (transfer != TCharsetTransfer::ctNone && project.FindScreenById(sourceScreenId) == nullptr)
        throw EInvalidOperation(AppMessageText("Nie istnieje ekran zrodlowego charsetu tekstu."));
    // A full document has to be turned down ahead of the snapshot, for the same reason as a
    // missing screen.
    if (transfer == TCharsetTransfer::ctAppend)
        CheckCharacterSetRoom(live.CharacterSetCount(), 1, AppMessageText("Wstawienie tekstu"));

    if (FUi.PushUndo) FUi.PushUndo();
    if (transfer == TCharsetTransfer::ctAppend) {
        // The group is made for the source set, and the copy in the live document is given its id,
        // which ties the two together.
        const std::uint32_t group = project.CreateSharedCharacterSet(sourceScreenId, sourceIndex);
        TCharacterSet& added = live.AddCharacterSet();
        added.Assign(wanted);
        added.SetSharedGroupId(group);
    } else if (transfer != TCharsetTransfer::ctNone) {
        // The existing cells are renumbered before plan->Apply writes the text. In the other order
        // the remap would also run over the cells of the new text.
        if (transfer == TCharsetTransfer::ctRebind) ApplyCharsetRemap(&live, planIndex, *wanted, remap);
        TCharacterSet& target = live.GetCharacterSet(planIndex);
        // A set that already belongs to a shared group keeps it; a set without one joins the group
        // of the source set.
        if (target.SharedGroupId() == 0)
            target.SetSharedGroupId(project.CreateSharedCharacterSet(sourceScreenId, sourceIndex));
    }
    // From here on the session's options name the active screen and the set's index there, so the
    // next text finds its set in the live document without another transfer.
    if (transfer != TCharsetTransfer::ctNone) FSession.SetOptions(options);
    plan->Apply(&live);
    // On this path the character document is what was edited, so the image is redrawn from it
    // after the plan has run, and its highest pixel value is set to suit the mode.
    CharacterDocumentToImage(&live, &FEditorSession->Image());
    FEditorSession->Image().SetMaxPixelValue(MaxPixelValueForMode(mode));
    FinishTextWrite();
    if (FUi.CommitCharacterChanges) FUi.CommitCharacterChanges(plan->ChangedBounds());
    FEditorSession->NotifyChange(TEditorSessionChange::Create(
        {TEditorSessionChangePart::escCharacterData, TEditorSessionChangePart::escImage}));
    return true;
}

// The common end of both write paths. The session is cancelled before the input, the window and
// the preview are brought up to date, because they would otherwise take over the text just
// written. Telling the views about the changed picture is left to the caller.
void TTextToolFeatureCoordinator::FinishTextWrite()
{
    FEditorSession->SetModified(true);
    FSession.Cancel();
    NoteTyping();
    ResetPathPoints(TTextPathMode::tpthNone);
    SyncTextInputFromSession();
    if (FWindow) FWindow->RefreshFromSession();
    RebuildPreview();
}

// Tests whether ANewSet can replace the content of a set without changing how the screen looks:
// for the codes used on that set's rows it must hold an identical tile. If code 5 is in use and
// its tile sits at 9 in the new set, ARemap[5] becomes 9; unused codes stay at -1. The document is
// not changed. After false, ARemap may be partly filled and must not be applied.
bool TTextToolFeatureCoordinator::BuildCharsetRemap(const TCharacterDocument* ADocument, int ACharsetIndex,
                                                    const TCharacterSet* ANewSet, std::array<int, 128>& ARemap) const
{
    ARemap.fill(-1);
    if (ADocument == nullptr || ANewSet == nullptr || ACharsetIndex < 0 ||
        ACharsetIndex >= ADocument->CharacterSetCount())
        return false;
    const TCharacterSet& set = ADocument->GetCharacterSet(ACharsetIndex);
    // A set marked to be preserved, or tied to a shared group, must keep its content, so it is no
    // candidate for replacement.
    if (set.PreserveOnOptimization() || set.SharedGroupId() != 0) return false;
    const TCharacterScreen& screen = ADocument->Screen();
    bool used = false;
    for (int y = 0; y < screen.Height(); ++y) {
        if (screen.GetLineCharacterSet(y) != ACharsetIndex) continue;
        used = true;
        for (int x = 0; x < screen.Width(); ++x) {
            // The low seven bits are the character code. Bit 7 does not choose a tile and is
            // carried over separately by ApplyCharsetRemap.
            const int character = screen.GetCell(x, y) & 0x7F;
            // A code past the end of the set has no tile to compare, so nothing can be matched to
            // it.
            if (character >= set.Count()) return false;
            // One lookup per code is enough, however many cells repeat it.
            if (ARemap[static_cast<std::size_t>(character)] >= 0) continue;
            int found = -1;
            if (!ANewSet->FindTile(set.TileAt(character), found)) return false;
            ARemap[static_cast<std::size_t>(character)] = found;
        }
    }
    // A set that no row uses is turned down, although replacing it would leave the screen as it
    // is.
    return used;
}

// Carries out what BuildCharsetRemap found, and expects its table for the same document and set
// index with the screen unchanged since. Bit 7 of a cell is kept: with ARemap[5] = 9, cell 0x85
// becomes 0x89.
void TTextToolFeatureCoordinator::ApplyCharsetRemap(TCharacterDocument* ADocument, int ACharsetIndex,
                                                    const TCharacterSet& ANewSet, const std::array<int, 128>& ARemap)
{
    TCharacterScreen& screen = ADocument->Screen();
    for (int y = 0; y < screen.Height(); ++y) {
        if (screen.GetLineCharacterSet(y) != ACharsetIndex) continue;
        for (int x = 0; x < screen.Width(); ++x) {
            const std::uint8_t cell = screen.GetCell(x, y);
            const int mapped = ARemap[cell & 0x7Fu];
            // -1 marks a code that was not on the screen when the table was made. Using it as a
            // cell value would corrupt the cell, so the step stops with an exception.
            if (mapped < 0)
                throw EInvalidOperation(AppMessageText("Nie mozna przepiac ekranu na charset profilu tekstu."));
            screen.SetCell(x, y, static_cast<std::uint8_t>((cell & 0x80u) | static_cast<unsigned>(mapped)));
        }
    }
    // The rows keep their set index; only the content behind it changes. With the cells
    // renumbered, the screen shows the same tiles as before.
    ADocument->GetCharacterSet(ACharsetIndex).Assign(&ANewSet);
}

// True means the write may go on. A run with no missing glyphs passes without a question and a
// null run is refused. Skip and replace differ here just in the wording of the question, while
// reject shows the list as an error and returns false.
bool TTextToolFeatureCoordinator::ConfirmMissingGlyphs(const TTextGlyphRun* ARun)
{
    if (ARun == nullptr) return false;
    const int count = ARun->MissingGlyphCount();
    if (count == 0) return true;
    std::string list;
    for (int i = 0; i < std::min(count, ListedMissingGlyphs); ++i) {
        const TTextMissingGlyph glyph = ARun->GetMissingGlyph(i);
        if (i > 0) list += "\r\n";
        list += AppTextFmt("text_tool.missing.item", "%s, pozycja %d", {CodePointLabel(glyph.CodePoint), glyph.SourceOffset});
    }
    if (count > ListedMissingGlyphs)
        list += "\r\n" + AppTextFmt("text_tool.missing.more", "... oraz %d kolejnych", {count - ListedMissingGlyphs});
    switch (FSession.Options().MissingGlyphAction) {
    case TTextMissingGlyphAction::tmgaSkip:
        return ShowMessage(AppTextFmt("text_tool.missing.skip",
                                      "%d znakow bez mapowania zostanie pominietych:\r\n\r\n%s\r\n\r\nKontynuowac?",
                                      {count, list}),
                           TMsgDlgType::mtWarning, mbYesNo) == mrYes;
    case TTextMissingGlyphAction::tmgaReject:
        ShowMessage(AppTextFmt("text_tool.missing.reject",
                               "Nie mozna zatwierdzic tekstu. Brak mapowania dla %d znakow:\r\n\r\n%s", {count, list}),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    case TTextMissingGlyphAction::tmgaReplace:
        break;
    }
    return ShowMessage(AppTextFmt("text_tool.missing.replace",
                                  "%d znakow bez mapowania zostanie zastapionych:\r\n\r\n%s\r\n\r\nKontynuowac?",
                                  {count, list}),
                       TMsgDlgType::mtWarning, mbYesNo) == mrYes;
}

// True lets the caller go on with its change. Cancel, like closing the box without a choice,
// returns false and leaves the text active.
bool TTextToolFeatureCoordinator::ConfirmContextChange()
{
    if (!FSession.Active()) return true;
    // A session without text has nothing to lose: it ends without a question.
    if (!FSession.NeedsCloseConfirmation()) {
        Cancel();
        return true;
    }
    const TModalResult answer =
        ShowMessage(AppText("text_tool.confirm_context_change", "Tekst nie zostal zatwierdzony. Zastosowac go przed zmiana?"),
                    TMsgDlgType::mtConfirmation, mbYesNoCancel);
    // An apply that fails or is refused returns false here, which also holds back the change, so
    // the text is not lost.
    if (answer == mrYes) return ApplyShowingErrors();
    if (answer == mrNo) {
        Cancel();
        return true;
    }
    return false;
}

// Copies the set a profile's options point at into the profile's embedded form. ACharset is
// cleared first, so on an early return, as for a Windows font, a missing screen or a document
// without sets, the caller gets an empty one.
void TTextToolFeatureCoordinator::ProfileCharsetExport(const TTextPlacementOptions& AOptions,
                                                       TTextToolEmbeddedCharset& ACharset)
{
    ACharset.Clear();
    if (AOptions.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) return;
    const TCharacterDocument* document = nullptr;
    TAtariGraphicsMode mode;
    const std::uint32_t id = AOptions.CharsetScreenId;
    // Id 0 and the active screen's own id both lead to the live document; other screens are read
    // from the project.
    if (id != 0 && id != ActiveScreenId()) {
        const TScreenDocument* screen = FEditorSession->ActiveScreenContext().Project().FindScreenById(id);
        if (screen == nullptr) return;
        document = &screen->CharacterDocument();
        mode = screen->GraphicsMode();
    } else {
        document = &FEditorSession->CharacterDocument();
        mode = document->GraphicsMode();
    }
    if (document->CharacterSetCount() == 0) return;
    int index = AOptions.CharsetIndex;
    // -1 stands for the set of the row under the text's anchor: Y = 20 reads row 2. Other values
    // out of range fail the check below and export nothing.
    if (index == -1) {
        const int height = document->Screen().Height();
        if (height <= 0) return;
        index = document->Screen().GetLineCharacterSet(std::clamp(FSession.Anchor().Y / 8, 0, height - 1));
    }
    if (index >= 0 && index < document->CharacterSetCount())
        EmbedCharacterSet(&document->GetCharacterSet(index), mode, ACharset);
}

// Brings a profile's embedded set into the project and points the profile at it. The target is
// settled first, then limits are checked, and after that comes the undo step with the changes.
// True also covers the answer that loads the profile without its set; false means nothing was
// imported.
bool TTextToolFeatureCoordinator::ProfileCharsetImport(TTextToolProfile* AProfile,
                                                       TTextToolCharsetImportTarget ATarget)
{
    if (AProfile == nullptr || !AProfile->HasEmbeddedCharset()) return false;
    if (ATarget != TTextToolCharsetImportTarget::tcitActiveScreen &&
        ATarget != TTextToolCharsetImportTarget::tcitNewScreen)
        return false;
    const TTextToolEmbeddedCharset embedded = AProfile->EmbeddedCharset();
    TActiveScreenContext& context = FEditorSession->ActiveScreenContext();
    TScreenWorldProject& project = context.Project();
    TCharacterDocument& live = FEditorSession->CharacterDocument();
    bool toNewScreen = ATarget == TTextToolCharsetImportTarget::tcitNewScreen;

    if (!toNewScreen && !GetAtariGraphicsModeInfo(FEditorSession->GraphicsMode()).CharacterMode) {
        const TModalResult answer = ShowMessage(
            AppText("text_tool.profile.charset.import.non_character_screen",
                    "Aktywny ekran nie jest w trybie znakowym i nie moze przechowywac charsetu. Czy utworzyc nowy "
                    "ekran znakowy?\r\n\r\nWybierz Nie, aby wczytac profil bez dolaczania charsetu."),
            TMsgDlgType::mtWarning, mbYesNoCancel);
        // The profile's options are left as they are, and true tells the caller to carry on with
        // the profile.
        if (answer == mrNo) {
            RefreshCharsetChoices();
            return true;
        }
        if (answer != mrYes) return false;
        toNewScreen = true;
    }
    // A live document without sets is no conflict: it takes over the embedded mode further down.
    if (!toNewScreen && live.CharacterSetCount() > 0 && live.GraphicsMode() != embedded.GraphicsMode) {
        if (ShowMessage(AppText("text_tool.profile.charset.import.mode_conflict",
                                "Aktywny ekran korzysta z charsetow w innym trybie Atari. Czy utworzyc dla "
                                "importowanego charsetu nowy ekran?"),
                        TMsgDlgType::mtWarning, mbYesNo) != mrYes)
            return false;
        toNewScreen = true;
    }

    // Replaces the glyph source, screen and set index and keeps the profile's other options.
    auto pointProfileAt = [&](std::uint32_t AScreenId, int AIndex) {
        TTextPlacementOptions options = AProfile->Options();
        options.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
        options.CharsetScreenId = AScreenId;
        options.CharsetIndex = AIndex;
        AProfile->SetOptions(options);
    };
    const std::string undoDescription = AppMessageText("Import charsetu profilu tekstu");

    if (toNewScreen) {
        // Before a screen is added, the existing ones are searched for the same set in the same
        // mode. A match is used where it is, and an undo step is made just when the set must first
        // be given a shared group.
        for (int s = 0; s < project.ScreenCount(); ++s) {
            TScreenDocument& screen = project.GetScreen(s);
            if (screen.GraphicsMode() != embedded.GraphicsMode) continue;
            for (int i = 0; i < screen.CharacterDocument().CharacterSetCount(); ++i) {
                if (!EmbeddedCharsetMatches(embedded, &screen.CharacterDocument().GetCharacterSet(i))) continue;
                if (screen.CharacterDocument().GetCharacterSet(i).SharedGroupId() == 0) {
                    PushSnapshot(undoDescription);
                    project.CreateSharedCharacterSet(screen.Id(), i);
                    FEditorSession->SetModified(true);
                }
                pointProfileAt(screen.Id(), i);
                RefreshCharsetChoices();
                return true;
            }
        }
    }

    const int width = std::max(FEditorSession->Image().Width(), 1);
    const int height = std::max(FEditorSession->Image().Height(), 1);
    // The new screen is named after the profile, apart from the screens' names.
    std::string name;
    if (toNewScreen) {
        const std::string base = AppTextFmt("text_tool.profile.charset.import.new_screen_name", "%s - charset",
                                            {AProfile->Name()});
        name = base;
        auto taken = [&](const std::string& AName) {
            for (int s = 0; s < project.ScreenCount(); ++s)
                if (SameAsciiText(project.GetScreen(s).Name(), AName)) return true;
            return false;
        };
        // Numbering starts at 2: after a taken "Title - charset" comes "Title - charset 2", then
        // 3, until no screen has the name.
        for (int k = 2; taken(name); ++k) name = Format("%s %d", {base, k});
    }
    // The new screen with the profile's set, made as the step makes it.
    const auto makeScreen = [&](TScreenWorldProject& AProject) -> TScreenDocument& {
        TScreenDocument& screen = AProject.AddScreen(name, width, height);
        screen.SetGraphicsMode(embedded.GraphicsMode);
        TCharacterDocument& document = screen.CharacterDocument();
        document.SetGraphicsMode(embedded.GraphicsMode);
        const int cellWidth = std::max(CharacterCellWidth(embedded.GraphicsMode), 1);
        // Both divisions round up so that the cells cover the whole picture: 161 pixels with cells
        // 4 wide give 41 columns, and 193 lines give 25 rows.
        document.Screen().Resize(std::max((width + cellWidth - 1) / cellWidth, 1), std::max((height + 7) / 8, 1));
        return screen;
    };
    // Refused before the undo step: the new screen must leave a project that can be saved (counted
    // by the writers with the screen made aside), and the active screen's document may hold all
    // the sets it can.
    std::optional<std::string> refusal;
    if (toNewScreen) {
        refusal = ProjectNameRefusal(name);
        if (!refusal) {
            // A scratch project goes through the same steps as the real one, set import and shared
            // group included, so the measured growth matches what will be added. It must live
            // until the growth is computed, because staged refers to a screen inside it.
            TScreenWorldProject aside;
            TScreenDocument& staged = makeScreen(aside);
            const int stagedIndex = ImportTextProfileCharset(embedded, &staged.CharacterDocument());
            aside.CreateSharedCharacterSet(staged.Id(), stagedIndex);
            const TProjectFileTotals now = MeasureProjectFile(*FEditorSession);
            refusal = ProjectFileGrowthRefusal(now, LiveProjectGrowth(*FEditorSession, now, {.AddedScreen = &staged}),
                                               undoDescription);
        }
    } else {
        // A matching set already in the live document needs no new place, so a full document is no
        // obstacle then.
        bool held = false;
        for (int i = 0; i < live.CharacterSetCount() && !held; ++i)
            held = EmbeddedCharsetMatches(embedded, &live.GetCharacterSet(i));
        if (!held) refusal = CharacterSetCountRefusal(live.CharacterSetCount(), 1, undoDescription);
    }
    if (refusal) {
        ShowMessage(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    PushSnapshot(undoDescription);
    std::uint32_t screenId = 0;
    int index = -1;
    if (!toNewScreen) {
        // Changing the mode is possible here because no set depends on it yet. If sets exist, the
        // earlier conflict check has made sure that their mode is the embedded one.
        if (live.CharacterSetCount() == 0) live.SetGraphicsMode(embedded.GraphicsMode);
        index = ImportTextProfileCharset(embedded, &live);
        screenId = ActiveScreenId();
        // The hook runs before the project is asked for a shared group, which names the set by
        // screen id and index.
        if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
    } else {
        TScreenDocument& screen = makeScreen(project);
        index = ImportTextProfileCharset(embedded, &screen.CharacterDocument());
        screen.MarkChanged();
        screenId = screen.Id();
        if (FUi.RefreshScreenList) FUi.RefreshScreenList();
    }
    if (TScreenDocument* screen = project.FindScreenById(screenId)) {
        const std::uint32_t group = project.CreateSharedCharacterSet(screenId, index);
        // The group is made through the project, so for the active screen its id is also written
        // to the set in the live document.
        if (!toNewScreen) live.GetCharacterSet(index).SetSharedGroupId(group);
        screen->MarkChanged();
    }
    FEditorSession->SetModified(true);
    // The profile is pointed at the set last, once the screen id and index are known, and before
    // the choices are refreshed.
    pointProfileAt(screenId, index);
    RefreshCharsetChoices();
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
    return true;
}

} // namespace orvik

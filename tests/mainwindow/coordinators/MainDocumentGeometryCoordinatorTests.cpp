/*
 * Checks how picture size, crop, screen geometry and graphics mode are changed: what survives, and
 * which steps are refused with which message. A fixture joins a real session, canvas and workspace
 * controllers to the coordinator through a port of lambdas, so what the coordinator asks of the
 * window ends up in fixture fields. Tests set the answers (Allow, Answer, Retry), call a
 * coordinator method, then read the session and the recorded calls. The resize command and a mode
 * change push one undo step once their checks pass, while the direct resize and the screen
 * geometry changes push none.
 */
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvik::main_document_geometry_coordinator_tests {
namespace {

using enum TAtariGraphicsMode;

// Neighbours differ along a row and down a column, so a copy displaced by one column or one row
// shows up: (5, 2) gives 37 % 4 = 1, (6, 2) gives 44 % 4 = 0 and (5, 3) gives 38 % 4 = 2. A
// displacement by (1, 1) adds 8 and gives the same value again; the mask rule in Paint, (x + y) %
// 3, catches that one.
std::uint8_t Pattern(int X, int Y) { return static_cast<std::uint8_t>((X * 7 + Y) % 4); }

// A 320 x 192 picture in the four-colour mode, normal width without overscan, whose pixels follow Pattern and whose mask marks
// every third pixel, with the form played by a port that counts undo pushes and keeps the errors.
class GeometryFixture : public testing::Test {
protected:
    // The name and the cleared modified flag are set after the painting, so a test that later
    // finds the session modified knows its own call did it.
    GeometryFixture()
    {
        Session.SetGraphicsMode(agmFourColorCompat);
        Session.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, 0, 0, 0, 0});
        Paint();
        Session.SetDocumentMetadata("picture.orv", false);
        Coordinator.ConfigureRuntime(&Host, &Remembered, MakePort());
    }

    // Covers the size the picture has at the moment of the call, so a test that resizes calls it
    // again to have the pattern over the new size.
    void Paint()
    {
        for (int y = 0; y < Session.Image().Height(); ++y)
            for (int x = 0; x < Session.Image().Width(); ++x) {
                Session.Image().SetPixel(x, y, Pattern(x, y));
                Session.Mask().SetBit(x, y, (x + y) % 3 == 0);
            }
    }

    // The lambdas capture the fixture and read its fields when they are called, so a test may
    // change Allow or Answer after the coordinator was configured. A test that needs more
    // callbacks takes this port, adds them and calls ConfigureRuntime again.
    TMainDocumentGeometryPort MakePort()
    {
        TMainDocumentGeometryPort port;
        port.PushUndo = [this] { ++Pushes; };
        port.PrepareContextChange = [this] { return Allow; };
        // Answers once; shown again, the dialog gets Retry (none: the person cancels).
        port.ShowCanvasSizeDialog = [this](const TCanvasSizeRequest& ARequest) {
            Request = ARequest;
            Shown.push_back(ARequest);
            // The inner exchange runs first: it empties Retry and hands its old value to Answer,
            // whose own old value is returned. With Answer 2048 x 2048 and Retry 2048 x 2047, the
            // first dialog gives 2048 rows, the second 2047, and a third would be cancelled.
            return std::exchange(Answer, std::exchange(Retry, std::nullopt));
        };
        port.ShowError = [this](const std::string& AMessage) { Errors.push_back(AMessage); };
        port.RebasePmgForImageHeight = [this](std::int32_t AHeight) { PmgHeights.push_back(AHeight); };
        return port;
    }

    // TRect holds left, top, right and bottom, with right and bottom outside the area: {4, 8, 24,
    // 18} is 20 x 10 pixels.
    void SelectRectangle(const TRect& ARect) { Canvas.SetSelectionRegion(TSelectionRegion::Rectangle(ARect)); }

    // Host and Coordinator take pointers to the members declared above them. Members are built in
    // this order and destroyed in reverse, so the pointers stay valid for as long as their users
    // live.
    TEditorSession Session{320, 192};
    TMainCanvasController Canvas;
    TWorkspaceStateController WorkspaceState;
    TTileWorkspaceController TileWorkspace;
    TMapWorkspaceController MapWorkspace;
    TGraphicsWorkspaceHost Host{&Session, &Canvas, {}, {}};
    // Starts with margins of 0, so there is nothing to restore yet. The coordinator writes through
    // the pointer it was given, and a test reads here what it stored.
    TAtariScreenGeometry Remembered{};
    TMainDocumentGeometryCoordinator Coordinator{&Session, &Canvas, &WorkspaceState, &TileWorkspace, &MapWorkspace};

    bool Allow = true;
    std::optional<TCanvasSizeAnswer> Answer;
    std::optional<TCanvasSizeAnswer> Retry;
    // Holds the latest request, while Shown keeps them in order for a command that opens the
    // dialog twice.
    TCanvasSizeRequest Request;
    std::vector<TCanvasSizeRequest> Shown;
    int Pushes = 0;
    std::vector<std::string> Errors;
    std::vector<std::int32_t> PmgHeights;
};

TEST_F(GeometryFixture, ResizeKeepsTheTopLeftBlockAndTheFileName)
{
    // The rectangle straddles the corner of the coming 160 x 100 picture, so the first resize has
    // to clip it: right goes from 200 to 160 and bottom from 150 to 100. Growing back to 320 x 192
    // does not return the lost part.
    SelectRectangle({150, 90, 200, 150});
    Canvas.SetPastePreviewActive(true);
    Coordinator.ResizeCanvasPreserveContent(160, 100);
    Coordinator.ResizeCanvasPreserveContent(320, 192);

    ASSERT_EQ(Session.Image().Width(), 320);
    ASSERT_EQ(Session.Image().Height(), 192);
    // (159, 99) is the last pixel of the block that fits the smaller size.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {159, 99}, {37, 81}}) {
        EXPECT_EQ(Session.Image().GetPixel(x, y), Pattern(x, y)) << x << "," << y;
        EXPECT_EQ(Session.Mask().GetBit(x, y), (x + y) % 3 == 0) << x << "," << y;
    }
    // The part cut off does not come back.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{160, 0}, {0, 100}, {319, 191}, {201, 3}}) {
        // Before the shrink (201, 3) held 2 and had its mask bit set, so its zero and its clear
        // bit come from the resize and not from the painting.
        EXPECT_EQ(Session.Image().GetPixel(x, y), 0) << x << "," << y;
        EXPECT_FALSE(Session.Mask().GetBit(x, y)) << x << "," << y;
    }
    EXPECT_EQ(Canvas.GetSelectionRect(), (TRect{150, 90, 160, 100}));
    EXPECT_FALSE(Canvas.PastePreviewActive());
    EXPECT_EQ(Session.CurrentFileName(), "picture.orv");
    EXPECT_TRUE(Session.Modified());
    // One call for each of the two resizes, with the new height.
    EXPECT_EQ(PmgHeights, (std::vector<std::int32_t>{100, 192}));
    // Pushing the undo step is the business of ResizeCanvasCommand; the method called here leaves
    // it to its caller.
    EXPECT_EQ(Pushes, 0);
}

// Two ways out: a size equal to the present one, and PrepareContextChange answering false. Neither
// may set the modified flag.
TEST_F(GeometryFixture, ResizeToTheSameSizeOrRefusedChangesNothing)
{
    Coordinator.ResizeCanvasPreserveContent(320, 192);
    Allow = false;
    Coordinator.ResizeCanvasPreserveContent(8, 8);
    EXPECT_EQ(Session.Image().Width(), 320);
    EXPECT_EQ(Session.CurrentFileName(), "picture.orv");
    EXPECT_FALSE(Session.Modified());
}

// This free function works on the session directly, with no port, and reports what it altered in
// change. One side that is zero or negative is enough for a refusal.
TEST_F(GeometryFixture, ResizeRoutineRejectsSizesNotPositive)
{
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-4, 10}}) {
        TEditorSessionChange change;
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
            [&, &w = w, &h = h] { ResizeImagePreservingContent(w, h, Session, change); },
            "Rozmiar obrazu musi byc dodatni."))
            << w << "x" << h;
    }
    // The present size is accepted but leaves change without the image part, so a caller can tell
    // that the picture was not altered.
    TEditorSessionChange change;
    ResizeImagePreservingContent(320, 192, Session, change);
    EXPECT_FALSE(change.Affects({TEditorSessionChangePart::escImage}));
    EXPECT_EQ(Session.Image().Width(), 320);
}

TEST_F(GeometryFixture, CropOfAnEllipseClearsWhatLiesOutsideIt)
{
    // An ellipse-like region 40 x 24 at (10, 20): cells inside (x/20)^2 + (y/12)^2 <= 1 around the centre.
    const TRect bounds{10, 20, 50, 44};
    // One byte a cell, row by row over the bounds and not over the picture: cell (x, y) is entry y
    // * 40 + x, so (0, 1) is entry 40.
    std::vector<std::uint8_t> bits(40 * 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            // Measured at the middle of the cell, hence the 0.5. Cell (0, 0) gives dx = -0.975 and
            // dy = -0.958, whose squares add up to about 1.87, so the corner is outside; cell (20,
            // 12) gives 0.025 and 0.042 and is inside.
            const double dx = (x + 0.5 - 20) / 20, dy = (y + 0.5 - 12) / 12;
            bits[std::size_t(y * 40 + x)] = dx * dx + dy * dy <= 1 ? 1 : 0;
        }
    // This corner of the bounds lies outside the ellipse. With the value 3 and a mask bit in
    // place, cell (0, 0) of the result can be blank only if the crop cleared it.
    Session.Image().SetPixel(10, 20, 3);
    Session.Mask().SetBit(10, 20, true);
    Canvas.SetSelectionRegion(TSelectionRegion::Mask(bounds, bits));

    Coordinator.CropCanvasToSelection();

    ASSERT_EQ(Session.Image().Width(), 40);
    ASSERT_EQ(Session.Image().Height(), 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = bits[std::size_t(y * 40 + x)] != 0;
            // Cell (x, y) comes from picture pixel (x + 10, y + 20): cell (20, 12) must hold
            // Pattern(30, 32) = 242 % 4 = 2. The new picture is the whole bounding rectangle, so
            // it has cells outside the region as well.
            ASSERT_EQ(Session.Image().GetPixel(x, y), inside ? Pattern(x + 10, y + 20) : 0) << x << "," << y;
            ASSERT_EQ(Session.Mask().GetBit(x, y), inside && (x + 10 + y + 20) % 3 == 0) << x << "," << y;
        }
    // The crop uses the selection up, whereas a resize clips it and keeps what is left.
    EXPECT_FALSE(Canvas.GetHasSelection());
    EXPECT_EQ(Session.CurrentFileName(), "picture.orv");
    // The height fell from 192 to 24, yet a crop passes no height on for PMG as a resize does.
    EXPECT_TRUE(PmgHeights.empty());
}

TEST_F(GeometryFixture, CropChecksTheRegionFirst)
{
    struct Case {
        TAtariGraphicsMode Mode;
        TRect Selection;
        std::string Error; // empty: accepted
    };
    const std::string width8 = "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8.";
    const std::string height8 = "Wysokosc obrazu w trybie znakowym musi byc podzielna przez 8.";
    // Twelve columns are no multiple of 8 but are one of 4, so a width that fails in agmHiresChar
    // passes in agmFiveColorChar. Both need a height divisible by 8: rows 8 to 24 make 16 and
    // pass, 12 rows do not. agmFourColorCompat takes 13 x 11 as it is. The last rectangle misses
    // the picture altogether, so clipping leaves nothing of it.
    const Case cases[] = {
        {agmHiresChar, {0, 0, 12, 16}, width8},
        {agmFiveColorChar, {4, 8, 16, 24}, ""},
        {agmFiveColorChar, {0, 0, 12, 12}, height8},
        {agmFourColorCompat, {0, 0, 13, 11}, ""},
        // Clipped to the picture first: 8 x 8 remain.
        {agmHiresChar, {312, 184, 330, 200}, ""},
        {agmFourColorCompat, {400, 400, 420, 420}, "Zaznaczony obszar jest pusty."},
    };
    for (const Case& c : cases) {
        // An accepted case leaves the picture cut down. Without the full size restored, the next
        // rectangle would be clipped to the wrong picture.
        Session.Image().Resize(320, 192, true);
        Session.Mask().Resize(320, 192, true);
        Session.SetGraphicsMode(c.Mode);
        SelectRectangle(c.Selection);
        if (c.Error.empty()) {
            EXPECT_NO_THROW(Coordinator.CropCanvasToSelection());
        } else {
            EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { Coordinator.CropCanvasToSelection(); }, c.Error));
            EXPECT_EQ(Session.Image().Width(), 320) << c.Error;
        }
    }
    // Having no selection is refused with a message of its own, different from that for a
    // selection lying outside the picture.
    Canvas.ClearSelection();
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { Coordinator.CropCanvasToSelection(); },
                                         "Brak zaznaczonego obszaru do przyciecia."));
}

// These functions need neither session nor coordinator, hence no fixture.
// ValidateCharacterModeGeometry returns the number of character rows: 192 / 8 = 24 and 8 / 8 = 1.
TEST(MainDocumentGeometry, CharacterGeometryAndBytes)
{
    const std::string width8 = "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8.";
    EXPECT_EQ(TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(320, 192, agmHiresChar), 24);
    EXPECT_EQ(TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(12, 8, agmFiveColorChar), 1);
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [] { TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(12, 8, agmHiresChar); }, width8));
    // The width is checked before the height.
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [] { TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(6, 7, agmFiveColorChar); },
        "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 4."));

    // How many pixels one byte spans in each mode. For the two character modes, 8 and 4 are also
    // the divisors their width is checked against.
    const std::pair<TAtariGraphicsMode, int> bytes[] = {{agmHiresChar, 8},       {agmFiveColorChar, 4},
                                                        {agmMonoHires, 8},       {agmFourColorCompat, 4},
                                                        {agmGtiaSixteenShades, 2}};
    for (auto [mode, pixels] : bytes) EXPECT_EQ(DimensionPixelsPerByte(mode), pixels) << int(mode);

    // 2048 still passes, while 0 and 2049 are the nearest values outside the range. The second
    // argument names the dimension and opens the message.
    EXPECT_EQ(ReadCanvasDimension(2048, "Szerokosc"), 2048);
    for (int bad : {0, 2049})
        EXPECT_TRUE(ThrowsMessage<Exception>([&] { ReadCanvasDimension(bad, "Wysokosc"); },
                                             "Wysokosc musi byc liczba z zakresu 1..2048."));
}

// Each refused row stops the command at a different check, and Pushes must then be 0: an undo step
// pushed too early would stay behind for a change that never happened.
TEST_F(GeometryFixture, ResizeCommandChecksEverythingBeforeItPushesUndo)
{
    struct Case {
        std::string Name;
        TAtariGraphicsMode Mode;
        std::optional<TCanvasSizeAnswer> Answer;
        bool Allow;
        int Pushes;
        int Width;
        std::string Error;
    };
    // The third member of the answer asks for a crop to the selection, which is 20 x 10 here. Both
    // 164 and 20 leave 4 when divided by 8, so agmHiresChar refuses them.
    const Case cases[] = {
        {"cancel", agmFourColorCompat, std::nullopt, true, 0, 320, ""},
        {"same size", agmFourColorCompat, TCanvasSizeAnswer{320, 192, false}, true, 0, 320, ""},
        {"refused", agmFourColorCompat, TCanvasSizeAnswer{160, 100, false}, false, 0, 320, ""},
        {"off the grid", agmHiresChar, TCanvasSizeAnswer{164, 96, false}, true, 0, 320,
         "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {"not positive", agmFourColorCompat, TCanvasSizeAnswer{0, 96, false}, true, 0, 320,
         "Rozmiar obrazu musi byc dodatni."},
        {"resize", agmFourColorCompat, TCanvasSizeAnswer{160, 100, false}, true, 1, 160, ""},
        {"crop", agmFourColorCompat, TCanvasSizeAnswer{20, 10, true}, true, 1, 20, ""},
        {"crop off the grid", agmHiresChar, TCanvasSizeAnswer{20, 10, true}, true, 0, 320,
         "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
    };
    for (const Case& c : cases) {
        Session.Image().Resize(320, 192, true);
        Session.Mask().Resize(320, 192, true);
        Session.SetGraphicsMode(c.Mode);
        SelectRectangle({4, 8, 24, 18});
        // The dialog lambda uses an answer up, so each case sets its own. Retry stays empty, so a
        // dialog shown again after an error counts as cancelled and the command ends with one
        // message.
        Answer = c.Answer;
        Allow = c.Allow;
        Pushes = 0;
        Errors.clear();
        Coordinator.ResizeCanvasCommand();
        EXPECT_EQ(Pushes, c.Pushes) << c.Name;
        EXPECT_EQ(Session.Image().Width(), c.Width) << c.Name;
        EXPECT_EQ(Errors, c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error})
            << c.Name;
    }
    // These describe the last row, the crop in agmHiresChar.
    EXPECT_EQ(Request.Width, 320);
    EXPECT_TRUE(Request.HasSelection);
    EXPECT_EQ(Request.SelectionWidth, 20);
    EXPECT_EQ(Request.SelectionHeight, 10);
    EXPECT_EQ(Request.Mode, agmHiresChar);
}

// The picture is one screen of a project one pixel short of what its file holds once the picture
// is twice as tall: a canvas size or a mode change that makes it so is refused before the undo
// step, naming the step and the room left, while one pixel less goes; a smaller canvas always
// goes. A refused canvas size comes back in the dialog as it was typed.
TEST_F(GeometryFixture, AStepAfterWhichTheProjectCouldNotBeSavedIsRefused)
{
    Session.BindLiveDocument();
    TActiveScreenContext& context = Session.ActiveScreenContext();
    context.ResetDefaultBoundScreen("Ekran");
    // Each big screen takes 2048 x 2048 = 4,194,304 pixels. Fifteen of them, the one-pixel screen
    // and the picture at 2048 x 1024 come to 62,914,560 + 1 + 2,097,152 = 65,011,713. The expected
    // message leaves 2,097,151 free, which puts the limit at 67,108,864, or sixteen big screens.
    for (int i = 0; i < 15; ++i) context.Project().AddScreen("Duzy", 2048, 2048);
    context.Project().AddScreen("Punkt", 1, 1);
    Session.Image().Resize(2048, 1024, true);
    Session.Mask().Resize(2048, 1024, true);
    Session.SetGraphicsMode(agmFourColorWide);
    Session.SetProportionalPixels(true);
    // Both refused steps below take 1024 rows to 2048, so they add the same 2048 x 1024 pixels and
    // their messages differ in the step's name only.
    const auto refused = [](const char* AStep) {
        return Format("Krok \"%s\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "Piksele ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {AStep, AppNumberText(ProjectMaxScreenPixels), AppNumberText(2048 * 1024 - 1),
                       AppNumberText(2048 * 1024)});
    };

    // A row of agmFourColorWide with proportional pixels is worth two of agmFourColorCompat, so
    // this change would double the rows. SetGraphicsModeOptions throws its refusal, whereas the
    // resize command below reports through ShowError.
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { Coordinator.SetGraphicsModeOptions(agmFourColorCompat, false); },
                                         refused("Zmiana trybu graficznego")));
    EXPECT_EQ(Session.GraphicsMode(), agmFourColorWide);
    EXPECT_EQ(Session.Image().Height(), 1024);
    Answer = TCanvasSizeAnswer{2048, 2048, false};
    Coordinator.ResizeCanvasCommand();
    EXPECT_EQ(Errors, std::vector<std::string>{refused("Zmiana rozmiaru plotna")});
    // With Retry empty, the second dialog is cancelled, and that ends the command.
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Width, 2048);
    EXPECT_EQ(Shown[1].Height, 2048);
    EXPECT_EQ(Session.Image().Height(), 1024);
    EXPECT_EQ(Pushes, 0);

    // Shown again, a size that fits goes.
    Errors.clear();
    Answer = TCanvasSizeAnswer{2048, 2048, false};
    // 1023 more rows add 2,095,104 pixels, which fit into the 2,097,151 left. The single error
    // comes from the first answer.
    Retry = TCanvasSizeAnswer{2048, 2047, false};
    Coordinator.ResizeCanvasCommand();
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Session.Image().Height(), 2047);
    EXPECT_EQ(Pushes, 1);
    Errors.clear();

    // Beyond the limit by other means, the project may still be made smaller.
    context.Project().AddScreen("Nadmiar", 2048, 2048);
    // Even at 16 x 16 the project stays over: sixteen big screens fill the limit, and the
    // one-pixel screen and the picture's 256 pixels lie 257 beyond it. The step goes because it
    // lowers the total, not because the result would fit.
    Answer = TCanvasSizeAnswer{16, 16, false};
    Coordinator.ResizeCanvasCommand();
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Session.Image().Width(), 16);
    EXPECT_EQ(Pushes, 2);
}

TEST_F(GeometryFixture, OverscanToggleRemembersTheLastMargins)
{
    // The margins are 0 and nothing is remembered, so switching on falls back to 16 on each side.
    Coordinator.ToggleOverscanCommand();
    EXPECT_EQ(Session.ScreenGeometry(), (TAtariScreenGeometry{TPmgScreenWidthMode::pswNormal, 16, 16, 16, 16}));

    const TAtariScreenGeometry custom{TPmgScreenWidthMode::pswNormal, 8, 4, 24, 2};
    Coordinator.SetScreenGeometryOptions(custom);
    // With margins present, a toggle stores them and sets 0; the next one finds 0 and brings the
    // stored ones back.
    Coordinator.ToggleOverscanCommand();
    EXPECT_EQ(Session.ScreenGeometry(), (TAtariScreenGeometry{TPmgScreenWidthMode::pswNormal, 0, 0, 0, 0}));
    Coordinator.ToggleOverscanCommand();
    EXPECT_EQ(Session.ScreenGeometry(), custom);

    // Margins set to 0 by other means are not stored first, but the old ones are remembered anyway.
    Coordinator.SetScreenGeometryOptions({TPmgScreenWidthMode::pswNormal, 0, 0, 0, 0});
    EXPECT_EQ(Remembered, custom);
    // A geometry without margins does not replace the stored one, even with another width mode.
    // Otherwise the next toggle would have no margins to bring back.
    Coordinator.RememberOverscanGeometry({TPmgScreenWidthMode::pswWide, 0, 0, 0, 0});
    EXPECT_EQ(Remembered, custom);
    EXPECT_EQ(Pushes, 0);
}

TEST_F(GeometryFixture, SameScreenGeometryOrARefusalChangesNothing)
{
    // Counts requests to capture the active screen; a step that stops early must make none.
    int captures = 0;
    TMainDocumentGeometryPort port = MakePort();
    port.CaptureActiveScreen = [&] { ++captures; };
    Coordinator.ConfigureRuntime(&Host, &Remembered, port);
    Session.SetModified(false);

    Coordinator.SetScreenGeometryOptions(Session.ScreenGeometry());
    Allow = false;
    Coordinator.SetScreenGeometryOptions({TPmgScreenWidthMode::pswWide, 0, 0, 0, 0});
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(Session.ScreenGeometry().WidthMode, TPmgScreenWidthMode::pswNormal);
}

TEST_F(GeometryFixture, WidthModeChangeMovesOnlyTheMaskedDliPositions)
{
    // entry is a reference into the session's program, so a conversion shows in it directly. Both
    // registers hold the same 100, but the mask names dprHPOSP1 alone.
    TDliColorEntry& entry = Session.DliProgram().Add();
    entry.PmgRegisterMask = {TDliPmgRegister::dprHPOSP1};
    entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP1] = 100;
    entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP2] = 100;
    Session.PmgDocument().PlayerHPos()[0] = 100;

    Coordinator.SetScreenGeometryOptions({TPmgScreenWidthMode::pswNarrow, 0, 0, 0, 0});

    const std::uint8_t moved = ConvertHposForWidthMode(100, TPmgScreenWidthMode::pswNormal,
                                                       TPmgScreenWidthMode::pswNarrow);
    // If the conversion gave 100 back, the checks below could not tell a moved position from one
    // left alone.
    ASSERT_NE(moved, 100);
    EXPECT_EQ(entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP1], moved);
    EXPECT_EQ(entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP2], 100);
    EXPECT_EQ(Session.PmgDocument().PlayerHPos()[0], moved);
    EXPECT_TRUE(Session.Modified());
}

TEST_F(GeometryFixture, ModeChangeKeepsTheDisplayedHeight)
{
    struct Case {
        TAtariGraphicsMode FromMode;
        bool FromProportional;
        int FromHeight;
        TAtariGraphicsMode ToMode;
        bool ToProportional;
        int Height;
    };
    // Rows of a wide proportional picture count double, so 96 become 192. 1100 rows would grow
    // past 2048 and are held there. agmGtiaNineColor with proportional pixels needs a quarter of
    // the rows, 192 / 4 = 48. With the flag off on both sides the last height stays at 96.
    const Case cases[] = {
        {agmFourColorWide, true, 96, agmFourColorCompat, false, 192},
        {agmFourColorWide, true, 1100, agmMonoHires, true, 2048},
        {agmFourColorCompat, false, 192, agmGtiaNineColor, true, 48},
        {agmFourColorWide, false, 96, agmFourColorCompat, false, 96},
    };
    for (const Case& c : cases) {
        Session.Image().Resize(16, c.FromHeight, true);
        Session.Mask().Resize(16, c.FromHeight, true);
        Paint();
        Session.SetGraphicsMode(c.FromMode);
        Session.SetProportionalPixels(c.FromProportional);
        Pushes = 0;
        Coordinator.SetGraphicsModeOptions(c.ToMode, c.ToProportional);
        EXPECT_EQ(Session.Image().Height(), c.Height) << c.FromHeight;
        EXPECT_EQ(Session.GraphicsMode(), c.ToMode);
        // One step whether the height changed or not: the last row keeps 96 and still pushes.
        EXPECT_EQ(Pushes, 1);
    }
    // A doubled height repeats rows: new rows 2r and 2r + 1 both hold old row r.
    Session.Image().Resize(16, 96, true);
    Session.Mask().Resize(16, 96, true);
    Paint();
    Session.SetGraphicsMode(agmFourColorWide);
    Session.SetProportionalPixels(true);
    Coordinator.SetGraphicsModeOptions(agmFourColorCompat, false);
    // Rows 190 and 191 both come from row 95, the last old one; at x = 5 that is Pattern(5, 95) =
    // 130 % 4 = 2.
    for (int y : {0, 1, 2, 3, 190, 191})
        for (int x : {0, 5})
            EXPECT_EQ(Session.Image().GetPixel(x, y), Pattern(x, y / 2)) << x << "," << y;
}

TEST_F(GeometryFixture, ModeChangeToACharacterModeChecksTheSizeFirst)
{
    // 12 columns fail for agmHiresChar but would do for agmFiveColorChar, which needs a multiple
    // of 4. So the last call of this test is stopped by Allow and not by the size.
    Session.Image().Resize(12, 16, true);
    Session.Mask().Resize(12, 16, true);
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { Coordinator.SetGraphicsModeOptions(agmHiresChar, false); },
                                         "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."));
    EXPECT_EQ(Pushes, 0);
    EXPECT_EQ(Session.GraphicsMode(), agmFourColorCompat);

    // Same mode and flag, or a refusal: nothing at all.
    Coordinator.SetGraphicsModeOptions(agmFourColorCompat, Session.ProportionalPixels());
    Allow = false;
    Coordinator.SetGraphicsModeOptions(agmFiveColorChar, false);
    EXPECT_EQ(Pushes, 0);
    EXPECT_EQ(Session.GraphicsMode(), agmFourColorCompat);
}

TEST_F(GeometryFixture, LeavingACharacterModeLeavesTheTileWorkspace)
{
    // Mode and workspace are set directly, past the coordinator, so the log holds just what the
    // mode change asks for.
    Session.SetGraphicsMode(agmFiveColorChar);
    WorkspaceState.TransitionTo(TEditorWorkspaceState::ewsTile);
    std::vector<std::string> log;
    TMainDocumentGeometryPort port = MakePort();
    port.SetWorkspaceState = [&](TEditorWorkspaceState AState) {
        log.push_back("state " + std::to_string(int(AState)));
    };
    port.HideWindow = [&](TWorkWindowId AId) { log.push_back("hide " + std::to_string(int(AId))); };
    Coordinator.ConfigureRuntime(&Host, &Remembered, port);
    // The step is 1 here, although DimensionPixelsPerByte gives 4 for this mode.
    EXPECT_EQ(Coordinator.RollPixelsPerByte(), 1);

    Coordinator.SetGraphicsModeOptions(agmFourColorCompat, false);
    // The order counts: the workspace is left first, then the two windows are hidden.
    EXPECT_EQ(log, (std::vector<std::string>{"state 0", "hide " + std::to_string(int(TWorkWindowId::wwTilePreview)),
                                             "hide " + std::to_string(int(TWorkWindowId::wwMapList))}));
}

TEST_F(GeometryFixture, MissingCollaboratorsAreRefused)
{
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TMainDocumentGeometryCoordinator(&Session, nullptr, &WorkspaceState, &TileWorkspace, &MapWorkspace); },
        "Koordynator geometrii wymaga kompletnego kontekstu dokumentu."));
    // Each round leaves out one of the two pointers and gives the other, so either one missing is
    // enough.
    for (bool hostMissing : {true, false})
        EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
            [&] {
                Coordinator.ConfigureRuntime(hostMissing ? nullptr : &Host, hostMissing ? &Remembered : nullptr, {});
            },
            "Koordynator geometrii nie otrzymal kompletnego runtime."));
}

TEST_F(GeometryFixture, RollStepFollowsTheModeUnlessPmgIsEdited)
{
    // agmFourColorCompat has 4 pixels to a byte, and the roll step follows it. While PMG is edited
    // the mode no longer decides and the step is 1.
    EXPECT_EQ(Coordinator.RollPixelsPerByte(), 4);
    TMainDocumentGeometryPort port = MakePort();
    port.PmgCanvasEditActive = [] { return true; };
    Coordinator.ConfigureRuntime(&Host, &Remembered, port);
    EXPECT_EQ(Coordinator.RollPixelsPerByte(), 1);
}

} // namespace
} // namespace orvik::main_document_geometry_coordinator_tests

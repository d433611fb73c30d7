/*
 * Works out the colour code where players and missiles lie over the picture, and whether the
 * overlay has to paint there at all. PmgOverlayColumnColor picks the rule by graphics mode: it
 * turns the pixel below into a playfield number, or in the nine colours possibly into an extra
 * player bit, and hands it to ResolveGtiaPriority. For a hidden image outside the GTIA modes it
 * uses ResolvePmgRankColor, which compares the objects only with each other. No state is kept, and
 * the colour is written only when the result is true, so callers must test that first.
 */
#include "canvas/PmgPriority.h"

namespace orvik::pmg_priority_cpp {
namespace {

std::uint8_t PlayerColor(const TAtariColorRegisters& r, int player)
{
    return r[static_cast<std::size_t>(player)];
}

// The playfield colours follow the four player colours in the register array, so playfield 2 is
// entry 6. PmgNoPlayfield must not be passed.
std::uint8_t PlayfieldColor(const TAtariColorRegisters& r, int playfield)
{
    return r[static_cast<std::size_t>(4 + playfield)];
}

// The playfield an image pixel stands for in the modes that take the full priority equations.
int FullPriorityPlayfield(TAtariGraphicsMode mode, std::uint8_t value, bool inverse)
{
    // Tested first because PixelColorRegister is not told about the inverse bit.
    if (mode == TAtariGraphicsMode::agmFiveColorChar && inverse && value == 3) return 3;
    TAtariColorRegister reg;
    // A value without a register counts as playfield 0, as does a register outside COLPF0 to
    // COLPF3 other than the background.
    if (!PixelColorRegister(mode, value, reg)) return 0;
    if (reg == TAtariColorRegister::acrCOLBK) return PmgNoPlayfield;
    const int index = static_cast<int>(reg) - static_cast<int>(TAtariColorRegister::acrCOLPF0);
    return index >= 0 && index <= 3 ? index : 0;
}

} // namespace
} // namespace orvik::pmg_priority_cpp

namespace orvik {

int PmgPriorityClass(std::uint8_t Prior)
{
    for (int i = 0; i < 4; ++i)
        if (Prior & (1 << i)) return i;
    return 0;
}

// A lower rank is further in front. The gaps leave room for the four playfields: in class 1
// players 0 and 1 get ranks 0 and 1 while players 2 and 3 get 6 and 7, so ranks 2 to 5 belong to
// the playfields. In class 2 the playfields come first, and in class 3 the players take 2 to 5
// between two pairs of playfields.
int PmgPlayerRank(std::uint8_t Prior, int Player)
{
    switch (PmgPriorityClass(Prior)) {
    case 1: return Player < 2 ? Player : Player + 4;
    case 2: return Player + 4;
    case 3: return Player + 2;
    default: return Player;
    }
}

bool ResolvePmgRankColor(std::uint8_t PlayerBits, std::uint8_t MissileBits, std::uint8_t Prior,
                         const TAtariColorRegisters& Registers, std::uint8_t& ColorCode, int& Rank)
{
    using pmg_priority_cpp::PlayerColor;
    const bool multi = (Prior & 0x20) != 0;
    const bool fifth = (Prior & 0x10) != 0;
    bool found = false;
    // The found test comes first so that the caller's Rank is not read before it has been set
    // here.
    auto offer = [&](std::uint8_t code, int rank) {
        // A later candidate wins only with a strictly better rank.
        if (!found || rank < Rank) {
            ColorCode = code;
            Rank = rank;
            found = true;
        }
    };
    for (int pair = 0; pair < 4; pair += 2) {
        const bool a = (PlayerBits >> pair) & 1, b = (PlayerBits >> (pair + 1)) & 1;
        // Overlapping players of a pair mix by OR: 0x34 and 0x48 give 0x7C. The mix competes with
        // the better rank of the two.
        if (multi && a && b) {
            offer(static_cast<std::uint8_t>(PlayerColor(Registers, pair) | PlayerColor(Registers, pair + 1)),
                  std::min(PmgPlayerRank(Prior, pair), PmgPlayerRank(Prior, pair + 1)));
            continue;
        }
        if (a) offer(PlayerColor(Registers, pair), PmgPlayerRank(Prior, pair));
        if (b) offer(PlayerColor(Registers, pair + 1), PmgPlayerRank(Prior, pair + 1));
    }
    if (fifth) {
        // Players were offered before, so on equal rank player 0 keeps its place in front of the
        // joined missiles, while player 1 alone loses to them.
        if (MissileBits & 0x0F) offer(Registers[TAtariColorRegister::acrCOLPF3], PmgPlayerRank(Prior, 0));
    } else {
        for (int m = 0; m < 4; ++m)
            if ((MissileBits >> m) & 1) offer(PlayerColor(Registers, m), PmgPlayerRank(Prior, m));
    }
    return found;
}

bool ResolveGtiaPriority(std::uint8_t PlayerBits, std::uint8_t MissileBits, int Playfield, std::uint8_t Prior,
                         const TAtariColorRegisters& Registers, std::uint8_t& ColorCode)
{
    using pmg_priority_cpp::PlayerColor;
    using pmg_priority_cpp::PlayfieldColor;
    MissileBits &= 0x0F;
    PlayerBits &= 0x0F;
    if (PlayerBits == 0 && MissileBits == 0) return false;
    const bool pri0 = Prior & 1, pri1 = Prior & 2, pri2 = Prior & 4, pri3 = Prior & 8;
    const bool fifth = (Prior & 0x10) != 0;
    const bool multi = (Prior & 0x20) != 0;

    unsigned p = PlayerBits;
    // Normally a missile acts as its own player. As a fifth player the missiles raise playfield 3
    // instead, in addition to the picture's playfield.
    if (!fifth) p |= MissileBits;
    // The range test also keeps PmgNoPlayfield, which is negative, out of the shift.
    unsigned pf = Playfield >= 0 && Playfield <= 3 ? 1u << Playfield : 0u;
    if (fifth && MissileBits) pf |= 8u;
    const bool p0 = p & 1, p1 = p & 2, p2 = p & 4, p3 = p & 8;
    const bool p01 = p0 || p1, p23 = p2 || p3;
    const bool pf0 = pf & 1, pf1 = pf & 2, pf2 = pf & 4, pf3 = pf & 8;
    const bool pf01 = pf0 || pf1, pf23 = pf2 || pf3;

    // The equations do not force a single winner. With no priority bit set, player 0 over
    // playfield 0 lets both through and their codes are ORed below; with bit 0 set, only the
    // player remains.
    const bool sp01Allowed = !(pf01 && (pri2 || pri3)) && !(pf23 && pri2);
    const bool sp0 = p0 && sp01Allowed;
    // Without bit 5, player 0 hides player 1; with it, both pass and mix. Players 2 and 3 follow
    // the same rule below, but only where neither 0 nor 1 is present.
    const bool sp1 = p1 && sp01Allowed && !(p0 && !multi);
    const bool sp23Allowed = !p01 && !(pf23 && (pri1 || pri2)) && !(pf01 && !pri0);
    const bool sp2 = p2 && sp23Allowed;
    const bool sp3 = p3 && sp23Allowed && !(p2 && !multi);
    const bool sf3 = pf3 && !(p23 && (pri0 || pri3)) && !(p01 && !pri2);
    // Playfield 3 suppresses the other three. This matters when fifth-player missiles lie over a
    // picture pixel, the one case with two playfield bits set.
    const bool sf01Allowed = !(p23 && pri0) && !(p01 && (pri0 || pri1)) && !sf3;
    const bool sf0 = pf0 && sf01Allowed;
    const bool sf1 = pf1 && sf01Allowed;
    const bool sf2 = pf2 && !(p23 && (pri0 || pri3)) && !(p01 && !pri2) && !sf3;

    std::uint8_t code = 0;
    if (sp0) code |= PlayerColor(Registers, 0);
    if (sp1) code |= PlayerColor(Registers, 1);
    if (sp2) code |= PlayerColor(Registers, 2);
    if (sp3) code |= PlayerColor(Registers, 3);
    if (sf0) code |= PlayfieldColor(Registers, 0);
    if (sf1) code |= PlayfieldColor(Registers, 1);
    if (sf2) code |= PlayfieldColor(Registers, 2);
    if (sf3) code |= PlayfieldColor(Registers, 3);

    const bool playerShows = sp0 || sp1 || sp2 || sp3;
    const bool fifthShows = sf3 && fifth && MissileBits != 0;
    // Conflicting priority bits can cancel everything: with bits 0 and 2 both set, player 0 and
    // playfield 0 block each other, and the column is painted with code 0.
    const bool nothingShows = !playerShows && !sf0 && !sf1 && !sf2 && !sf3;
    if (!playerShows && !fifthShows && !nothingShows) return false;
    ColorCode = code;
    return true;
}

bool PmgOverlayColumnColor(TAtariGraphicsMode GraphicsMode, std::uint8_t PlayerBits, std::uint8_t MissileBits,
                           std::uint8_t Prior, const TAtariColorRegisters& Registers, bool ImageHidden,
                           const TPmgColumnPixel& Pixel, std::uint8_t& ColorCode)
{
    using enum TAtariGraphicsMode;
    // Must come before the nine colour branch, where a pixel value below 4 adds a player bit of
    // its own and would make a column without objects look occupied.
    if ((PlayerBits & 0x0F) == 0 && (MissileBits & 0x0F) == 0) return false;

    if (GraphicsMode == agmGtiaNineColor || GraphicsMode == agmGtiaSixteenShades ||
        GraphicsMode == agmGtiaSixteenColors) {
        // These modes never raise PF0-PF3 from the picture. In the nine colours the pixel itself
        // drives the priority inputs: 0-3 as players, 4-7 as PF0-PF3, 8 as the background. The
        // border counts as pixel value 0.
        std::uint8_t pixelPlayers = 0;
        int playfield = PmgNoPlayfield;
        if (GraphicsMode == agmGtiaNineColor && !ImageHidden) {
            const std::uint8_t value = Pixel.InsideImage ? ClampPixelValue(GraphicsMode, Pixel.PixelValue) : 0;
            if (value < 4) pixelPlayers = static_cast<std::uint8_t>(1u << value);
            else if (value < 8) playfield = value - 4;
        }
        // A picture pixel of value 2 arrives here as player bit 4 and one of value 6 as playfield
        // 2, so object and picture go through the same equations.
        return ResolveGtiaPriority(static_cast<std::uint8_t>((PlayerBits & 0x0F) | pixelPlayers), MissileBits,
                                   playfield, Prior, Registers, ColorCode);
    }

    int rank = 0;
    if (ImageHidden) return ResolvePmgRankColor(PlayerBits, MissileBits, Prior, Registers, ColorCode, rank);
    switch (GraphicsMode) {
    case agmMonoHires:
    case agmHiresChar: {
        // Each pixel inside the image counts as playfield 2 for the priority, whether it is set or
        // not.
        if (!ResolveGtiaPriority(PlayerBits, MissileBits, Pixel.InsideImage ? 2 : PmgNoPlayfield, Prior, Registers,
                                 ColorCode))
            return false;
        if (Pixel.InsideImage) {
            // The set state only matters after the priority is decided, since HiresPixelColor
            // takes the resolved code as input. In the character mode the inverse bit flips it, so
            // a value of 1 in an inverse cell counts as not set.
            bool set = (Pixel.PixelValue & 1) != 0;
            if (GraphicsMode == agmHiresChar && Pixel.Inverse) set = !set;
            ColorCode = HiresPixelColor(ColorCode, Registers, set);
        }
        return true;
    }
    default: {
        using pmg_priority_cpp::FullPriorityPlayfield;
        const int playfield =
            Pixel.InsideImage ? FullPriorityPlayfield(GraphicsMode, Pixel.PixelValue, Pixel.Inverse) : PmgNoPlayfield;
        return ResolveGtiaPriority(PlayerBits, MissileBits, playfield, Prior, Registers, ColorCode);
    }
    }
}

} // namespace orvik

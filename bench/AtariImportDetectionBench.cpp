// File previews recognise Atari pictures by reading the file and listing its interpretations; this
// measures that over a folder of mixed files, with and without telling extensions.
#include "BenchChecks.h"
#include "exchange/AtariBinaryExport.h"
#include "exchange/AtariBinaryImport.h"
#include "model/PixelImage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvik::atari_import_detection_bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a picture in memory and sends it through the program's own exporter, so the import side
// meets files laid out as the exporter lays them out.
Bytes Exported(TAtariGraphicsMode mode, int width, int height, bool proportional, TAtariBinaryExportFormat format)
{
    TPixelImage image(width, height);
    image.SetMaxPixelValue(MaxPixelValueForMode(mode));
    // The formula mixes both coordinates and wraps at the mode's maximum, so every value stays in
    // range: with a maximum of 3, x = 3 and y = 2 give 21 + 6 + 6 = 33, and 33 % 4 = 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % (MaxPixelValueForMode(mode) + 1)));
    TAtariExportPayload payload =
        BuildAtariExportPayload(1, "bench", &image, mode, DefaultColorRegisters(), proportional, {});
    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(format);
    // The format's defaults come first and are then adjusted to this payload; the build takes the
    // adjusted options.
    FitAtariBinaryExportOptions(options, payload);
    return BuildAtariBinaryExportData(payload, options);
}

// Blocks are appended in file order, so changing one length shifts everything after it. The plain
// form comes to 155,952 bytes; the compressed form is the same data deflated behind a
// seven-character mark.
Bytes G2fFile(bool compressed)
{
    Bytes data = {40, 2, 0};
    data.insert(data.end(), 1200 + 1024 + 30 + 1280 + 1024, 0x11);
    for (int i = 0; i < 4096; ++i) data.push_back(i % 2 == 0 ? 0 : 0x80);
    data.insert(data.end(), 2048, 0xFF);
    data.insert(data.end(), 1 + 2 * 69600 + 256 + 5760, 0);
    data.insert(data.end(), 30, 2);
    if (!compressed) return data;
    // compressBound gives the worst-case size, so the buffer suffices even for data that does not
    // shrink. compress then overwrites size with the length really used, and the resize below cuts
    // the unused tail.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes packed(size);
    if (compress(packed.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("cannot compress the benchmark G2F file");
    packed.resize(size);
    const std::string magic = "G2FZLIB";
    // The mark goes in after the resize, since size counts only the zlib stream.
    packed.insert(packed.begin(), magic.begin(), magic.end());
    return packed;
}

// The text's lengths agree with one another: Chars has two digits for each of the 40 x 24 cells,
// 1,920 in all, and Lines has two for each of the 24 rows.
Bytes AtrViewFile()
{
    std::string lines;
    for (int row = 0; row < 24; ++row) lines += "01";
    const std::string text = "{\"Version\":\"2023\",\"ColoredGfx\":\"1\",\"Data\":\"" + std::string(8192, '0') +
                             "\",\"Width\":40,\"Height\":24,\"Chars\":\"" + std::string(40 * 24 * 2, '1') +
                             "\",\"Lines\":\"" + lines + "\"}";
    return Bytes(text.begin(), text.end());
}

// A xorshift generator with a fixed seed, so every run measures the same bytes. The seed must not
// be zero, because the shifts and xors would then yield zero forever.
Bytes Junk(std::size_t size)
{
    Bytes data(size);
    std::uint32_t state = 2463534242u;
    for (auto& b : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state);
    }
    return data;
}

// The folder, written once per run and removed at exit.
class TBenchFolder {
public:
    TBenchFolder()
    {
        using enum TAtariGraphicsMode;
        using enum TAtariBinaryExportFormat;
        // The process id in the name keeps two benchmark programs running at once out of each
        // other's folder.
        FPath = std::filesystem::temp_directory_path() / ("orvik-bench-import-" + std::to_string(::getpid()));
        std::filesystem::create_directories(FPath);
        const std::vector<std::pair<std::string, Bytes>> files = {
            {"mono.gr8", Exported(agmMonoHires, 320, 192, false, abfGr8)},
            {"wide.gr7", Exported(agmFourColorWide, 160, 96, true, abfGr7)},
            {"shades.gr9", Exported(agmGtiaSixteenShades, 80, 192, false, abfGr9)},
            {"nine.g10", Exported(agmGtiaNineColor, 80, 48, true, abfG10)},
            {"colours.g11", Exported(agmGtiaSixteenColors, 80, 192, false, abfG11)},
            {"picture.mic", Exported(agmFourColorWide, 160, 192, false, abfMic)},
            {"raster.mchraw", Exported(agmMonoHires, 320, 192, false, abfMchBitmap)},
            {"screen.mch", Exported(agmFourColorWide, 160, 120, true, abfMchG2fShort)},
            {"full.mch", Exported(agmGtiaNineColor, 80, 240, false, abfMchG2fShort)},
            {"plain.g2f", G2fFile(false)},
            {"packed.g2f", G2fFile(true)},
            {"font.atrview", AtrViewFile()},
            {"noise.bin", Junk(7680)},
            {"photo.jpg", Junk(300000)},
            {"readme.txt", Bytes(2000, 'a')},
        };
        // The 15 entries become 30 files, mono.gr8 also appearing as mono.gr8.dat. Both streams
        // close at the end of each pass, so the contents are written out before the folder is
        // listed.
        for (const auto& [name, bytes] : files) {
            std::ofstream out(FPath / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // The same bytes under a name that tells nothing: every format is tried.
            std::ofstream anonymous(FPath / (name + ".dat"), std::ios::binary);
            anonymous.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        for (const auto& entry : std::filesystem::directory_iterator(FPath)) FFiles.push_back(entry.path());
    }
    ~TBenchFolder()
    {
        // With an error code, remove_all reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    const std::vector<std::filesystem::path>& Files() const { return FFiles; }

private:
    std::filesystem::path FPath;
    std::vector<std::filesystem::path> FFiles;
};

// Made at the first ask; none when a file could not be made.
const TBenchFolder* Folder(benchmark::State& AState)
{
    // Stays null if the constructor throws, so a later call tries again; otherwise the folder
    // lasts until the program exits.
    static std::unique_ptr<TBenchFolder> folder;
    if (!folder) bench::RunStep(AState, "the folder's files", [] { folder = std::make_unique<TBenchFolder>(); });
    return folder.get();
}

// The folder is made before the loop and stays out of the measured time; reading each file is
// inside it, as a preview must read before it can detect.
void BM_DetectAtariFilesInFolder(benchmark::State& state)
{
    const TBenchFolder* folder = Folder(state);
    // The failure is already recorded in the state by RunStep, so returning is enough.
    if (folder == nullptr) return;
    const auto& files = folder->Files();
    for (auto _ : state) {
        std::size_t candidates = 0;
        const bool read = bench::RunStep(state, "the detection", [&] {
            for (const auto& file : files) {
                const Bytes data = ReadAtariImportFile(file);
                candidates += ListAtariImportCandidates(file, data).size();
            }
        });
        // An error leaves the pass incomplete, and the loop must end once the state carries an
        // error.
        if (!read) break;
        benchmark::DoNotOptimize(candidates);
    }
    // An item is one file, so the reported rate is files per second: 10 iterations over 30 files
    // count as 300.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}
BENCHMARK(BM_DetectAtariFilesInFolder)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::atari_import_detection_bench

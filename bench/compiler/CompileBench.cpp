// A long deck: 100 frames showing 300 PNG pictures of 400x300. The time should be PNG
// decoding and zlib, growing linearly with pictures and frames.
#include "TempDir.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WritePng(const fs::path& path, int seed) {
    const int w = 400, h = 300;
    std::vector<unsigned char> rgba(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(y * w + x) * 4];
            p[0] = static_cast<unsigned char>(x + seed);
            p[1] = static_cast<unsigned char>(y * 2 + seed);
            p[2] = static_cast<unsigned char>((x ^ y) + seed);
            p[3] = 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
}

struct Deck {
    CScratchFolder scratch;  // of this run alone: made here, removed with all it holds
    fs::path dir = scratch.Fs();
    Deck(int pictures, int frames) {
        std::ostringstream xml;
        xml << "<movie width=\"720\" height=\"540\" frameRate=\"12\" compressed=\"1\" "
               "saveObjectsFirst=\"0\">\n<objects>\n";
        for (int i = 0; i < pictures; ++i) {
            fs::path png = dir / ("img" + std::to_string(i) + ".png");
            if (!fs::exists(png)) WritePng(png, i);
            xml << "<image id=\"img" << i << "\" src=\"img" << i
                << ".png\" x=\"0tw\" y=\"0tw\" width=\"0tw\" height=\"0tw\" smoothing=\"1\"/>\n";
        }
        xml << "</objects>\n<layers>\n<layer>\n";
        int perFrame = (pictures + frames - 1) / frames;
        for (int f = 0, i = 0; f < frames; ++f) {
            xml << "<frame index=\"" << f << "\">\n";
            for (int k = 0; k < perFrame && i < pictures; ++k, ++i)
                xml << "<show id=\"show" << i << "\" objectId=\"img" << i << "\" moveX=\"" << (k * 200) << "tw\"/>\n";
            if (f > 0) xml << "<modify showId=\"show0\" moveX=\"" << f * 20 << "tw\"/>\n";
            xml << "</frame>\n";
        }
        xml << "</layer>\n</layers>\n</movie>\n";
        std::ofstream(dir / "movie.xml") << xml.str();
    }
};

void BM_CompileDeck(benchmark::State& state) {
    Deck deck(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto result = tarnquill::CompileFile((deck.dir / "movie.xml").string(), {});
        bytes = result.swf.size();
        benchmark::DoNotOptimize(result.swf.data());
    }
    state.counters["swf_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileDeck)->Args({300, 100})->Args({150, 100})->Args({300, 50})->Unit(benchmark::kMillisecond);

// A description kept from an export (brindlecast --debug), named by BRINDLECAST_BENCH_MOVIE,
// compiled as the export does: against the schema beside the library.
void BM_CompileDescription(benchmark::State& state) {
    const char* movie = std::getenv("BRINDLECAST_BENCH_MOVIE");
    if (!movie || !fs::exists(movie)) {
        state.SkipWithError("set BRINDLECAST_BENCH_MOVIE to a kept movie.xml");
        return;
    }
    tarnquill::CompileOptions options;
    options.schemaPath = BC_SCHEMA_PATH;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto result = tarnquill::CompileFile(movie, options);
        bytes = result.swf.size();
        benchmark::DoNotOptimize(result.swf.data());
    }
    state.counters["swf_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CompileDescription)->Unit(benchmark::kMillisecond)->UseRealTime();

// One font of a system file with the printable Latin-1 characters, embedded as an export embeds
// it: FreeType reads each outline and the compiler writes it as SWF edges, cubic curves (CFF) as
// quadratic pieces. Argument 0: TrueType outlines (DejaVu Sans), 1: CFF outlines (P052).
void BM_EmbedFont(benchmark::State& state) {
    const char* const files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf"};
    const fs::path font = files[state.range(0)];
    if (!fs::exists(font)) {
        state.SkipWithError(("no font file " + font.string()).c_str());
        return;
    }
    CScratchFolder scratch;
    const fs::path dir = scratch.Fs();
    fs::copy_file(font, dir / "face.ttf");
    std::ostringstream chars;
    for (int c = 0x21; c <= 0xFF; ++c)
        if (c < 0x7F || c > 0xA0) chars << "&#" << c << ";";
    std::ofstream(dir / "movie.xml") << "<movie width=\"720\" height=\"540\" frameRate=\"12\"><objects><font id=\"f\" "
                                        "src=\"face.ttf\" chars=\""
                                     << chars.str() << "\"/></objects><layers><layer/></layers></movie>";
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto result = tarnquill::CompileFile((dir / "movie.xml").string(), {});
        bytes = result.swf.size();
        benchmark::DoNotOptimize(result.swf.data());
    }
    state.counters["swf_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_EmbedFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The time from a cancel request, raised as row 1500 of a 3000 x 3000 picture of noise is read,
// to CompileCancelled. The tests count the rows that follow; this times them.
std::atomic<int> g_rows{0};
std::chrono::steady_clock::time_point g_raised;

void RaiseAtRow1500(tarnquill::WorkUnit unit) {
    if (unit != tarnquill::WorkUnit::PngRow || ++g_rows != 1500) return;
    g_raised = std::chrono::steady_clock::now();
    base::system::RequestCancel();
}

void BM_CancelWithinAPicture(benchmark::State& state) {
    CScratchFolder scratch;
    const int side = 3000;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4);
    std::uint32_t seed = 12345;
    for (unsigned char& byte : rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, (scratch / "noise.png").c_str(), 0, rgba.data(), 0, nullptr);
    const std::string movie =
        "<movie width=\"100\" height=\"80\" frameRate=\"12\"><objects><image id=\"p\" "
        "src=\"noise.png\"/></objects><layers><layer/></layers></movie>";
    tarnquill::CompileOptions options;
    options.baseFolder = scratch.Native();
    tarnquill::SetWorkObserver(RaiseAtRow1500);
    for (auto _ : state) {
        base::system::ClearCancel();
        g_rows = 0;
        try {
            tarnquill::CompileText(movie, options);
            state.SkipWithError("compiled whole");
        } catch (const tarnquill::CompileCancelled&) {}
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - g_raised).count());
    }
    tarnquill::SetWorkObserver(nullptr);
    base::system::ClearCancel();
}
BENCHMARK(BM_CancelWithinAPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

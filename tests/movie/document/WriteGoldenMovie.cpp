// bc_golden_movie FILE: writes the golden movie's description to FILE. Run by the
// update_golden_movie target after a deliberate change to what the description holds.

#include "GoldenMovie.h"

#include "base/encodings/TextEncoding.h"
#include "genswf/utils/Utils.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bc_golden_movie FILE\n", stderr);
        return 2;
    }
    try {
        movietest::BuildTwoLayerMovie()->SaveXml(base::encodings::WideFromUtf8(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bc_golden_movie: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    return 0;
}

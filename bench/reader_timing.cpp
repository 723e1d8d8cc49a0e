// reader_timing FILE REPS: times this library's readers on one file and
// prints, per reader, the milliseconds of each run (or "refused"), for
// reader_compare.sh:
//   DecodeBMP  (from memory: the file read once beforehand)
//   ReadBMPFile (from the file)
//   Load       (from the file)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bitmap/bmp_decoder.h"

using namespace florwash;

namespace {

template <typename Run>
void Time(const char* name, int reps, Run run) {
    std::printf("%s", name);
    for (int i = 0; i < reps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::printf(" refused\n");
            return;
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        std::printf(" %.3f", elapsed.count());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reader_timing FILE REPS\n");
        return 2;
    }
    const char* path = argv[1];
    const int reps = std::atoi(argv[2]);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One image per reader, kept from run to run as a program reading many
    // files of one size would keep it.
    BMPImage decoded;
    Time("DecodeBMP", reps, [&] { return DecodeBMP(bytes, decoded).ok(); });
    BMPImage read;
    Time("ReadBMPFile", reps, [&] { return ReadBMPFile(path, read).ok(); });
    BMPImage loaded;
    Time("Load", reps, [&] { return loaded.Load(path); });
    return 0;
}

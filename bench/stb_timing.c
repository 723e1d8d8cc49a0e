/* stb_timing FILE REPS: times stb_image on one file, from memory
   (stbi_load_from_memory) and from the file (stbi_load), in milliseconds per
   run (or "refused": stb_image reads no RLE), for reader_compare.sh. Built by the script against Debian's libstb-dev.
 */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int reps = atoi(argv[2]);
    FILE* file = fopen(argv[1], "rb");
    if (!file) return 1;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    unsigned char* bytes = malloc((size_t)size);
    if (fread(bytes, 1, (size_t)size, file) != (size_t)size) return 1;
    fclose(file);
    int width, height, channels;
    printf("stbi_load_from_memory");
    for (int i = 0; i < reps; ++i) {
        double start = Now();
        unsigned char* pixels = stbi_load_from_memory(bytes, (int)size, &width, &height, &channels, 0);
        if (!pixels) {
            printf(" refused");
            break;
        }
        stbi_image_free(pixels);
        printf(" %.3f", Now() - start);
    }
    printf("\nstbi_load");
    for (int i = 0; i < reps; ++i) {
        double start = Now();
        unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 0);
        if (!pixels) {
            printf(" refused");
            break;
        }
        stbi_image_free(pixels);
        printf(" %.3f", Now() - start);
    }
    printf("\n");
    free(bytes);
    return 0;
}

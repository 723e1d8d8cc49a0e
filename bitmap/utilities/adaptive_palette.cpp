// Choosing a palette for a picture. The picture's colours are counted in a
// histogram of 32 x 32 x 32 cells, each remembering its pixels' mean colour;
// a median cut splits the cells into boxes, always the box with the largest
// squared error, at the point along its widest channel that leaves the least
// error in the two halves; k-means then moves each colour to the mean of the
// cells nearest to it. The cut gives a good start cheaply; six k-means
// rounds take off a further 2-5 % of the squared error on photographs (0.1 to
// 0.2 dB), and more rounds gained nothing measurable.

#include "bitmap/utilities/adaptive_palette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <optional>

namespace florwash {

namespace {

constexpr int kCellBits = 5;
constexpr int kCellShift = 8 - kCellBits;
constexpr std::size_t kCellCount = std::size_t{1} << (3 * kCellBits);
constexpr int kKMeansRounds = 6;

using Color = std::array<double, 3>;  // red, green, blue

// The pixels of one histogram cell, or of a box of cells: their number and
// the sums of their channels and of their squared channels.
struct Moments {
    double weight = 0;
    Color sum{};
    double squares = 0;

    void Add(const Moments& other) {
        weight += other.weight;
        for (int c = 0; c < 3; ++c) sum[c] += other.sum[c];
        squares += other.squares;
    }
    // Squared distance of the pixels from their mean.
    double Error() const {
        if (weight == 0) return 0;
        double meanSquares = 0;
        for (const double s : sum) meanSquares += s * s;
        return squares - meanSquares / weight;
    }
    Color Mean() const { return {sum[0] / weight, sum[1] / weight, sum[2] / weight}; }
};

struct Cell {
    Moments moments;
    Color mean{};
};

// The distinct colours of the image, as 0xRRGGBB in ascending order, when
// there are at most limit of them; nothing when there are more.
std::optional<std::vector<std::uint32_t>> FewColors(const BMPImage& image, std::int32_t limit) {
    std::vector<std::uint64_t> seen((std::size_t{1} << 24) / 64);
    std::int32_t found = 0;
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        const Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            const std::uint32_t rgb =
                std::uint32_t{pixel[column].Red} << 16 | std::uint32_t{pixel[column].Green} << 8 | pixel[column].Blue;
            std::uint64_t& word = seen[rgb / 64];
            const std::uint64_t bit = std::uint64_t{1} << (rgb % 64);
            if ((word & bit) == 0) {
                if (++found > limit) return std::nullopt;
                word |= bit;
            }
        }
    }
    std::vector<std::uint32_t> colors;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::uint64_t word = seen[i]; word != 0; word &= word - 1) {
            colors.push_back(static_cast<std::uint32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(word))));
        }
    }
    return colors;
}

// The occupied cells of the picture's histogram.
std::vector<Cell> Histogram(const BMPImage& image) {
    std::vector<Moments> cells(kCellCount);
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        const Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            const Pixel p = pixel[column];
            Moments& cell = cells[std::size_t{p.Red} >> kCellShift << (2 * kCellBits) |
                                  std::size_t{p.Green} >> kCellShift << kCellBits | std::size_t{p.Blue} >> kCellShift];
            cell.weight += 1;
            cell.sum[0] += p.Red;
            cell.sum[1] += p.Green;
            cell.sum[2] += p.Blue;
            cell.squares += p.Red * p.Red + p.Green * p.Green + p.Blue * p.Blue;
        }
    }
    std::vector<Cell> occupied;
    for (const Moments& moments : cells) {
        if (moments.weight > 0) occupied.push_back(Cell{moments, moments.Mean()});
    }
    return occupied;
}

// A run of cells, cells[begin ... end - 1], cut out together.
struct Box {
    std::size_t begin;
    std::size_t end;
    Moments moments;
};

Box MakeBox(const std::vector<Cell>& cells, std::size_t begin, std::size_t end) {
    Box box{begin, end, {}};
    for (std::size_t i = begin; i < end; ++i) box.moments.Add(cells[i].moments);
    return box;
}

// The channel along which the box's cells spread most.
int WidestChannel(const std::vector<Cell>& cells, const Box& box) {
    const Color mean = box.moments.Mean();
    Color spread{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double d = cells[i].mean[c] - mean[c];
            spread[c] += cells[i].moments.weight * d * d;
        }
    }
    return static_cast<int>(std::max_element(spread.begin(), spread.end()) - spread.begin());
}

// Sorts the box's cells along its widest channel and splits it where the two
// halves keep the least squared error. The box must hold two cells or more.
std::pair<Box, Box> Split(std::vector<Cell>& cells, const Box& box) {
    const int channel = WidestChannel(cells, box);
    std::sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin),
              cells.begin() + static_cast<std::ptrdiff_t>(box.end),
              [channel](const Cell& a, const Cell& b) { return a.mean[channel] < b.mean[channel]; });
    Moments before;
    std::size_t cut = box.begin + 1;
    double least = -1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        before.Add(cells[i].moments);
        Moments after = box.moments;
        after.weight -= before.weight;
        for (int c = 0; c < 3; ++c) after.sum[c] -= before.sum[c];
        after.squares -= before.squares;
        const double error = before.Error() + after.Error();
        if (least < 0 || error < least) {
            least = error;
            cut = i + 1;
        }
    }
    return {MakeBox(cells, box.begin, cut), MakeBox(cells, cut, box.end)};
}

std::vector<Color> MedianCut(std::vector<Cell>& cells, std::int32_t count) {
    std::vector<Box> boxes{MakeBox(cells, 0, cells.size())};
    while (boxes.size() < static_cast<std::size_t>(count)) {
        auto largest = boxes.end();
        for (auto box = boxes.begin(); box != boxes.end(); ++box) {
            if (box->end - box->begin > 1 &&
                (largest == boxes.end() || box->moments.Error() > largest->moments.Error())) {
                largest = box;
            }
        }
        if (largest == boxes.end()) break;
        const auto [first, second] = Split(cells, *largest);
        *largest = first;
        boxes.push_back(second);
    }
    std::vector<Color> centres;
    for (const Box& box : boxes) centres.push_back(box.moments.Mean());
    return centres;
}

double Distance(const Color& a, const Color& b) {
    double distance = 0;
    for (int c = 0; c < 3; ++c) distance += (a[c] - b[c]) * (a[c] - b[c]);
    return distance;
}

// Lloyd's rounds over the cells, each cell weighted by its pixels; a colour
// that no cell chooses stays where it is.
void RefineByKMeans(const std::vector<Cell>& cells, std::vector<Color>& centres) {
    for (int round = 0; round < kKMeansRounds; ++round) {
        std::vector<Moments> members(centres.size());
        for (const Cell& cell : cells) {
            std::size_t nearest = 0;
            double best = Distance(cell.mean, centres[0]);
            for (std::size_t k = 1; k < centres.size(); ++k) {
                const double distance = Distance(cell.mean, centres[k]);
                if (distance < best) {
                    best = distance;
                    nearest = k;
                }
            }
            members[nearest].Add(cell.moments);
        }
        for (std::size_t k = 0; k < centres.size(); ++k) {
            if (members[k].weight > 0) centres[k] = members[k].Mean();
        }
    }
}

std::uint8_t Channel(double value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0)); }

std::vector<Pixel> DistinctPixels(const std::vector<Pixel>& pixels) {
    std::vector<Pixel> distinct;
    for (const Pixel& pixel : pixels) {
        if (std::find(distinct.begin(), distinct.end(), pixel) == distinct.end()) distinct.push_back(pixel);
    }
    return distinct;
}

std::vector<Pixel> BuildPalette(const BMPImage& image, std::int32_t count) {
    std::vector<Pixel> palette;
    if (const auto few = FewColors(image, count)) {
        for (const std::uint32_t rgb : *few) {
            palette.push_back(Pixel{static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                    static_cast<std::uint8_t>(rgb >> 16), 0});
        }
        return palette;
    }
    std::vector<Cell> cells = Histogram(image);
    std::vector<Color> centres = MedianCut(cells, count);
    RefineByKMeans(cells, centres);
    for (const Color& centre : centres) {
        palette.push_back(Pixel{Channel(centre[2]), Channel(centre[1]), Channel(centre[0]), 0});
    }
    // Two colours may round to one; an entry twice would only waste a place.
    return DistinctPixels(palette);
}

}  // namespace

std::vector<Pixel> BuildAdaptivePalette(const BMPImage& image, std::int32_t count) {
    if (count < 1) return {};
    try {
        return BuildPalette(image, count);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool SetPaletteColors(BMPImage& image, std::span<const Pixel> colors) {
    if (!IsIndexedDepth(image.Depth()) || colors.size() > static_cast<std::size_t>(image.ColorCount())) return false;
    for (std::int32_t i = 0; i < image.ColorCount(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        image.SetPaletteColor(i, index < colors.size() ? colors[index] : Pixel{0, 0, 0, 0});
    }
    return true;
}

}  // namespace florwash

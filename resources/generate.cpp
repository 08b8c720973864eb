// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures and writes its built-in resources into the folder given:
//   TRAYICON.ico          the tray icon's still picture, 16 x 16, 16 colours
//   MAINICON.ico          the program's icon, 64 x 64, 256 colours
//   quorvane.png          the same picture for desktop integration
//   quorvane-N.png        the picture drawn afresh at N x N, for each size N given after it
//   quorvane.svg          the picture as scalable vector graphics
//   TrayIconSettings.bin  the tray icon's stored settings, its animation as an Icons block
#include "animatedicons.h"
#include "trayiconsettings.h"
#include "valuestream.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
};

// -1 is a transparent pixel.
struct TIndexedImage {
    int Width = 0;
    int Height = 0;
    std::vector<int> Pixels; // rows top first
    int& At(int x, int y) { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
    int At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

void PutWord(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutLong(std::string& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

// What the icon directory says of the image; the bitmap itself always tells the truth.
struct TDirectoryEntry {
    std::uint8_t ColourCount;
    std::uint16_t Planes;
    std::uint16_t BitCount;
};

// A one-image icon file: directory, BITMAPINFOHEADER, palette, colour rows and mask rows,
// both bottom row first and padded to 32 bits.
std::string IconFile(const TIndexedImage& image, const std::vector<TRgb>& palette, int bits,
                     TDirectoryEntry entry) {
    const int colourStride = (image.Width * bits + 31) / 32 * 4;
    const int maskStride = (image.Width + 31) / 32 * 4;
    const auto imageSize = static_cast<std::uint32_t>(
        40 + palette.size() * 4 +
        static_cast<std::size_t>((colourStride + maskStride) * image.Height));
    std::string out;
    PutWord(out, 0);
    PutWord(out, 1); // an icon
    PutWord(out, 1);
    out.push_back(static_cast<char>(image.Width));
    out.push_back(static_cast<char>(image.Height));
    out.push_back(static_cast<char>(entry.ColourCount));
    out.push_back('\0');
    PutWord(out, entry.Planes);
    PutWord(out, entry.BitCount);
    PutLong(out, imageSize);
    PutLong(out, 22);

    PutLong(out, 40);
    PutLong(out, static_cast<std::uint32_t>(image.Width));
    PutLong(out, static_cast<std::uint32_t>(image.Height * 2)); // colour and mask
    PutWord(out, 1);
    PutWord(out, static_cast<std::uint16_t>(bits));
    PutLong(out, 0);
    PutLong(out, static_cast<std::uint32_t>((colourStride + maskStride) * image.Height));
    out.append(16, '\0');
    for (const TRgb& colour : palette) {
        out.push_back(static_cast<char>(colour.B));
        out.push_back(static_cast<char>(colour.G));
        out.push_back(static_cast<char>(colour.R));
        out.push_back('\0');
    }
    for (int y = image.Height - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(colourStride), '\0');
        for (int x = 0; x < image.Width; ++x) {
            const int index = std::max(image.At(x, y), 0);
            if (bits == 8) {
                row[static_cast<std::size_t>(x)] = static_cast<char>(index);
            } else {
                char& byte = row[static_cast<std::size_t>(x / 2)];
                byte = static_cast<char>(byte | (x % 2 ? index : index << 4));
            }
        }
        out += row;
    }
    for (int y = image.Height - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(maskStride), '\0');
        for (int x = 0; x < image.Width; ++x)
            if (image.At(x, y) < 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        out += row;
    }
    return out;
}

// The 16 colours every display of the time had.
const std::vector<TRgb> StandardPalette = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
constexpr int Black = 0, Olive = 3, Navy = 4, Blue = 12, Yellow = 11, White = 15;

// A lightning bolt by rows of the key's face: first column and width.
constexpr std::array<std::pair<int, int>, 8> SmallBolt = {{
    {7, 3},
    {6, 3},
    {5, 3},
    {4, 5},
    {6, 2},
    {5, 2},
    {4, 2},
    {4, 1},
}};

// A dark key seen from the front with a bolt on its face; pressed, it sits one row lower on a
// thinner edge.
TIndexedImage SmallKeycap(bool pressed, int bolt) {
    TIndexedImage image{16, 16, std::vector<int>(256, -1)};
    const int top = pressed ? 2 : 1;
    constexpr int bottom = 13;
    for (int x = 2; x <= 13; ++x) {
        image.At(x, top) = Black;
        image.At(x, bottom) = Black;
    }
    for (int y = top + 1; y < bottom; ++y) {
        image.At(1, y) = Black;
        image.At(14, y) = Black;
        for (int x = 2; x <= 13; ++x)
            image.At(x, y) = Navy;
    }
    for (int x = 2; x <= 13; ++x)
        image.At(x, top + 1) = Blue; // the light catches the top edge
    for (int y = bottom - (pressed ? 1 : 2); y < bottom; ++y)
        for (int x = 2; x <= 13; ++x)
            image.At(x, y) = Black; // the key's lower side
    for (std::size_t row = 0; row < SmallBolt.size(); ++row) {
        const int y = top + 2 + static_cast<int>(row);
        const auto [first, width] = SmallBolt[row];
        image.At(2 + first - 1, y) = Olive; // a dark edge keeps the bolt sharp on the face
        for (int x = 0; x < width; ++x)
            image.At(2 + first + x, y) = bolt;
    }
    return image;
}

// Pictures drawn in a unit square with coverage sampled on a grid, for smooth edges.
struct TRgba {
    double R = 0, G = 0, B = 0, A = 0;
};

struct TPoint {
    double X, Y;
};

struct TRoundedRect {
    double Left, Top, Right, Bottom, Radius;
};

bool InRoundedRect(double x, double y, const TRoundedRect& rect) {
    if (x < rect.Left || x > rect.Right || y < rect.Top || y > rect.Bottom)
        return false;
    const double cx = std::clamp(x, rect.Left + rect.Radius, rect.Right - rect.Radius);
    const double cy = std::clamp(y, rect.Top + rect.Radius, rect.Bottom - rect.Radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rect.Radius * rect.Radius;
}

bool InPolygon(double x, double y, const std::vector<TPoint>& points) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const TPoint& a = points[i];
        const TPoint& b = points[j];
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// The key picture in the unit square, from the back: its shadow edge, its sides, its face with
// the light on the face's top edge, and the bolt. The colours are all in the 256-colour palette,
// so the icon shows no banding.
constexpr TRoundedRect KeyEdge{0.05, 0.05, 0.95, 0.95, 0.16};
constexpr TRoundedRect KeySides{0.08, 0.08, 0.92, 0.92, 0.14};
constexpr TRoundedRect KeyFace{0.14, 0.13, 0.86, 0.74, 0.09};
constexpr double FaceLightBottom = 0.18;
constexpr TRgb EdgeColour{0, 0, 51}, SidesColour{0, 51, 102}, FaceColour{51, 102, 204},
    FaceLightColour{102, 153, 255}, BoltColour{255, 204, 51};
const std::vector<TPoint> Bolt = {{0.50, 0.20}, {0.67, 0.20}, {0.56, 0.40}, {0.66, 0.40},
                                  {0.38, 0.70}, {0.46, 0.47}, {0.35, 0.47}};

TRgba Opaque(TRgb colour) {
    return {static_cast<double>(colour.R), static_cast<double>(colour.G),
            static_cast<double>(colour.B), 1};
}

// The colour of the key picture at a point of the unit square; transparent off the key.
TRgba KeycapAt(double x, double y) {
    if (InPolygon(x, y, Bolt))
        return Opaque(BoltColour);
    if (InRoundedRect(x, y, KeyFace))
        return Opaque(y < FaceLightBottom ? FaceLightColour : FaceColour);
    if (InRoundedRect(x, y, KeySides))
        return Opaque(SidesColour);
    if (InRoundedRect(x, y, KeyEdge))
        return Opaque(EdgeColour);
    return {};
}

// The same picture as scalable vector graphics, 64 units square.
std::string KeycapSvg() {
    constexpr double Size = 64;
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    const auto colour = [](TRgb c) {
        std::ostringstream hex;
        hex << '#' << std::hex << std::setfill('0') << std::setw(2) << int{c.R} << std::setw(2)
            << int{c.G} << std::setw(2) << int{c.B};
        return hex.str();
    };
    const auto rect = [&](const TRoundedRect& r, const std::string& attributes) {
        out << "  <rect x=\"" << r.Left * Size << "\" y=\"" << r.Top * Size << "\" width=\""
            << (r.Right - r.Left) * Size << "\" height=\"" << (r.Bottom - r.Top) * Size
            << "\" rx=\"" << r.Radius * Size << "\" " << attributes << "/>\n";
    };
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
           "viewBox=\"0 0 64 64\">\n"
        << "  <clipPath id=\"face\">\n  ";
    rect(KeyFace, "");
    out << "  </clipPath>\n";
    rect(KeyEdge, "fill=\"" + colour(EdgeColour) + "\"");
    rect(KeySides, "fill=\"" + colour(SidesColour) + "\"");
    rect(KeyFace, "fill=\"" + colour(FaceColour) + "\"");
    rect({KeyFace.Left, KeyFace.Top, KeyFace.Right, FaceLightBottom, 0},
         "fill=\"" + colour(FaceLightColour) + "\" clip-path=\"url(#face)\"");
    out << "  <polygon fill=\"" << colour(BoltColour) << "\" points=\"";
    for (std::size_t i = 0; i < Bolt.size(); ++i)
        out << (i ? " " : "") << Bolt[i].X * Size << ',' << Bolt[i].Y * Size;
    out << "\"/>\n</svg>\n";
    return out.str();
}

// The picture at width x height, with `samples` x `samples` points per pixel.
std::vector<TRgba> Render(int width, int height, int samples) {
    std::vector<TRgba> pixels(static_cast<std::size_t>(width * height));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            TRgba sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) / width;
                    const double y = (py + (sy + 0.5) / samples) / height;
                    const TRgba c = KeycapAt(x, y);
                    sum.R += c.R * c.A;
                    sum.G += c.G * c.A;
                    sum.B += c.B * c.A;
                    sum.A += c.A;
                }
            TRgba& out = pixels[static_cast<std::size_t>(py * width + px)];
            out.A = sum.A / (samples * samples);
            if (sum.A > 0) {
                out.R = sum.R / sum.A;
                out.G = sum.G / sum.A;
                out.B = sum.B / sum.A;
            }
        }
    return pixels;
}

// A 6 x 6 x 6 colour cube and 40 greys.
std::vector<TRgb> Palette256() {
    std::vector<TRgb> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back({static_cast<std::uint8_t>(r * 51),
                                   static_cast<std::uint8_t>(g * 51),
                                   static_cast<std::uint8_t>(b * 51)});
    for (int i = 0; i < 40; ++i) {
        const auto grey = static_cast<std::uint8_t>(3 + i * 252 / 39);
        palette.push_back({grey, grey, grey});
    }
    return palette;
}

int Nearest(const std::vector<TRgb>& palette, const TRgba& colour) {
    int best = 0;
    double bestDistance = 1e18;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double dr = palette[i].R - colour.R;
        const double dg = palette[i].G - colour.G;
        const double db = palette[i].B - colour.B;
        const double distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<TRgba> MainPicture() {
    return Render(64, 64, 4);
}

std::string MainIconFile(const std::vector<TRgba>& pixels) {
    const std::vector<TRgb> palette = Palette256();
    TIndexedImage image{64, 64, std::vector<int>(64 * 64, -1)};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i].A >= 0.5)
            image.Pixels[i] = Nearest(palette, pixels[i]);
    return IconFile(image, palette, 8, {0, 1, 8});
}

QImage ToQImage(const std::vector<TRgba>& pixels, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TRgba& c = pixels[static_cast<std::size_t>(y * width + x)];
            image.setPixel(x, y,
                           qRgba(static_cast<int>(std::lround(c.R)),
                                 static_cast<int>(std::lround(c.G)),
                                 static_cast<int>(std::lround(c.B)),
                                 static_cast<int>(std::lround(c.A * 255))));
        }
    return image;
}

// The animation played whenever a hot key fires: the key goes down, its bolt flashes, the key
// comes back up.
void WriteAnimation(TValueWriter& writer) {
    struct TFrame {
        std::int32_t Delay;
        bool Pressed;
        int Bolt;
    };
    const std::array<TFrame, 3> frames = {
        {{2, true, Yellow}, {2, true, White}, {4, false, Yellow}}};
    TAnimatedIcons animation(false); // 16-pixel frames
    animation.Title = "Quorvane crew.";
    animation.Author = animation.Title;
    for (const TFrame& frame : frames) {
        TAnimatedIcon icon;
        // The frames' directory entries have always carried 4 here, and readers accept it.
        icon.LoadFromBytes(
            IconFile(SmallKeycap(frame.Pressed, frame.Bolt), StandardPalette, 4, {4, 0, 0}));
        icon.Delay = frame.Delay;
        animation.Add(&icon);
    }
    animation.WriteIcons(writer);
}

std::string TrayIconSettingsFile(const std::string& mainIcon) {
    TValueWriter writer;
    writer.WriteListBegin();
    writer.WriteString(TrayIconSettings::Active);
    writer.WriteBoolean(true);
    writer.WriteString(TrayIconSettings::IconData);
    writer.WriteBinary(mainIcon);
    writer.WriteString(TrayIconSettings::AnimationIcons);
    WriteAnimation(writer);
    writer.WriteString(TrayIconSettings::Hint);
    writer.WriteString("Win Quorvane v1.3");
    writer.WriteString(TrayIconSettings::RepeatCount);
    writer.WriteInteger(1);
    writer.WriteListEnd();
    return writer.Bytes();
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "generate: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: generate OUTPUT-FOLDER [ICON-SIZE...]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    const std::vector<TRgba> main = MainPicture();
    const std::string mainIcon = MainIconFile(main);
    bool ok = WriteFile(folder / "TRAYICON.ico",
                        IconFile(SmallKeycap(false, Yellow), StandardPalette, 4, {16, 1, 4}));
    ok = WriteFile(folder / "MAINICON.ico", mainIcon) && ok;
    ok = WriteFile(folder / "TrayIconSettings.bin", TrayIconSettingsFile(mainIcon)) && ok;
    ok = WriteFile(folder / "quorvane.svg", KeycapSvg()) && ok;
    if (!ToQImage(main, 64, 64)
             .save(QString::fromStdString((folder / "quorvane.png").string()), "PNG")) {
        std::cerr << "generate: cannot write " << folder / "quorvane.png" << '\n';
        ok = false;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::cerr << "generate: not an icon size: " << argv[i] << '\n';
            return 2;
        }
        const auto path = folder / ("quorvane-" + std::to_string(size) + ".png");
        // Drawn at each size rather than scaled down, so small icons stay sharp.
        if (!ToQImage(Render(size, size, 8), size, size)
                 .save(QString::fromStdString(path.string()), "PNG")) {
            std::cerr << "generate: cannot write " << path << '\n';
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

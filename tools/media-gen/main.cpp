// eggdraw_media_gen OUTDIR: draws and synthesises the program's media, writes
// them as files into OUTDIR (for looking at, and icons/ for packaging) and
// writes OUTDIR/media_blocks.cpp, which holds them as the program's byte blocks.
// Every run makes the same bytes.
#include "gen.h"
#include "media/assets.h"
#include "platform/byte_block.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace gen {

void fail(const std::string& why) {
    std::cerr << "eggdraw_media_gen: " << why << "\n";
    std::exit(1);
}

std::string xmp_packet(const std::string& title) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
           "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
           title +
           "</rdf:li></rdf:Alt></dc:title>\n"
           "   <xmp:CreatorTool>eggdraw media generator</xmp:CreatorTool>\n"
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"r\"?>";
}

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        fail("cannot write " + path.string());
}

void write_block(std::ostream& out, const char* name, const Bytes& bytes) {
    out << "\nextern const std::uint8_t " << name << "[] = {\n";
    for (std::uint8_t b : block_header(std::uint32_t(bytes.size())))
        out << unsigned(b) << ',';
    out << '\n';
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << unsigned(bytes[i]) << (i % 32 == 31 ? ",\n" : ",");
    out << "};\n";
}

// The frames of the animation, each from the scene it shows: inside its
// rectangle a frame holds the scene's index where the picture changes and the
// transparent index everywhere else; it must change nothing outside its rectangle.
// The scenes are drawn at scale s: the rectangles and the settling grow with them.
std::vector<GifFrame> make_frames(const Palette& palette, const std::vector<Picture>& scenes,
                                  int s) {
    const Rect at_one[10] = {{0, 0, 378, 216},    {227, 0, 151, 120},  {184, 5, 194, 118},
                             {184, 0, 112, 123},  {124, 48, 125, 168}, {125, 76, 123, 92},
                             {129, 103, 116, 77}, {135, 131, 105, 60}, {143, 160, 89, 43},
                             {155, 186, 66, 30}};
    const int delays[10] = {0, 20, 20, 10, 0, 0, 0, 0, 0, 24000};
    const std::vector<bool> interior = cover_egg_interior(s);
    const int width = kWidth * s, height = kHeight * s;

    std::vector<std::uint8_t> shown; // the composited picture after each frame
    std::vector<GifFrame> frames;
    Noise noise(77);
    for (int k = 0; k < 10; ++k) {
        std::vector<std::uint8_t> target = quantise(scenes[std::size_t(k)], palette);
        const Rect r{at_one[k].left * s, at_one[k].top * s, at_one[k].width * s,
                     at_one[k].height * s};
        if (k >= 4) {
            // The shell settles a little as it cracks: a few hundred of its pixels in
            // the frame's rectangle move by a few levels. They stay moved afterwards.
            for (std::size_t i = 0; i < target.size(); ++i)
                if (target[i] != shown[i] && scenes[std::size_t(k)].px[i] == scenes[3].px[i])
                    target[i] = shown[i];
            int moved = 0;
            for (int tries = 0; moved < 300 * s * s && tries < 20000 * s * s; ++tries) {
                const int x = r.left + int(noise.uniform() * r.width);
                const int y = r.top + int(noise.uniform() * r.height);
                const std::size_t i = std::size_t(y) * width + x;
                if (!interior[i] || target[i] != shown[i])
                    continue;
                Rgb c = palette[target[i]];
                c.r = std::uint8_t(std::max(0, c.r - 3));
                c.g = std::uint8_t(std::max(0, c.g - 3));
                const int j = nearest_other(palette, c, target[i]);
                const Rgb d = palette[std::size_t(j)];
                if (std::abs(d.r - palette[target[i]].r) + std::abs(d.g - palette[target[i]].g) +
                        std::abs(d.b - palette[target[i]].b) >
                    12)
                    continue;
                target[i] = std::uint8_t(j);
                ++moved;
            }
        }
        GifFrame f{r, delays[k], {}};
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x) {
                const std::size_t i = std::size_t(y) * width + x;
                f.indices.push_back(k == 0 || target[i] != shown[i] ? target[i] : 255);
            }
        if (k > 0)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::size_t i = std::size_t(y) * width + x;
                    if (!r.contains(x, y) && target[i] != shown[i])
                        fail("frame " + std::to_string(k + 1) + " changes (" + std::to_string(x) +
                             ", " + std::to_string(y) + ") outside its rectangle");
                }
        shown = target;
        frames.push_back(std::move(f));
    }
    return frames;
}

// The two card pictures and the animation, drawn at a whole scale.
struct CardPictures {
    Bytes face, cover, smash;
};

CardPictures draw_card_pictures(int scale) {
    const std::vector<Picture> scenes = draw_smash_scenes(scale);
    const Palette palette = build_palette(scenes);
    return {encode_png_rgb(draw_face(scale), xmp_packet("face")),
            encode_png_rgb(draw_cover(scale), xmp_packet("cover")),
            encode_gif(palette, make_frames(palette, scenes, scale), xmp_packet("smash"))};
}

} // namespace

} // namespace gen

int main(int argc, char** argv) {
    using namespace gen;
    if (argc != 2) {
        std::cerr << "usage: eggdraw_media_gen OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "icons");

    const CardPictures small = draw_card_pictures(1);
    // The same pictures larger, for a board shown full screen on a
    // projector: drawn, not enlarged, so their edges stay sharp there.
    const CardPictures large = draw_card_pictures(large_picture_scale);
    const Bytes wav = encode_wav(synthesise_smash(24000), 24000);
    // The windows' own icon: title bars and task bars show it at 16 to 64
    // pixels, and a small one costs start-up next to nothing to decode. Menus and
    // software centres take the themed icons, up to 256.
    const Bytes window_icon = encode_png_rgba(draw_icon(64));

    write_file(dir / "face.png", small.face);
    write_file(dir / "cover.png", small.cover);
    write_file(dir / "smash.gif", small.smash);
    write_file(dir / "smash.wav", wav);
    write_file(dir / "face-large.png", large.face);
    write_file(dir / "cover-large.png", large.cover);
    write_file(dir / "smash-large.gif", large.smash);
    for (int size : {16, 32, 48, 64, 128, 256})
        write_file(dir / "icons" / ("eggdraw-" + std::to_string(size) + ".png"),
                   size == 64 ? window_icon : encode_png_rgba(draw_icon(size)));

    const std::filesystem::path blocks = dir / "media_blocks.cpp";
    const std::filesystem::path partial = dir / "media_blocks.cpp.part";
    {
        std::ofstream out(partial);
        out << "// Generated by eggdraw_media_gen; do not edit.\n#include \"media/assets.h\"\n";
        write_block(out, "face_image", small.face);
        write_block(out, "cover_image", small.cover);
        write_block(out, "smash_animation", small.smash);
        write_block(out, "smash_sound", wav);
        write_block(out, "program_icon", window_icon);
        write_block(out, "face_image_large", large.face);
        write_block(out, "cover_image_large", large.cover);
        write_block(out, "smash_animation_large", large.smash);
        if (!out)
            fail("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, blocks);
    return 0;
}

// Draws the application bundle's generated resources at build time:
//   scribora_resource_generator <bundle folder> [--digests <file>] [--preview <folder>]
// The digests file lets a rerun skip unchanged archives quickly; the preview
// folder receives every paper and thumbnail as a loose file, to look at them
// without unpacking.
#include "resources/generator/Artwork.h"
#include "resources/generator/InterfaceImages.h"
#include "resources/generator/OutputFolder.h"
#include "resources/generator/PackBuilder.h"
#include "resources/generator/ParallelFor.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

using namespace scribora::generator;

namespace {

// Encodes into memory rather than to a file, so the bytes can go through writeIfChanged and be
// compared. A negative quality (the default) becomes 0. The JPEG callers pass 90 instead.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // For PNG, Qt maps quality 0 to the tightest zlib level.
    writer.setQuality(quality >= 0 ? quality : 0);
    writer.write(image);
    return bytes;
}

// Fails early, before writing anything, when the logo font is absent. Otherwise every file is
// attempted, because &= keeps going after a failed write, and the result is false if any one
// failed.
bool writeArtwork(OutputFolder& out) {
    if (!Artwork::hasLogoFont()) {
        std::fprintf(stderr, "generator: the font \"%s\" is missing (install fonts-urw-base35)\n",
                     Artwork::logoFamily);
        return false;
    }
    bool ok = true;
    ok &= out.writeIfChanged("wood_bg.jpg", encode(Artwork::woodBackground(1), "jpg", 90));
    ok &= out.writeIfChanged("wood_bg@2x.jpg", encode(Artwork::woodBackground(2), "jpg", 90));
    ok &= out.writeIfChanged("logoSplash.png", encode(Artwork::splashLogo(1), "png"));
    ok &= out.writeIfChanged("logoSplash@2x.png", encode(Artwork::splashLogo(2), "png"));
    ok &= out.writeIfChanged("pen_dot2.png", encode(Artwork::markerBrush(), "png"));
    ok &= out.writeIfChanged("Particle.png", encode(Artwork::particleBrush(), "png"));
    return ok;
}

// Every interface image at both scales, drawn and encoded on all cores.
bool writeInterfaceImages(OutputFolder& out) {
    auto images = InterfaceImages::all();
    std::atomic<bool> ok{true};
    // Index i covers image i / 2, at 1x when i is even and 2x when odd. With 20 images, i runs
    // from 0 to 39 and i = 7 is image 3 at 2x. ok is atomic because the body runs on several
    // threads, and it is only ever set to false.
    parallelFor(images.size() * 2, [&](std::size_t i) {
        const InterfaceImage& image = images[i / 2];
        bool retina = i % 2 == 1;
        std::string name = retina ? InterfaceImages::retinaName(image.name) : std::string(image.name);
        if (!out.writeIfChanged(name, encode(InterfaceImages::render(image, retina ? 2 : 1), "png")))
            ok = false;
    });
    return ok;
}

bool writePreview(const std::string& folder, const std::vector<RenderedCategory>& rendered) {
    OutputFolder preview(folder);
    bool ok = true;
    for (const auto& category : rendered)
        for (const auto& paper : category.papers) {
            std::string base = category.category->folder + "/" + paper.name;
            ok &= preview.writeIfChanged(base + ".png", paper.paper);
            ok &= preview.writeIfChanged(base + "@2x.png", paper.paper2x);
            ok &= preview.writeIfChanged(base + "_thumb.png", paper.thumb);
            ok &= preview.writeIfChanged(base + "_thumb@2x.png", paper.thumb2x);
        }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform so the generator runs without a display; a platform
    // already set in the environment is kept. This has to happen before QGuiApplication is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string bundle, preview, digests;
    // The first argument not starting with "--" is the bundle. A second such argument, an unknown
    // option, or an option with no value after it prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (arg == "--digests" && i + 1 < argc)
            digests = argv[++i];
        else if (bundle.empty() && arg.rfind("--", 0) != 0)
            bundle = arg;
        else {
            std::fprintf(stderr, "usage: %s <bundle folder> [--digests <file>] [--preview <folder>]\n",
                         argv[0]);
            return 2;
        }
    }
    if (bundle.empty()) {
        std::fprintf(stderr, "usage: %s <bundle folder> [--digests <file>] [--preview <folder>]\n", argv[0]);
        return 2;
    }

    // All times count from this one start. drawn is the papers' drawing, packed - drawn is the
    // packs plus the catalogue, and interface is the interface images alone. The artwork's own
    // time appears only inside the total.
    auto start = std::chrono::steady_clock::now();
    OutputFolder out(bundle, digests);
    auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The rendered papers are kept after packing because writePreview writes them again as loose
    // files.
    auto rendered = PackBuilder::renderAll();
    double drawn = elapsed();
    bool ok = PackBuilder::writePacks(out, rendered);
    ok &= out.writeIfChanged("InAppsList.plist", PackBuilder::catalogue());
    double packed = elapsed();
    ok &= writeArtwork(out);
    double splash = elapsed();
    ok &= writeInterfaceImages(out);
    double interface = elapsed() - splash;
    if (!preview.empty())
        ok &= writePreview(preview, rendered);
    std::printf("generator: %d files written, %d unchanged; papers %.1f s, packs %.1f s, interface %.2f s, "
                "total %.1f s\n",
                out.writtenCount(), out.unchangedCount(), drawn, packed - drawn, interface, elapsed());
    // Exits with 0 only when every write succeeded, otherwise with 1; bad arguments already
    // returned 2.
    return ok ? 0 : 1;
}

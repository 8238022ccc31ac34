/*
 * Turns every paper design into PNGs and packs them into zip archives and a catalogue. renderAll
 * draws each design at four scales across the cores, giving two full-size images and two
 * thumbnails per paper. fullPackItems and thumbPackItems turn one rendered category into ordered
 * zip entries. writePacks hands the archives to OutputFolder in parallel. catalogue lists the
 * downloadable categories as an XML property list. renderAll's output feeds writePacks, which
 * depends on the names renderAll fills in.
 */
#include "resources/generator/PackBuilder.h"

#include "resources/generator/ParallelFor.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <plist/plist.h>

namespace scribora::generator {

namespace {

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt maps PNG quality to zlib's level inversely: 0 packs tightest.
    writer.setQuality(0);
    // On a failed write the message is printed and the bytes returned are whatever the buffer
    // holds, possibly none.
    if (!writer.write(image))
        std::fprintf(stderr, "generator: can't encode a PNG: %s\n",
                     writer.errorString().toStdString().c_str());
    return bytes;
}

} // namespace

QByteArray PackBuilder::renderPng(const PaperDesign& design, double scale) {
    // Pixel size is the page size times the scale, rounded. At scale 0.5 a page 800 wide becomes
    // 400, and at 0.25 it becomes 200.
    QImage image(static_cast<int>(std::lround(PaperCanvas::pageWidth * scale)),
                 static_cast<int>(std::lround(PaperCanvas::pageHeight * scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        PaperCanvas canvas(image, scale);
        design.draw(canvas);
    }
    return encodePng(image);
}

std::vector<RenderedCategory> PackBuilder::renderAll() {
    struct Job {
        std::size_t category, paper;
    };
    const auto& categories = paperCategories();
    std::vector<RenderedCategory> rendered(categories.size());
    std::vector<Job> jobs;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        rendered[c].category = &categories[c];
        rendered[c].papers.resize(categories[c].papers.size());
        for (std::size_t p = 0; p < categories[c].papers.size(); ++p)
            jobs.push_back({c, p});
    }
    // One job per image, the large ones first, so the cores stay busy.
    struct ImageJob {
        Job job;
        double scale;
    };
    std::vector<ImageJob> imageJobs;
    // Scales are listed largest first, so every 2.0 job is queued before any 1.0 job. The total is
    // 4 × the number of papers.
    for (double scale : {2.0, 1.0, 0.5, 0.25})
        for (const auto& job : jobs)
            imageJobs.push_back({job, scale});
    parallelFor(imageJobs.size(), [&](std::size_t i) {
        const auto& [job, scale] = imageJobs[i];
        const auto& design = categories[job.category].papers[job.paper];
        auto& target = rendered[job.category].papers[job.paper];
        QByteArray png = renderPng(design, scale);
        // Exact comparison works because each scale is copied from the literal list above. Each
        // job writes a different member of its paper's entry, so parallel jobs never write the
        // same memory.
        if (scale == 2.0)
            target.paper2x = png;
        else if (scale == 1.0)
            target.paper = png;
        else if (scale == 0.5)
            target.thumb2x = png;
        else
            target.thumb = png;
    });
    // Names are filled in after the parallel pass; the archive builders use them to form file
    // names.
    for (std::size_t c = 0; c < categories.size(); ++c)
        for (std::size_t p = 0; p < categories[c].papers.size(); ++p)
            rendered[c].papers[p].name = categories[c].papers[p].name;
    return rendered;
}

std::vector<ZipItem> PackBuilder::fullPackItems(const RenderedCategory& category) {
    const std::string& folder = category.category->folder;
    // The folder entry comes first: unpacking writes each file into it.
    std::vector<ZipItem> items{{folder + "/", {}}};
    for (const auto& paper : category.papers) {
        items.push_back({folder + "/" + paper.name + ".png", paper.paper});
        items.push_back({folder + "/" + paper.name + "@2x.png", paper.paper2x});
    }
    return items;
}

std::vector<ZipItem> PackBuilder::thumbPackItems(const RenderedCategory& category) {
    const std::string& folder = category.category->folder;
    std::vector<ZipItem> items{{folder + "/", {}}};
    for (const auto& paper : category.papers) {
        items.push_back({folder + "/" + paper.name + "_thumb.png", paper.thumb});
        items.push_back({folder + "/" + paper.name + "_thumb@2x.png", paper.thumb2x});
    }
    return items;
}

bool PackBuilder::writePacks(OutputFolder& out, const std::vector<RenderedCategory>& rendered) {
    struct Archive {
        std::string path;
        std::vector<ZipItem> items;
    };
    std::vector<Archive> archives;
    // Non-downloadable categories get a full pack named after their folder, every category gets a
    // thumbnail pack, and downloadable categories get a full pack under the packs folder, named by
    // downloadFile.
    for (const auto& category : rendered)
        if (!category.category->downloadable)
            archives.push_back({category.category->folder + ".zip", fullPackItems(category)});
    for (const auto& category : rendered)
        archives.push_back({category.category->folder + "_thumbs.zip", thumbPackItems(category)});
    for (const auto& category : rendered)
        if (category.category->downloadable)
            archives.push_back(
                {std::string(packsFolder) + "/" + category.category->downloadFile, fullPackItems(category)});
    // A vector of char rather than vector<bool>, since vector<bool> packs flags into shared bits
    // and parallel writes to neighbouring flags would collide.
    std::vector<char> ok(archives.size(), 0);
    parallelFor(archives.size(),
                [&](std::size_t i) { ok[i] = out.writeZipIfChanged(archives[i].path, archives[i].items); });
    // Every archive is attempted even after one fails. The result is true only if each was written
    // or left unchanged.
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

QByteArray PackBuilder::catalogue() {
    plist_t root = plist_new_array();
    // Only downloadable categories are listed, each as a dictionary keyed by the catalogue's fixed
    // key strings.
    for (const auto& category : paperCategories()) {
        if (!category.downloadable)
            continue;
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "Category ID", plist_new_string(category.title.c_str()));
        plist_dict_set_item(item, "Product ID", plist_new_string(category.productID.c_str()));
        plist_dict_set_item(item, "Product Title", plist_new_string(category.productTitle.c_str()));
        plist_dict_set_item(item, "Product Description",
                            plist_new_string(category.productDescription.c_str()));
        // Relative to the pack host, which defaults to the bundle's packs folder.
        plist_dict_set_item(item, "Download URL", plist_new_string(category.downloadFile.c_str()));
        plist_array_append_item(root, item);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    // plist_to_xml allocates the text, which is copied into the QByteArray and then released.
    // Freeing the root array frees the dictionaries appended to it.
    plist_to_xml(root, &xml, &length);
    QByteArray bytes(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    plist_free(root);
    return bytes;
}

} // namespace scribora::generator

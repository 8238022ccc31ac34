// A notebook from its creation: drawing, typing, a second page, closing
// the window, sharing it as PDF, and a passcode that keeps it shut.

#include "model/Note.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"
#include "tests/e2e/ScreenPixels.h"
#include "tests/e2e/ScreenText.h"
#include "tests/support/PdfTools.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
#include <optional>

namespace e2e {
namespace {

using NotebookJourney = JourneyTest;

// The erases of the trip's first page, on its two lines (y 400 and 430):
// where the erase along the first came down, its middle and where it
// lifted, where the flick crossed each line; and points just beyond them.
const std::vector<QPoint> kErasedPoints{{150, 400}, {250, 400}, {350, 400}, {500, 400}, {500, 430}};
const std::vector<QPoint> kPointsBesideTheErase{{130, 400}, {370, 400}, {484, 400},
                                                {516, 400}, {484, 430}, {516, 430}};

// From `from` along its row (step -1 leftwards, 1 rightwards), the first
// pixel much darker than the one at `from`: a popover's outline around its
// body. -1 when the window's edge comes first.
int outlineFrom(const QImage& screen, QPoint from, int step) {
    const int body = qGray(screen.pixel(from));
    for (int x = from.x(); x >= 0 && x < screen.width(); x += step) {
        if (qGray(screen.pixel(x, from.y())) < body - 30) {
            return x;
        }
    }
    return -1;
}

// The middle of the topmost row of `area` where `after` differs from
// `before`: the tip of an arrow pointing up into the area.
std::optional<QPoint> topOfChange(const QImage& before, const QImage& after, const QRect& area) {
    const QRect clipped = area & before.rect() & after.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        int first = -1, last = -1;
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))) > 30) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            return QPoint((first + last) / 2, y);
        }
    }
    return std::nullopt;
}

QString toolOutput(const QString& tool, const QStringList& arguments) {
    return QString::fromStdString(testing_support::runPdfTool(tool, arguments).value_or(std::string()));
}

// The counter ("2/2", grey, centred 28 above the bottom) has ink, and blank
// rows part its last ink from the palm guard's handle, the first dark row.
bool counterClearOfHandle(const QImage& screen) {
    const int left = 344, right = 424;
    const auto inkIn = [&](int y) {
        int ink = 0;
        for (int x = left; x < right; ++x) {
            ink += qGray(screen.pixel(x, y)) < 200;
        }
        return ink;
    };
    int handleTop = screen.height();
    for (int y = 980; y < screen.height(); ++y) {
        if (inkIn(y) == right - left) {
            handleTop = y;
            break;
        }
    }
    int inkRows = 0, lastInk = 0;
    for (int y = 978; y < handleTop; ++y) {
        if (inkIn(y) > 0) {
            ++inkRows;
            lastInk = y;
        }
    }
    return inkRows >= 8 && lastInk + 2 < handleTop;
}

TEST_F(NotebookJourney, ATwoPageTripWithTextOutlivesClosingTheWindowAndSharesAsPdf) {
    // No print server answers, and the pictures folder is empty.
    setAppEnvironment("CUPS_SERVER", home() + "/no-print-server");
    const std::string pictures = home() + "/Pictures";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pictures)));
    setAppEnvironment("XDG_PICTURES_DIR", pictures);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Trip", true));
    ASSERT_NO_FATAL_FAILURE(drawStroke({150, 150}, {450, 250}));
    // Two straight lines 30 apart, then the eraser (16 wide): an erase of three
    // moves along the first from x 150 to 350 cuts it from about 142 to 358,
    // and a flick of one move down across both, released on the second, cuts
    // each where it crossed.
    const auto onPage = [](int x, int y) { return QPoint(x, y) + layout::kPageOrigin; };
    for (const int y : {400, 430}) {
        drag({onPage(100, y), onPage(600, y)});
        ASSERT_TRUE(waitForScreen("Stroke ended"));
    }
    tap(layout::kEraserTool);
    ASSERT_TRUE(waitForScreen("Tool panel shown"));
    tap(layout::kBelowToolPanel);
    ASSERT_TRUE(waitForScreen("Tool panel hidden"));
    drag({onPage(150, 400), onPage(350, 400)}, 3);
    drag({onPage(500, 380), onPage(500, 430)}, 1);
    const QImage erased = capture("erased");
    const auto inkAt = [&](int x, int y) {
        return darkPixels(erased, QRect(onPage(x, y) - QPoint(1, 4), QSize(3, 9))) > 0;
    };
    for (const QPoint cut : kErasedPoints) {
        EXPECT_FALSE(inkAt(cut.x(), cut.y())) << "ink left at " << cut.x() << ", " << cut.y();
    }
    for (const QPoint kept : kPointsBesideTheErase) {
        EXPECT_TRUE(inkAt(kept.x(), kept.y())) << "erased at " << kept.x() << ", " << kept.y();
    }
    ASSERT_NO_FATAL_FAILURE(typeIntoNewTextBox({300, 550}, "hello"));
    // Past the last page, which is no longer clear, a new page comes.
    ASSERT_NO_FATAL_FAILURE(turnToNewPage(2));
    // The picture tool's picker says that it found no photos, and where it looked.
    tap(layout::kImageTool);
    const std::string noPhotos = "No Photos in " + pictures;
    bool saysWhere = false;
    captureWhen("no-photos", [&](const QImage& screen) {
        saysWhere = findWrappedText(screen, layout::kPhotoPickerTop, noPhotos, platform::Font::systemFont(17))
                        .has_value();
        return saysWhere;
    });
    EXPECT_TRUE(saysWhere) << noPhotos;
    tap(layout::kBelowPhotoPicker);
    ASSERT_TRUE(settle());
    // The pen's panel: red, the widest size, then closed by a tap below it.
    tap(layout::kPenTool);
    ASSERT_TRUE(waitForScreen("Tool panel shown"));
    tap(layout::brushSwatch(7));
    ASSERT_TRUE(settle());
    tap(layout::brushSizeMark(8));
    ASSERT_TRUE(settle());
    tap(layout::kBelowToolPanel);
    ASSERT_TRUE(waitForScreen("Tool panel hidden"));
    ASSERT_NO_FATAL_FAILURE(drawStroke({200, 600}, {500, 700}));
    const QImage red = capture("red-stroke");
    const QColor onStroke = red.pixelColor(QPoint(275, 635) + layout::kPageOrigin);
    EXPECT_GT(onStroke.red(), 200) << onStroke.name().toStdString();
    EXPECT_LT(onStroke.green(), 60) << onStroke.name().toStdString();
    EXPECT_LT(onStroke.blue(), 60) << onStroke.name().toStdString();
    // The widest pen: still red a few points off the stroke's middle.
    EXPECT_GT(red.pixelColor(QPoint(275, 641) + layout::kPageOrigin).red(), 200);
    // The page counter reads whole above the palm guard's handle.
    EXPECT_TRUE(counterClearOfHandle(red)) << "the page counter is covered";
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(0));

    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_NE(app().log().find("Screen: library (2 notebooks)"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    EXPECT_NE(app().log().find("Page shown: 1/2"), std::string::npos);
    // The text is where it was typed (the box is placed with its corner at the click).
    const QImage reopened = capture("reopened");
    const QPoint text = QPoint(300, 550) + layout::kPageOrigin;
    EXPECT_GT(darkPixels(reopened, QRect(text, QSize(90, 50))), 20);
    EXPECT_EQ(darkPixels(reopened, QRect(text - QPoint(200, 0), QSize(190, 50))), 0);

    // Shared as one PDF into the application's Documents folder.
    tap(layout::kShareButton);
    ASSERT_TRUE(waitForScreen("Popover shown: Sharing"));
    // Print is greyed and says why.
    std::optional<FoundText> reason;
    const QImage sharing = captureWhen("sharing", [&](const QImage& screen) {
        reason = findText(screen, QRect(300, 64, 468, 700), "No printer is set up",
                          platform::Font::systemFont(14));
        return reason.has_value();
    });
    ASSERT_TRUE(reason) << "no reason for the greyed Print row";
    const auto print = findText(sharing, reason->frame.adjusted(-10, -30, 10, 0), "Print",
                                platform::Font::boldSystemFont(17));
    ASSERT_TRUE(print) << "no Print above its reason";
    EXPECT_GT(qGray(print->colour.rgb()), 150) << "Print is not greyed";
    for (const QPoint choice : {layout::kShareNotebook, layout::kSharePdf, layout::kShareToDocuments}) {
        tap(choice);
        ASSERT_TRUE(settle());
    }
    tap(layout::kShareGo);
    ASSERT_TRUE(waitFor("iTunesSharer: stored"));
    ASSERT_TRUE(waitForNoOverlay());
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto trip = notebookTitled(notebooksOnDisk(), "Trip");
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->categoryIndex(), 1);
    ASSERT_EQ(trip->pages().size(), 2u);
    const auto& first = *trip->pages()[0];
    const auto& second = *trip->pages()[1];
    EXPECT_EQ(inkedPoints(first, {{150, 150}, {225, 185}, {375, 235}}), 3);
    EXPECT_EQ(inkedPoints(first, {{600, 800}}), 0);
    EXPECT_EQ(inkedPoints(first, kErasedPoints), 0);
    EXPECT_EQ(inkedPoints(first, kPointsBesideTheErase), int(kPointsBesideTheErase.size()));
    EXPECT_EQ(texts(first), std::vector<std::string>{"hello"});
    EXPECT_EQ(inkedPoints(second, {{200, 600}, {275, 635}, {425, 685}}), 3);
    EXPECT_EQ(inkedPoints(second, {{150, 150}}), 0);
    EXPECT_TRUE(texts(second).empty());

    const QStringList pdfs =
        QDir(QString::fromStdString(home() + "/Documents")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QString::fromStdString(home() + "/Documents/") + pdfs.front();
    const QString info = toolOutput("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+768 x 960 pts"))) << info.toStdString();
    EXPECT_TRUE(toolOutput("pdftotext", {pdf, "-"}).contains("hello"));

    // The title and the typed text are the user's: no run wrote them to its log.
    for (const char* words : {"Trip", "hello"}) {
        EXPECT_EQ(endedRunsLog().find(words), std::string::npos) << words << " in the log";
    }
}

// A 320 x 240 photo placed low on the page: as high as the page's thumbnail,
// which the page shrinks into on closing and grows out of on opening. It is
// where it was put after the notebook is closed and opened, in the library's
// thumbnail, after a restart and in the stored notebook.
TEST_F(NotebookJourney, APicturePlacedLowStaysWhereItWasPutAfterReopeningAndRestarting) {
    const QColor magenta(255, 0, 255);
    const std::string pictures = home() + "/Pictures";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pictures)));
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(magenta);
    ASSERT_TRUE(photo.save(QString::fromStdString(pictures + "/low.png")));
    setAppEnvironment("XDG_PICTURES_DIR", pictures);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Photo", false));

    tap(layout::kImageTool);
    QRect tile;
    captureWhen("photo-picker", [&](const QImage& screen) {
        tile = boundsOfColour(screen, layout::kPhotoPickerTop, magenta);
        return tile.width() > 20;
    });
    ASSERT_GT(tile.width(), 20) << "no thumbnail of the photo in the picker";
    tap(tile.center());
    ASSERT_TRUE(waitForScreen("Overlay gone: Processing photo..."));
    // Centred on the tap: the box is (224, 602, 320, 240) on the page. Between
    // the handles' margins (15 top and left, 25 bottom and right) the picture
    // keeps its 4:3, 267 x 200 centred in 280 x 200: whole pixels 246 to 511.
    const QPoint placeAt(384, 722);
    tap(placeAt + layout::kPageOrigin);
    ASSERT_TRUE(waitForScreen("Выбрали Image"));
    const QRect picture = QRect(246, 602 + 15, 266, 200).translated(layout::kPageOrigin);
    const QRect page(layout::kPageOrigin, QSize(768, 960));
    const auto shownAt = [&](const std::string& name) {
        QRect shown;
        captureWhen(name, [&](const QImage& screen) {
            shown = boundsOfColour(screen, page, magenta);
            return shown.width() >= picture.width() - 4 && shown.height() >= picture.height() - 4;
        });
        return shown;
    };
    const auto expectAtPlace = [&](const QRect& shown) {
        EXPECT_NEAR(shown.left(), picture.left(), 2);
        EXPECT_NEAR(shown.top(), picture.top(), 2);
        EXPECT_NEAR(shown.right(), picture.right(), 2);
        EXPECT_NEAR(shown.bottom(), picture.bottom(), 2);
    };
    {
        SCOPED_TRACE("placed");
        expectAtPlace(shownAt("placed"));
    }

    ASSERT_NO_FATAL_FAILURE(goHome());
    // The thumbnail shows the picture in the lower half of the paper.
    const QRect paper(layout::kFirstCellPaperTopLeft, layout::kFirstCellPaperBottomRight);
    QRect inThumbnail;
    captureWhen("library", [&](const QImage& screen) {
        inThumbnail = boundsOfColour(screen, paper, magenta);
        return !inThumbnail.isEmpty();
    });
    ASSERT_FALSE(inThumbnail.isEmpty()) << "no picture in the thumbnail";
    EXPECT_GT(inThumbnail.top(), paper.center().y()) << "the thumbnail shows the picture moved up";

    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    {
        SCOPED_TRACE("reopened");
        expectAtPlace(shownAt("reopened"));
    }
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(0));

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    {
        SCOPED_TRACE("restarted");
        expectAtPlace(shownAt("restarted"));
    }
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto stored = notebookTitled(notebooksOnDisk(), "Photo");
    ASSERT_TRUE(stored);
    std::vector<std::string> frames;
    for (const auto& element : stored->pages().at(0)->elements()) {
        if (element->elementType() == scribora::StoreElement::Picture) {
            frames.push_back(platform::stringFromRect(element->elementFrame()));
        }
    }
    EXPECT_EQ(frames, std::vector<std::string>{platform::stringFromRect(platform::Rect(224, 602, 320, 240))});
}

TEST_F(NotebookJourney, APasscodeKeepsTheNotebookShutUntilItIsTyped) {
    const auto typeCode = [&](const std::string& code) {
        for (char digit : code) {
            tap(layout::keypadDigit(digit - '0'));
            ASSERT_TRUE(settle());
        }
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Trip", false));
    ASSERT_NO_FATAL_FAILURE(goHome());

    // Hold the notebook for edit mode, then its gear opens the notebook panel.
    press(layout::libraryCell(0));
    ASSERT_TRUE(waitFor("Grid edit mode: on"));
    release();
    // The deletion question of the left column's notebook stands wholly in
    // the window, its arrow on the delete button; Cancel keeps the notebook.
    const QImage editing = capture("edit-mode");
    const QPoint deleteButton = layout::libraryCellDelete(0);
    tap(deleteButton);
    ASSERT_TRUE(waitForScreen("Popover shown: \u0421onfirm deletion"));
    std::optional<FoundText> title;
    const QImage question = captureWhen("deletion-question", [&](const QImage& screen) {
        title = findText(screen, QRect(0, 64, 768, 200), "\u0421onfirm deletion",
                         platform::Font("Helvetica-Bold", 18));
        return title.has_value();
    });
    ASSERT_TRUE(title) << "no whole title";
    const QPoint titleMiddle(title->frame.left(), title->frame.center().y());
    const int left = outlineFrom(question, titleMiddle, -1);
    const int right = outlineFrom(question, titleMiddle + QPoint(title->frame.width(), 0), 1);
    EXPECT_NE(left, -1) << "the question runs off the window's left edge";
    EXPECT_NE(right, -1) << "the question runs off the window's right edge";
    EXPECT_NEAR((left + right) / 2.0, title->frame.center().x(), 3) << "not the question's outline";
    const auto tip = topOfChange(editing, question, QRect(0, deleteButton.y() + 10, 768, 40));
    ASSERT_TRUE(tip) << "no arrow";
    EXPECT_NEAR(tip->x(), deleteButton.x(), layout::kDeleteButtonRadius) << "the arrow is off the button";
    EXPECT_NEAR(tip->y(), deleteButton.y() + layout::kDeleteButtonRadius, 4) << "the arrow is off the button";
    tap(layout::kQuestionCancel);
    ASSERT_TRUE(settle());
    tap(layout::libraryCell(0));
    ASSERT_TRUE(waitForScreenAll({"Panel: notebook", "Papers listed:"}));
    tap(layout::kPanelPasscodeOnOff);
    ASSERT_TRUE(waitForScreen("Panel: passcode"));
    ASSERT_NO_FATAL_FAILURE(typeCode("2580"));
    ASSERT_TRUE(waitForScreen("Passcode keypad: on")); // asks to repeat it
    ASSERT_NO_FATAL_FAILURE(typeCode("2580"));
    ASSERT_TRUE(waitForScreen("Panel: notebook"));
    tap(layout::kPanelCreate); // Save
    ASSERT_TRUE(waitFor("Stored notebook"));
    // A notebook opens once its settings are saved.
    ASSERT_TRUE(waitForPage("1/1"));
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto locked = notebookTitled(notebooksOnDisk(), "Trip");
    ASSERT_TRUE(locked && locked->passcode());
    EXPECT_EQ(locked->passcode()->find("2580"), std::string::npos) << "kept only as a digest";

    ASSERT_NO_FATAL_FAILURE(launch());
    tap(layout::libraryCell(0));
    ASSERT_TRUE(waitForScreen("Panel: passcode"));
    ASSERT_NO_FATAL_FAILURE(typeCode("1111"));
    ASSERT_TRUE(waitFor("Passcode: Failed Passcode Attempt"));
    ASSERT_TRUE(waitForScreen("Passcode keypad: on"));
    EXPECT_EQ(app().log().find("Screen: notebook"), std::string::npos);
    // The computer's keys work as the keypad's: a slip, Backspace, the rest.
    type("259");
    key("BackSpace");
    type("80");
    ASSERT_TRUE(waitForPage("1/1"));
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));
}

} // namespace
} // namespace e2e

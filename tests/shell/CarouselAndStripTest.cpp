/*
 * Tests two horizontal pickers inside PanelsTest's window: HorizontalScrollView, a carousel of
 * category titles, and PapersScrollView, a strip of paper items. Each picker reports a chosen
 * index through a TargetAction into a shared Reports, which keeps the indices in order. The
 * carousel has 200-point slots, with a blank label at each end, and centres title i at content
 * offset 200·i. The strip places items on a 220-point pitch after a 20-point margin and hides the
 * items far from view. Animations and drags run on the fixture's clock through settle and fingers.
 */
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "shell/CategoryLabel.h"
#include "shell/HorizontalScrollView.h"
#include "shell/PaperItem.h"
#include "shell/PapersScrollView.h"
#include "tests/shell/PanelsTestSupport.h"

using namespace scribora;
using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// Records what a carousel or strip reports.
struct Reports {
    std::vector<int> indices;
    void record(int index) { indices.push_back(index); }
};

class CarouselTest : public panels_test::PanelsTest {
protected:
    CarouselTest() {
        root->addSubview(carousel);
        // The target action holds the reports through a shared pointer together with the member
        // function to call.
        carousel->setItemSelected(platform::TargetAction<int>(reports, &Reports::record));
    }
    // The horizontal offset; with 200-point slots, title i in the middle gives 200·i.
    double offset() const { return carousel->scrollView()->contentOffset().x; }

    std::shared_ptr<HorizontalScrollView> carousel =
        View::create<HorizontalScrollView>(Rect(84, 100, 600, 50));
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

} // namespace

TEST_F(CarouselTest, LabelsFillTheSlotsWithABlankAtEachEnd) {
    const auto& titles = carousel->dataProvider();
    ASSERT_GE(titles.size(), 3u);
    const auto& labels = carousel->getItems();
    // There are n titles plus the two blanks. Label 1, the first title, sits in slot 1 at x 200,
    // and the content is 200·(n+2) wide.
    ASSERT_EQ(labels.size(), titles.size() + 2);
    EXPECT_EQ(labels[0]->text(), "");
    EXPECT_EQ(labels[1]->text(), titles[0]);
    EXPECT_EQ(labels[1]->frame(), Rect(200, 0, 200, 50));
    EXPECT_EQ(carousel->scrollView()->contentSize().width, 200.0 * double(titles.size() + 2));
    // A pack that is not installed is red; a free category white.
    auto pack = InAppManager::sharedInAppManager()->getInAppObjectByTitle(titles.back());
    ASSERT_TRUE(pack && pack->state() != InAppObject::Installed);
    // Label n is the last title, shifted by one because of the leading blank.
    EXPECT_EQ(labels[titles.size()]->textColor(), CategoryLabel::notInstalledColor());
    EXPECT_EQ(labels[1]->textColor(), platform::Color::white());
}

TEST_F(CarouselTest, SetIndexReportsOnceAndIgnoresIndicesOutsideTheTitles) {
    const int n = int(carousel->dataProvider().size());
    carousel->setIndex(0); // already in the middle: at once
    EXPECT_EQ(reports->indices, (std::vector<int>{0}));
    // Minus one, n and n+5 all fall outside 0 to n−1; each is ignored, with no report and no move.
    for (int outside : {-1, n, n + 5}) {
        carousel->setIndex(outside);
    }
    settle();
    EXPECT_EQ(reports->indices, (std::vector<int>{0}));
    EXPECT_EQ(offset(), 0);

    // Index 3 scrolls to 3·200 = 600, and the report comes only when the move ends.
    carousel->setIndex(3);
    EXPECT_EQ(reports->indices.size(), 1u) << "reported when the move ends";
    settle();
    EXPECT_EQ(reports->indices, (std::vector<int>{0, 3}));
    EXPECT_EQ(offset(), 600);
}

TEST_F(CarouselTest, TouchesOnLabels) {
    settle();
    const auto& labels = carousel->getItems();
    // Tapping the middle title or a blank reports nothing. Tapping label 2, which is title 1,
    // reports 1 and scrolls to 200.
    tap(*labels[1]); // the middle one
    settle();
    EXPECT_TRUE(reports->indices.empty());
    tap(*labels[0]); // blank
    settle();
    EXPECT_TRUE(reports->indices.empty());
    auto hit = window->hitTest(centerOf(*labels[2]), nullptr);
    tap(*labels[2]); // the right slot
    settle();
    EXPECT_EQ(reports->indices, (std::vector<int>{1}));
    EXPECT_EQ(offset(), 200);
}

TEST_F(CarouselTest, ADragSettlesOnTheNearerSlotAndReportsOnce) {
    settle();
    struct Case {
        double by;    // finger movement (negative: content moves right)
        int expected; // category in the middle afterwards
    };
    // Slow drags (no fling): released 0.3 and 0.7 of a slot along.
    for (const Case c : {Case{-60, 0}, Case{-140, 1}}) {
        carousel->setIndex(0);
        settle();
        reports->indices.clear();
        const Point start = centerOf(*carousel);
        const int finger = fingers.down(start);
        // Twenty moves 0.05 s apart give a one-second drag.
        for (int step = 1; step <= 20; ++step) {
            fingers.move(finger, Point{start.x + c.by * step / 20, start.y});
            env.advance(0.05);
        }
        env.advance(0.3); // rest, so the release has no speed
        fingers.up(finger);
        settle(2);
        EXPECT_EQ(reports->indices, (std::vector<int>{c.expected})) << c.by;
        EXPECT_EQ(offset(), 200.0 * c.expected);
    }
}

namespace {

class StripTest : public panels_test::PanelsTest {
protected:
    StripTest() {
        root->addSubview(strip);
        strip->setItemSelected(platform::TargetAction<int>(reports, &Reports::record));
    }
    // The entries have titles "Paper 0" to "Paper count−1" and empty images.
    std::vector<PapersScrollView::Entry> entries(int count) {
        std::vector<PapersScrollView::Entry> list;
        for (int i = 0; i < count; ++i) {
            list.push_back({"Paper " + std::to_string(i), platform::Image()});
        }
        return list;
    }
    std::shared_ptr<PapersScrollView> strip = View::create<PapersScrollView>(Rect(0, 100, 620, 300));
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

} // namespace

TEST_F(StripTest, ItemsAndSelection) {
    // With no entries there are no items and the content size is zero.
    strip->setDataProvider(entries(0));
    EXPECT_TRUE(strip->items().empty());
    EXPECT_EQ(strip->scrollView()->contentSize(), (platform::Size{0, 0}));

    strip->setDataProvider(entries(5));
    ASSERT_EQ(strip->items().size(), 5u);
    // Item i starts at 20 + 220·i, so item 2 is at x 460. Five items give a content width of 20 +
    // 1100 = 1120.
    EXPECT_EQ(strip->items()[2]->frame(), Rect(460, 16, 200, 278));
    EXPECT_EQ(strip->scrollView()->contentSize().width, 20 + 220 * 5);
    EXPECT_EQ(strip->items()[1]->title(), "Paper 1");

    // The tap reports 0 and setIndex(1) reports 1. Index 9 is beyond the five items and adds
    // nothing.
    tap(*strip->items()[0]);
    strip->setIndex(1);
    strip->setIndex(9); // outside: ignored
    EXPECT_EQ(reports->indices, (std::vector<int>{0, 1}));
    EXPECT_FALSE(strip->items()[0]->isSelected()) << "the former choice loses its frame";
    EXPECT_TRUE(strip->items()[1]->isSelected());
    EXPECT_EQ(strip->selectedItem(), strip->items()[1]);

    // Giving new entries drops the selection.
    strip->setDataProvider(entries(2));
    EXPECT_EQ(strip->selectedItem(), nullptr);
}

TEST_F(StripTest, OnlyTheItemsNearTheVisiblePartAreShown) {
    strip->setDataProvider(entries(40));
    auto shown = [&] {
        std::vector<int> indices;
        for (std::size_t i = 0; i < strip->items().size(); ++i) {
            if (!strip->items()[i]->isHidden()) {
                indices.push_back(int(i));
            }
        }
        return indices;
    };
    // 620 points wide: items 0 to 2 in view, one more step each way.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));

    // An offset of 220·30 brings item 30 to the left edge. Items 28 through 33 are expected shown,
    // those in view and their neighbours.
    strip->scrollView()->setContentOffset(Point{220 * 30, 0});
    EXPECT_EQ(shown(), (std::vector<int>{28, 29, 30, 31, 32, 33}));
    tap(*strip->items()[30]);
    EXPECT_EQ(reports->indices, std::vector<int>{30});

    strip->setDataProvider(entries(3)); // a new category starts at its left end
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(StripTest, WithoutSelectionsATouchOnlyStartsTheDownloadOfAMissingPack) {
    strip->setDataProvider(entries(3));
    auto pack = std::make_shared<InAppObject>();
    pack->setCategoryID("Nowhere");
    pack->setDownloadPath("no-such-pack.zip");
    // With selection turned off, a tap is expected neither to report nor to select. It only acts
    // on the pack, and only when the pack is missing.
    strip->setCanSelect(false);
    strip->setInAppObject(pack);

    // An installed pack stays installed when tapped.
    pack->setState(InAppObject::Installed);
    tap(*strip->items()[0]);
    EXPECT_EQ(pack->state(), InAppObject::Installed);
    pack->setState(InAppObject::NotInstalled);
    std::vector<int> states;
    // States are read as each status notification arrives; a tap on a missing pack must make
    // Downloading the first of them.
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        InAppObject::kStatusChangedNotification,
        [&](const platform::Notification&) { states.push_back(pack->state()); });
    tap(*strip->items()[1]);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), InAppObject::Downloading);
    EXPECT_TRUE(reports->indices.empty());
    EXPECT_EQ(strip->selectedItem(), nullptr);
    settle(); // the download fails and the pack is not installed again
}

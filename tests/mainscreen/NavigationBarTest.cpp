/*
 * Runs a tab bar through filling, tapping, selecting from code, scrolling and clearing, with tabs
 * drawn from a real pool. The fixture's constructor reads the texts, starts the pool and builds
 * the bar; a subscription then records the ids the bar announces in `changes`. Tests call Fill
 * first, since Tap and Tab look tabs up by id among those the bar holds. They then compare the
 * bar's state, the tabs' look and `changes` with what the action should have caused.
 */
#include "mainscreen/NavigationBar.h"

#include "content/Category.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "mainscreen/NavigationBarButton.h"
#include "ui/Theme.h"

#include "mainscreen/RouletteTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia::testing {
namespace {

constexpr Color White = Color::White();

// The tab bar across the reference screen's width, with real tabs from the element pool.
class NavigationBarTest : public ::testing::Test {
protected:
    NavigationBarTest() {
        // The tabs' names come from the shipped table; it is read before the pool's asset is
        // pointed elsewhere.
        Localization::Texts::Unload();
        Localization::Texts::SetLanguage(SystemLanguage::English);
        Localization::Texts::Document();
        // PrePoolCount 0 starts the pool with no idle tabs, so the idle counts checked after
        // clearing come from the bar's own tabs alone.
        pool.emplace(R"({ "Element": "NavigationBarButton", "PrePoolCount": 0 })");
        Pool::RegisterTemplate<NavigationBarButton>(NavigationBarButton::TemplateName, &NavigationBarButton::Build);
        Pool::Init();
        Node* canvas = AddCanvas(*app.SceneRoot());
        Node* node = canvas->CreateChild("Categories");
        // The anchors span the parent from left to right and the size adds no width, so the bar is
        // as wide as the canvas.
        node->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
        node->SetSizeDelta({0.0f, NavigationBar::Height});
        bar = NavigationBar::Build(*node);
        bar->CategoryChanged.Subscribe([this](const std::string& id) { changes.push_back(id); });
        app.StepFrames(1);
    }

    // The body runs before the members are destroyed, so the pool is reset and the resources
    // folder put back while the app still stands. Language and texts are restored too, or a test
    // that ends in German would leak into the next.
    ~NavigationBarTest() override {
        pool.reset();
        Localization::Texts::SetLanguage(SystemLanguage::English);
        Localization::Texts::Unload();
    }

    void Fill(const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            bar->AddItem(std::make_shared<Category>(id));
        }
        // Callers read rectangles and tap right after filling, so a frame runs first.
        app.StepFrames(1);
    }

    // Looks the tab up by its node's name in the bar's container and gives null for an id the bar
    // does not hold.
    NavigationBarButton* Tab(const std::string& id) const {
        Node* node = bar->Container()->Find("Category " + id);
        return node ? node->GetComponent<NavigationBarButton>() : nullptr;
    }

    // Presses at the tab's centre on screen, so the id must be in the bar and its tab in view.
    void Tap(const std::string& id) { touches.Tap(ScreenCenter(Tab(id)->GetNode())); }

    // Selected, white and not interactive, or the other way round.
    static void ExpectSelected(const NavigationBarButton* tab, bool selected) {
        // A failed assertion leaves only this helper, not the calling test; it keeps the lines
        // below from using a null tab.
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->IsSelected(), selected) << tab->Id();
        EXPECT_EQ(const_cast<NavigationBarButton*>(tab)->Button()->IsInteractable(), !selected) << tab->Id();
        // Compares two truths: an unselected tab passes with any colour except white.
        EXPECT_EQ(tab->Label()->GetColor() == White, selected) << tab->Id();
    }

    test::TestApplication app;
    // Optional so that it can be made in the constructor's body, after the texts are read, and
    // dropped early in the destructor.
    std::optional<PoolSetup> pool;
    TouchSimulator touches{[this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse};
    NavigationBar* bar = nullptr;
    std::vector<std::string> changes;
};

TEST_F(NavigationBarTest, TabsShowTheLocalizedNamesInOrderAndNoneIsSelected) {
    Fill({"all", "nature", "city", "travel"});
    EXPECT_EQ(bar->Categories(), (std::vector<std::string>{"all", "nature", "city", "travel"}));
    const std::vector<std::string> labels{"All", "Nature", "City", "travel"};
    ASSERT_EQ(bar->Items().size(), labels.size());
    // The lowest float lets the first tab pass wherever it stands; from then on each tab must
    // start beyond the previous one's right edge.
    float right = std::numeric_limits<float>::lowest();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const NavigationBarButton* tab = bar->Items()[i].Get();
        EXPECT_EQ(tab->Label()->GetText(), labels[i]) << "a category without a name in the table shows its id";
        ExpectSelected(tab, false);
        const Rect rect = tab->GetNode()->WorldRect();
        EXPECT_GT(rect.x, right) << "tabs stand side by side, in order";
        EXPECT_GT(rect.Size().x, tab->Label()->GetNode()->WorldRect().Size().x) << "the pill is wider than its name";
        right = rect.Max().x;
    }
    EXPECT_EQ(bar->Current(), "");
    EXPECT_TRUE(changes.empty());
}

TEST_F(NavigationBarTest, TabNamesFollowAChangeOfLanguageInPlace) {
    Fill({"all", "nature"});
    Localization::Texts::SetLanguage(SystemLanguage::German);
    // No frame runs after the switch, so the label must already be right when SetLanguage returns.
    EXPECT_EQ(Tab("nature")->Label()->GetText(), Localization::Texts::Get("CategoryName_nature", SystemLanguage::German));
    Localization::Texts::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(Tab("nature")->Label()->GetText(), "Nature");
}

TEST_F(NavigationBarTest, ATapSelectsThatTabAloneAndTheSelectedTabIgnoresTaps) {
    Fill({"all", "nature", "city"});
    Tap("city");
    EXPECT_EQ(changes, std::vector<std::string>{"city"});
    EXPECT_EQ(bar->Current(), "city");
    ExpectSelected(Tab("city"), true);

    Tap("nature");
    EXPECT_EQ(changes, (std::vector<std::string>{"city", "nature"}));
    ExpectSelected(Tab("city"), false);
    ExpectSelected(Tab("nature"), true);
    ExpectSelected(Tab("all"), false);

    Tap("nature");
    EXPECT_EQ(changes.size(), 2u) << "the selected tab cannot be clicked again";
}

TEST_F(NavigationBarTest, SetSelectedByIndexOrIdSelectsAndTellsUnknownOnesDoNothing) {
    Fill({"all", "nature", "city"});
    struct Case {
        std::optional<int> index;
        std::string id;
        std::string current;  // afterwards
        std::vector<std::string> changes;
    };
    // The rows run in order on one bar, so a row that selects nothing keeps the previous row's
    // tab: "space", 3 (one past the last of three tabs) and -1 all leave "nature" current.
    const std::vector<Case> cases{
        {2, "", "city", {"city"}},
        {std::nullopt, "nature", "nature", {"nature"}},
        {std::nullopt, "space", "nature", {}},
        {3, "", "nature", {}},
        {-1, "", "nature", {}},
        {0, "", "all", {"all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index ? std::to_string(*c.index) : c.id);
        // Emptied per row, so each row lists only the ids it causes itself.
        changes.clear();
        if (c.index) {
            bar->SetSelected(*c.index);
        } else {
            bar->SetSelected(c.id);
        }
        EXPECT_EQ(bar->Current(), c.current);
        EXPECT_EQ(changes, c.changes);
        for (const std::string& id : {"all", "nature", "city"}) {
            EXPECT_EQ(Tab(id)->IsSelected(), id == c.current);
        }
    }
}

TEST_F(NavigationBarTest, SelectingATabNearAnEndScrollsOnlyAsFarAsThatEnd) {
    std::vector<std::string> ids;
    for (int i = 0; i < 14; ++i) {
        ids.push_back("category" + std::to_string(i));
    }
    Fill(ids);
    // A row over twice the view's width leaves room on both sides of the middle, so category7 can
    // really be centred.
    ASSERT_GT(bar->Container()->Size().x, bar->GetNode()->Size().x * 2.0f);
    const float viewCenter = ScreenCenter(bar->GetNode()).x;
    struct Case {
        const char* id;
        float normalized;  // -1: the tab is centred
    };
    // category12 and category1 stand one in from the ends; centring them would scroll past the
    // row, so the expected positions are the ends themselves, 1 and 0.
    for (const Case c : {Case{"category13", 1.0f}, Case{"category0", 0.0f}, Case{"category7", -1.0f},
                         Case{"category12", 1.0f}, Case{"category1", 0.0f}}) {
        SCOPED_TRACE(c.id);
        bar->SetSelected(std::string(c.id));
        app.StepFrames(1);
        if (c.normalized < 0.0f) {
            EXPECT_NEAR(ScreenCenter(Tab(c.id)->GetNode()).x, viewCenter, 0.5f);
        } else {
            EXPECT_NEAR(bar->GetNormalizedPosition().x, c.normalized, 1e-4f);
        }
    }
}

TEST_F(NavigationBarTest, TheRowFadesOutAtEachEndItGoesOnPast) {
    const Node* left = bar->GetNode()->Find("FadeLeft");
    const Node* right = bar->GetNode()->Find("FadeRight");
    ASSERT_TRUE(left && right);
    const auto expectFades = [&](bool atLeft, bool atRight) {
        app.StepFrames(2);
        EXPECT_EQ(left->ActiveSelf(), atLeft);
        EXPECT_EQ(right->ActiveSelf(), atRight);
    };
    {
        SCOPED_TRACE("a row that fits");
        Fill({"city", "nature"});
        expectFades(false, false);
        // Without this the two short tabs would stay in the row and category0 would not be its
        // first tab.
        bar->Clear();
    }
    std::vector<std::string> ids;
    for (int i = 0; i < 14; ++i) {
        ids.push_back("category" + std::to_string(i));
    }
    Fill(ids);
    struct Case {
        const char* selected;
        bool atLeft;
        bool atRight;
    };
    // category7 leaves tabs beyond both edges, so both fades show. category1 rests at the left end
    // just as category0 does, so only the right one shows.
    for (const Case c : {Case{"category0", false, true}, Case{"category7", true, true}, Case{"category13", true, false},
                         Case{"category1", false, true}}) {
        SCOPED_TRACE(c.selected);
        bar->SetSelected(std::string(c.selected));
        expectFades(c.atLeft, c.atRight);
    }
    // The fades show the screen behind the bar, and leave the tabs under them tappable.
    const auto* fade = right->GetComponent<Image>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetColor(), Theme::Background);
    EXPECT_FALSE(fade->IsRaycastTarget());
}

TEST_F(NavigationBarTest, ClearingGivesTheTabsBackWithoutTheirHandlersAndUnselected) {
    Fill({"all", "nature", "city"});
    // Taken before Clear, after which the bar no longer holds the tab; the pool keeps it alive, so
    // its state can still be read.
    NavigationBarButton* city = Tab("city");
    bar->SetSelected(std::string("city"));
    bar->Clear();
    EXPECT_EQ(Pool::IdleCount<NavigationBarButton>(), 3u);
    EXPECT_TRUE(bar->Categories().empty());
    EXPECT_EQ(bar->Current(), "");
    EXPECT_FALSE(city->Selected.HasSubscribers());
    ExpectSelected(city, false);

    // Drops the "city" recorded by the selection above.
    changes.clear();
    Fill({"animals", "city"});
    // Three idle tabs less the two just taken leave one; newly built tabs would have left three.
    EXPECT_EQ(Pool::IdleCount<NavigationBarButton>(), 1u) << "the tabs were taken again";
    Tap("animals");
    // A handler left over from the first filling would record "animals" a second time.
    EXPECT_EQ(changes, std::vector<std::string>{"animals"}) << "each tab reports once, to the bar that holds it";
    ExpectSelected(Tab("city"), false);
}

}  // namespace
}  // namespace orvia::testing

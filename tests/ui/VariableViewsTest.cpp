/*
 * Runs a table of screen sizes through VariableViews and compares the name of the template it
 * picks. A width to height ratio above 0.6 calls for the wide template and a lower or equal one
 * for the tall template, with the default standing in when the one called for is empty.
 */
#include "ui/VariableViews.h"

#include "engine/core/Screen.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

// The builder does nothing because only the name is compared.
LayoutTemplate Named(const char* name) {
    return LayoutTemplate(name, [](Node&) {});
}

TEST(VariableViewsTest, TheScreenShapePicksTheTemplate) {
    struct Case {
        int width;
        int height;
        bool hasTall;
        bool hasWide;
        const char* expected;
    };
    const Case cases[] = {
        {1080, 1920, true, true, "tall"},     // 0.5625: a 9:16 phone
        {1080, 1920, false, true, "default"},
        {1536, 2048, true, true, "wide"},     // 0.75: a 3:4 tablet
        {1536, 2048, true, false, "default"},
        {600, 1000, true, true, "tall"},      // exactly 0.6 is not wide
        {601, 1000, true, true, "wide"},
        {1920, 1080, false, false, "default"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        Screen::SetSize(row.width, row.height);
        const VariableViews<View> views(Named("default"), row.hasTall ? Named("tall") : LayoutTemplate(),
                                        row.hasWide ? Named("wide") : LayoutTemplate());
        EXPECT_EQ(views.GetView().name, row.expected);
    }
    // The screen size is static and outlives this test, so it is not left at the last row's
    // 1920x1080.
    Screen::SetSize(540, 960);
}

}  // namespace
}  // namespace orvia

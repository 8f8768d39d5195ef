// Which standard look a view takes: its most derived type's, whatever order the looks were
// added in, so a look added for a subclass after its base's still wins.

#include "kit/render/internal/RenderSupport.h"

#include "kit/testing/Fixture.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kit;
using namespace kit::render::detail;

namespace {

class LooksTest : public kit::testing::Test {};

TEST_F(LooksTest, TheMostDerivedTypesLookWinsInEveryOrder) {
    std::vector<LookEntry> entries{lookOf<ScrollView>({}), lookOf<TableView>({}), lookOf<Label>({})};
    const LookEntry* scroll = &entries[0];
    const LookEntry* table = &entries[1];
    const LookEntry* label = &entries[2];
    struct Case {
        std::shared_ptr<View> view;
        const LookEntry* expected;
    };
    const Case cases[] = {
        {kit::create<TableView>(), table},
        {kit::create<RefreshTableView>(), table}, // no look of its own: its nearest base's
        {kit::create<ScrollView>(), scroll},
        {kit::create<CollectionView>(), scroll},
        {kit::create<Label>(), label},
        {kit::create<View>(), nullptr},
    };
    // Base first, subclass first, and the other orders in between.
    std::vector<std::size_t> order{0, 1, 2};
    do {
        std::vector<LookEntry> shuffled;
        for (auto i : order) {
            shuffled.push_back(entries[i]);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.view->className());
            const LookEntry* picked = pickLook(shuffled, *c.view);
            if (!c.expected) {
                EXPECT_EQ(picked, nullptr);
                continue;
            }
            ASSERT_NE(picked, nullptr);
            EXPECT_EQ(picked->matches, c.expected->matches);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(LooksTest, EveryStandardViewTakesItsOwnLook) {
    // The kit's own registration: a table is drawn as a table, not as the scroll view it also is.
    auto table = kit::create<TableView>();
    auto scroll = kit::create<ScrollView>();
    EXPECT_NE(lookFor(*table).overlay, lookFor(*scroll).overlay);
    EXPECT_EQ(lookFor(*kit::create<RefreshTableView>()).overlay, lookFor(*table).overlay);
    EXPECT_EQ(lookFor(*kit::create<View>()).content, nullptr);
}

} // namespace

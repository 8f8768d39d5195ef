#pragma once
// Paged-list requests captured by a test instead of being sent: the latest one is answered and the
// ones before it are dropped, as replies to requests a newer one replaced would be. And the ids of
// the rows a list shows, in order.

#include "kit/testing/UI.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::testing {

inline void answerLatest(std::vector<PagedListSuccess>& answers, const kit::Value& reply) {
    ASSERT_FALSE(answers.empty());
    auto latest = answers.back();
    answers.clear();
    latest(reply);
    kit::testing::runUntilIdle();
}

inline std::vector<std::string> shownIds(const PagedList& list) {
    std::vector<std::string> ids;
    for (const auto& row : list.rows()) {
        ids.push_back(list.idOf(row));
    }
    return ids;
}

} // namespace pellak::testing

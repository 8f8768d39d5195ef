/*
 * Pins down how callables made by kit::weakly and kit::weaklyAfter behave while their object lives
 * and after it is gone. The tests share one pattern: a Counter is held by a shared_ptr, bound to a
 * lambda or member function, and called. Where lifetime matters, the owner is then reset and the
 * same callable is called again. The slot overloads check at compile time which arguments a bound
 * block accepts.
 */
#include "kit/foundation/WeakBind.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct Counter {
    std::vector<std::string> heard;
    void hear(const std::string& word) { heard.push_back(word); }
    void ping() { heard.emplace_back("ping"); }
    const std::vector<std::string>& words() const { return heard; }
};

TEST(WeakBindTest, ABlockRunsWithItsArgumentsOnlyWhileTheObjectLives) {
    auto counter = std::make_shared<Counter>();
    // A weak_ptr adds no owner, so it can tell later whether the shared_ptr above was the last
    // one.
    std::weak_ptr<Counter> watch = counter;
    std::function<void(const std::string&)> block =
        kit::weakly(counter, [](Counter& me, const std::string& word) { me.hear(word); });
    std::function<void(const std::string&)> member = kit::weakly(counter, &Counter::hear);
    block("one");
    member("two");
    EXPECT_EQ(counter->heard, (std::vector<std::string>{"one", "two"}));

    // The blocks do not keep the object: dropping the last owner ends it, and the blocks then
    // do nothing.
    counter.reset();
    // Had either std::function stored an owning pointer, the count would still be above zero here.
    EXPECT_TRUE(watch.expired());
    block("three");
    member("four");
}

TEST(WeakBindTest, ABlockThatHandsTheObjectOnGetsItsOwningPointer) {
    auto counter = std::make_shared<Counter>();
    std::shared_ptr<Counter> handedOn;
    // Taking the shared_ptr instead of a Counter& lets the body keep the object past the call, as
    // the assignment to handedOn does.
    auto block = kit::weakly(counter, [&handedOn](const std::shared_ptr<Counter>& me) { handedOn = me; });
    block();
    EXPECT_EQ(handedOn, counter);
}

TEST(WeakBindTest, ABlockThatAnswersAnswersEmptyOnceTheObjectIsGone) {
    auto counter = std::make_shared<Counter>();
    counter->heard = {"one", "two"};
    std::function<std::size_t()> size = kit::weakly(counter, [](Counter& me) { return me.heard.size(); });
    std::function<std::shared_ptr<Counter>()> owner =
        kit::weakly(counter, [](const std::shared_ptr<Counter>& me) { return me; });
    std::function<std::string(std::size_t)> word =
        kit::weakly(counter, [](Counter& me, std::size_t at) { return me.heard.at(at); });
    EXPECT_EQ(size(), 2U);
    EXPECT_EQ(owner(), counter);
    EXPECT_EQ(word(1), "two");
    // A member answering a reference is answered by a copy, which outlives the object.
    auto words = kit::weakly(counter, &Counter::words);
    // Counter::words returns a const reference; the block must drop both the const and the
    // reference, or its result would dangle after the reset.
    static_assert(std::is_same_v<decltype(words()), std::vector<std::string>>);
    const auto kept = words();

    counter.reset();
    // With no object to ask, the answer is the default value of the result type: 0, a null
    // pointer, an empty string, an empty vector.
    EXPECT_EQ(size(), 0U);
    EXPECT_EQ(owner(), nullptr);
    EXPECT_EQ(word(1), "");
    EXPECT_EQ(kept, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(words().empty());
}

// A std::function parameter is viable only for a callable that accepts its arguments. The calls
// below therefore compile only if a bound block reports exactly what its body takes; one that
// claimed to accept anything would make the two overloads ambiguous.
int slot(const std::function<void()>&) {
    return 0;
}
int slot(const std::function<void(int)>&) {
    return 1;
}

TEST(WeakBindTest, AnOverloadedSlotTakesTheBlockByTheArgumentsItAccepts) {
    auto counter = std::make_shared<Counter>();
    EXPECT_EQ(slot(kit::weakly(counter, [](Counter& me) { me.ping(); })), 0);
    EXPECT_EQ(slot(kit::weakly(counter, [](Counter& me, int) { me.ping(); })), 1);
    EXPECT_EQ(slot(kit::weakly(counter, &Counter::ping)), 0);
}

TEST(WeakBindTest, APartBoundAfterAnotherRunsItFirstAndItAloneOnceTheObjectIsGone) {
    auto counter = std::make_shared<Counter>();
    std::vector<std::string> order;
    std::function<void(const std::string&)> block =
        kit::weaklyAfter([&order] { order.emplace_back("always"); }, counter,
                         [&order](Counter& me, const std::string& word) {
                             order.push_back("on " + word);
                             me.hear(word);
                         });
    // The first part takes the call's arguments when it accepts them.
    std::function<std::size_t(const std::string&)> answer =
        kit::weaklyAfter([&order](const std::string& word) { order.push_back("saw " + word); }, counter,
                         [](Counter& me, const std::string&) { return me.heard.size(); });

    block("one");
    // The count is 1 because block("one") made the counter hear one word; answer itself adds none.
    EXPECT_EQ(answer("two"), 1U);
    EXPECT_EQ(order, (std::vector<std::string>{"always", "on one", "saw two"}));

    counter.reset();
    block("three");
    EXPECT_EQ(answer("four"), 0U);
    EXPECT_EQ(order, (std::vector<std::string>{"always", "on one", "saw two", "always", "saw four"}));
}

TEST(WeakBindTest, ASlotTakesAPartBoundAfterAnotherByTheBoundBlocksArguments) {
    auto counter = std::make_shared<Counter>();
    // The first part takes no arguments in both calls, so the int of the second body alone moves
    // the choice from 0 to 1.
    EXPECT_EQ(slot(kit::weaklyAfter([] {}, counter, [](Counter& me) { me.ping(); })), 0);
    EXPECT_EQ(slot(kit::weaklyAfter([] {}, counter, [](Counter& me, int) { me.ping(); })), 1);
}

} // namespace

#include "draw/pick.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A seed whose next generator result is x: solve state * a + c = x << 16 for
// the state, with a's inverse modulo 2^32 (Newton's iteration doubles the bits
// that are right at every step).
std::uint32_t seed_giving(int x) {
    const std::uint32_t a = 214013u, c = 2531011u;
    std::uint32_t inv = a;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - a * inv;
    return ((static_cast<std::uint32_t>(x) << 16) - c) * inv;
}

struct GeneratorCase {
    const char* name;
    std::uint32_t seed;
    int first, second;
};

const GeneratorCase generator_cases[] = {
    {"SeedOne", 1, 41, 18467},
    {"SeedThousand", 1000, 3304, 8221},
};

class Generator : public testing::TestWithParam<GeneratorCase> {};

TEST_P(Generator, FirstTwoResults) {
    const auto& c = GetParam();
    generator_seed(c.seed);
    EXPECT_EQ(generator_next(), c.first);
    EXPECT_EQ(generator_next(), c.second);
}

INSTANTIATE_TEST_SUITE_P(Table, Generator, testing::ValuesIn(generator_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Generator, ResultsStayIn15Bits) {
    generator_seed(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int x = generator_next();
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 32767);
    }
}

// Every case starts as the program does, with seed_offset at 0.
class Reseed : public testing::Test {
  protected:
    void SetUp() override { set_seed_offset(0); }
};

TEST_F(Reseed, FollowsTheWorkedExample) {
    reseed_from_tick(1000);
    EXPECT_EQ(seed_offset(), 332u);
    const int after_first = generator_next();
    generator_seed(1000);
    EXPECT_EQ(after_first, generator_next()) << "first reseed must seed 1000";

    reseed_from_tick(2000);
    EXPECT_EQ(seed_offset(), 460u);
    const int after_second = generator_next();
    generator_seed(2332);
    EXPECT_EQ(after_second, generator_next()) << "second reseed must seed 2332";
}

TEST_F(Reseed, TwoReseedsAtOneTickGetDifferentSeeds) {
    std::vector<std::uint32_t> offsets{seed_offset()};
    for (int i = 0; i < 1000; ++i) {
        reseed_from_tick(5000);
        offsets.push_back(seed_offset());
        const auto grew = offsets.back() - offsets[offsets.size() - 2];
        ASSERT_GE(grew, 100u);
        ASSERT_LE(grew, 355u);
    }
}

TEST_F(Reseed, WrapsModulo2To32) {
    reseed_from_tick(0xFFFFFFFFu); // seed 0xFFFFFFFF: offset 0 + 0xFF + 100
    EXPECT_EQ(seed_offset(), 355u);
    reseed_from_tick(0xFFFFFFFFu); // seed wraps to 354: offset 355 + 98 + 100
    EXPECT_EQ(seed_offset(), 553u);
    const int got = generator_next();
    generator_seed(354);
    EXPECT_EQ(got, generator_next());
}

TEST_F(Reseed, FromClockUsesTheTickCount) {
    const std::uint32_t before = tick_count();
    reseed_from_clock();
    const std::uint32_t after = tick_count();
    // With offset 0 at the start, the seed was the tick count itself, so the
    // offset grew by 100 plus its low byte.
    const std::uint32_t grew = seed_offset();
    EXPECT_GE(grew, 100u);
    EXPECT_LE(grew, 355u);
    bool matched = false;
    for (std::uint32_t t = before; t != after + 1; ++t)
        matched = matched || ((t & 0xFFu) + 100u == grew);
    EXPECT_TRUE(matched);
}

// Each first generator result as it comes: 32766 of them are taken at once,
// 10922 for each entry; the last two (32766 and 32767, the uneven tail of
// 32768 results over three entries) are drawn again and end on an entry too.
TEST(RandomBetween, ThreeEntriesOverEveryGeneratorResult) {
    std::array<int, 4> at_once{};
    int drawn_again = 0;
    for (int x = 0; x < 32768; ++x) {
        generator_seed(seed_giving(x));
        const int r = random_between(1, 3);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 3);
        generator_seed(seed_giving(x));
        generator_next();
        const int after_one = generator_next();
        generator_seed(seed_giving(x));
        random_between(1, 3);
        if (generator_next() == after_one)
            ++at_once[static_cast<std::size_t>(r)];
        else
            ++drawn_again;
    }
    EXPECT_EQ(at_once[1], 10922);
    EXPECT_EQ(at_once[2], 10922);
    EXPECT_EQ(at_once[3], 10922);
    EXPECT_EQ(drawn_again, 2);
}

TEST(RandomBetween, OneEntryDrawsNoNumber) {
    generator_seed(1);
    EXPECT_EQ(random_between(1, 1), 1);
    EXPECT_EQ(random_between(7, 7), 7);
    EXPECT_EQ(generator_next(), 41) << "the generator must not have advanced";
}

// Up to 32768 numbers the draw is one generator result modulo the count, as
// it always was, for every result below the uneven tail (the last 32768 mod n
// results); a result in the tail is drawn again, and the next one decides.
TEST(RandomBetween, UpTo32768NumbersDrawAgainOnlyInTheUnevenTail) {
    for (const int n : {2, 3, 7, 1000, 20000, 30000, 32767, 32768}) {
        const int even_end = 32768 - 32768 % n;
        for (int x = 0; x < 32768; ++x) {
            generator_seed(seed_giving(x));
            generator_next();
            const int second = generator_next();
            const int third = generator_next();
            generator_seed(seed_giving(x));
            const int r = random_between(1, n);
            const int next = generator_next();
            if (x < even_end) {
                ASSERT_EQ(r, 1 + x % n) << "n " << n << ", result " << x;
                ASSERT_EQ(next, second) << "n " << n << ": more than one result taken";
            } else if (second < even_end) {
                ASSERT_EQ(r, 1 + second % n) << "n " << n << ", result " << x << " drawn again";
                ASSERT_EQ(next, third) << "n " << n << ": the tail's result was not drawn again";
            }
        }
    }
}

// Wider ranges read two results as one number, the first as its high digit.
struct WideCase {
    const char* name;
    std::uint32_t seed;
    int high;
    int expected;
};

const WideCase wide_cases[] = {
    // 41 * 32768 + 18467 = 1361955, modulo 40000 is 1955.
    {"FortyThousandFromSeedOne", 1, 40000, 1956},
    // 3304 * 32768 + 8221 = 108273693, modulo 1000000 is 273693.
    {"MillionFromSeedThousand", 1000, 1000000, 273694},
    // For 2^29 + 1 numbers the even part of the 2^30 values ends at 2^29 + 1:
    // the first pair (30000, 24726) lies past it, so the draw takes the next
    // pair, (15575, 14054) = 510375654.
    {"PastTheEvenPartDrawsAgain", 3126916673u, (1 << 29) + 1, 510375655},
};

class WideRange : public testing::TestWithParam<WideCase> {};

TEST_P(WideRange, WorkedExample) {
    generator_seed(GetParam().seed);
    EXPECT_EQ(random_between(1, GetParam().high), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WideRange, testing::ValuesIn(wide_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// Draws as the program makes them: a reseed from the clock before each pick.
// The tick moves on by a few milliseconds between draws.
std::vector<int> program_draws(int n, int draws) {
    set_seed_offset(0);
    std::vector<int> drawn;
    std::uint32_t tick = 5000;
    for (int i = 0; i < draws; ++i) {
        tick += 1u + std::uint32_t(i % 13);
        reseed_from_tick(tick);
        drawn.push_back(random_between(1, n));
    }
    return drawn;
}

// Draws as an evening's operator makes them: a draw takes at least 1.4 s from
// press to pick, and the next press comes a few seconds later.
std::vector<int> evening_draws(int n, int draws) {
    set_seed_offset(0);
    std::mt19937 operator_pace(7);
    std::uniform_int_distribution<std::uint32_t> between(1400, 6000);
    std::vector<int> drawn;
    std::uint32_t tick = 60000;
    for (int i = 0; i < draws; ++i) {
        tick += between(operator_pace);
        reseed_from_tick(tick);
        drawn.push_back(random_between(1, n));
    }
    return drawn;
}

// Chi-square of the draws over equal buckets of the range, which must divide n.
double chi_square(const std::vector<int>& drawn, int n, int buckets) {
    std::vector<double> counts(std::size_t(buckets), 0.0);
    for (const int r : drawn)
        counts[std::size_t((r - 1) / (n / buckets))] += 1;
    const double expected = double(drawn.size()) / buckets;
    double sum = 0;
    for (const double c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

// Every entry as likely as the others, for lists short and long: a million
// draws at an operator's pace, counted in equal buckets of the list, give
// a chi-square under its 0.999 quantile. Taking one result modulo the length
// gives for 20,000 entries the first 12,768 twice the chance of the rest,
// for 30,000 the first 2,768, for 1,000 the first 768 a chance of 33 against
// 32: each far past the bound. (For three entries, one in 32768 results, too
// little for any count of draws to show; the case above counts it exactly.)
struct FairCase {
    const char* name;
    int entries;
    int buckets;
    double bound; // the chi-square's 0.999 quantile for buckets - 1 degrees of freedom
};

const FairCase fair_cases[] = {
    {"Three", 3, 3, 13.82},
    {"Thousand", 1000, 100, 148.2},
    {"TwentyThousand", 20000, 100, 148.2},
    {"ThirtyThousand", 30000, 100, 148.2},
    {"Million", 1000000, 100, 148.2},
};

class FairPick : public testing::TestWithParam<FairCase> {};

TEST_P(FairPick, ChiSquareOverEqualBuckets) {
    const FairCase& c = GetParam();
    const std::vector<int> drawn = evening_draws(c.entries, 1000000);
    for (const int r : drawn) {
        ASSERT_GE(r, 1);
        ASSERT_LE(r, c.entries);
    }
    const double chi = chi_square(drawn, c.entries, c.buckets);
    std::printf("%d entries, %d buckets: chi-square %.1f, bound %.1f\n", c.entries, c.buckets, chi,
                c.bound);
    EXPECT_LT(chi, c.bound) << c.entries << " entries";
}

INSTANTIATE_TEST_SUITE_P(Lists, FairPick, testing::ValuesIn(fair_cases),
                         [](const auto& row) { return std::string(row.param.name); });

class PastOneResult : public testing::TestWithParam<int> {};

// Entries past 32768 win as often as the others: over 200,000 draws the
// counts in 100 equal buckets stay under the chi-square's 0.999 quantile for 99
// degrees of freedom, and the share past 32768 is its share of the list.
TEST_P(PastOneResult, EveryEntryCanWinAndAllAlike) {
    const int n = GetParam();
    const int draws = 200000;
    const std::vector<int> drawn = program_draws(n, draws);
    int past = 0;
    for (const int r : drawn) {
        ASSERT_GE(r, 1);
        ASSERT_LE(r, n);
        past += r > 32768;
    }
    const double share = double(n - 32768) / n;
    EXPECT_NEAR(double(past) / draws, share, 0.01) << past << " of " << draws << " past 32768";
    EXPECT_LT(chi_square(drawn, n, 100), 148.2);
    EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), n - n / 100);
}

INSTANTIATE_TEST_SUITE_P(Lists, PastOneResult, testing::Values(40000, 1000000),
                         [](const auto& row) { return "Entries" + std::to_string(row.param); });

// Without the second draw in the uneven tail, 3 * 2^28 entries would take the
// 2^30 values of two results as 2^28 entries with two values each and the rest
// with one, so the first third would win half the draws.
TEST(RandomBetween, TheUnevenTailIsDrawnAgain) {
    const int n = 3 << 28;
    const int draws = 30000;
    int first_third = 0;
    for (const int r : program_draws(n, draws))
        first_third += r <= n / 3;
    EXPECT_NEAR(double(first_third) / draws, 1.0 / 3, 0.015);
}

// The widest range the type holds needs three results; its top half is reached.
TEST(RandomBetween, TheWholeIntRange) {
    generator_seed(7);
    int top_half = 0;
    for (int i = 0; i < 2000; ++i) {
        const int r = random_between(0, std::numeric_limits<int>::max());
        ASSERT_GE(r, 0);
        top_half += r > std::numeric_limits<int>::max() / 2;
    }
    EXPECT_NEAR(top_half / 2000.0, 0.5, 0.05);
}

TEST(TickCount, IsMonotonicMilliseconds) {
    const std::uint32_t a = tick_count();
    const std::uint32_t b = tick_count();
    EXPECT_LE(static_cast<std::uint32_t>(b - a), 1000u);
}

} // namespace

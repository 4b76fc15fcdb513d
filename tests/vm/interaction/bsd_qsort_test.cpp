#include "vm/interaction/bsd_qsort.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qvt::vm {
namespace {

struct Item {
    int key;
    int id;
};

int byKey(const Item& a, const Item& b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; }

std::vector<int> ids(const std::vector<Item>& items) {
    std::vector<int> out;
    for (const Item& i : items) out.push_back(i.id);
    return out;
}

TEST(BsdQsort, SortsEverySizeAndShape) {
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 6, 7, 8, 40, 41, 100, 1000}) {
        for (int range : {1, 3, 1000000}) {
            std::vector<Item> items;
            for (int i = 0; i < n; ++i) items.push_back({static_cast<int>(random() % range), i});
            bsdQsort(items.begin(), items.end(), byKey);
            EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                                       [](const Item& a, const Item& b) { return a.key < b.key; }))
                << n << "/" << range;
            std::vector<int> seen = ids(items);
            std::sort(seen.begin(), seen.end());
            for (int i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
        }
    }
}

TEST(BsdQsort, EqualElementsTakeTheOrderOfItsPartitioning) {
    // Below 7 it is an insertion sort and keeps the order of equal elements.
    std::vector<Item> six = {{1, 0}, {1, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}};
    bsdQsort(six.begin(), six.end(), byKey);
    EXPECT_EQ(ids(six), (std::vector<int>{2, 0, 1, 3, 4, 5}));
    // From 7 on the middle element is swapped to the front as the pivot; with nothing
    // smaller or greater no element moves after that.
    std::vector<Item> seven;
    for (int i = 0; i < 7; ++i) seven.push_back({5, i});
    bsdQsort(seven.begin(), seven.end(), byKey);
    EXPECT_EQ(ids(seven), (std::vector<int>{3, 1, 2, 0, 4, 5, 6}));
    // A comparator that is no strict weak order (equal within a tolerance) is safe.
    std::vector<double> near;
    for (int i = 0; i < 200; ++i) near.push_back(1.0 + (i % 7) * 4e-8);
    bsdQsort(near.begin(), near.end(), [](double a, double b) { return std::abs(a - b) < 1e-7 ? 0 : a < b ? -1 : 1; });
    EXPECT_EQ(near.size(), 200u);
}

}  // namespace
}  // namespace qvt::vm

// The classic BSD qsort (Bentley and McIlroy, "Engineering a Sort Function"): insertion
// sort below 7 elements, median of three, pseudo-median of nine above 40, three-way
// partitioning, insertion sort after a pass without swaps, recursion on the left part and
// iteration on the right. Where elements compare equal its order is part of the result,
// and it needs no strict weak order: `compare` answers <0, 0 or >0 for (a, b).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace qvt::vm {

template <typename It, typename Compare>
void bsdQsort(It first, It last, Compare compare) {
    using Diff = typename std::iterator_traits<It>::difference_type;
    const auto med3 = [&](It a, It b, It c) {
        return compare(*a, *b) < 0 ? (compare(*b, *c) < 0 ? b : (compare(*a, *c) < 0 ? c : a))
                                   : (compare(*b, *c) > 0 ? b : (compare(*a, *c) < 0 ? a : c));
    };
    const auto vecswap = [](It a, It b, Diff n) {
        for (Diff i = 0; i < n; ++i) std::iter_swap(a + i, b + i);
    };
    const auto insertionSort = [&](It a, Diff n) {
        for (Diff i = 1; i < n; ++i) {
            for (It pl = a + i; pl > a && compare(*(pl - 1), *pl) > 0; --pl) std::iter_swap(pl, pl - 1);
        }
    };
    It a = first;
    Diff n = last - first;
    while (true) {
        if (n < 7) {
            insertionSort(a, n);
            return;
        }
        It pm = a + n / 2;
        if (n > 7) {
            It pl = a;
            It pn = a + (n - 1);
            if (n > 40) {
                const Diff d = n / 8;
                pl = med3(pl, pl + d, pl + 2 * d);
                pm = med3(pm - d, pm, pm + d);
                pn = med3(pn - 2 * d, pn - d, pn);
            }
            pm = med3(pl, pm, pn);
        }
        std::iter_swap(a, pm);
        It pa = a + 1;
        It pb = pa;
        It pc = a + (n - 1);
        It pd = pc;
        bool swapped = false;
        while (true) {
            int r = 0;
            while (pb <= pc && (r = compare(*pb, *a)) <= 0) {
                if (r == 0) {
                    swapped = true;
                    std::iter_swap(pa, pb);
                    ++pa;
                }
                ++pb;
            }
            while (pb <= pc && (r = compare(*pc, *a)) >= 0) {
                if (r == 0) {
                    swapped = true;
                    std::iter_swap(pc, pd);
                    --pd;
                }
                --pc;
            }
            if (pb > pc) break;
            std::iter_swap(pb, pc);
            swapped = true;
            ++pb;
            --pc;
        }
        if (!swapped) {
            insertionSort(a, n);
            return;
        }
        const It pn = a + n;
        Diff r = std::min(pa - a, pb - pa);
        vecswap(a, pb - r, r);
        r = std::min(pd - pc, pn - pd - 1);
        vecswap(pb, pn - r, r);
        if ((r = pb - pa) > 1) bsdQsort(a, a + r, compare);
        if ((r = pd - pc) > 1) {
            a = pn - r;
            n = r;
            continue;
        }
        return;
    }
}

}  // namespace qvt::vm

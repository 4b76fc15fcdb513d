// QFS decompression beside zlib's uncompress (compress2 at the default level) and memcpy,
// on the same synthetic data in the same run, in bytes of output per second. QFS and zlib
// both allocate their output each time, as a package read does; memcpy writes into a
// buffer kept from the start. The ratios are printed after the table from the medians of
// the repetitions, in MB/s (10^6); the table's rates count in 1024s.
#include "res/qfs.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/figures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compares codecs on four kinds of generated data, each 1 MiB long: random bytes, text, a mesh and
// long runs. data() makes every kind once and keeps it raw, QFS-packed and zlib-packed, and the
// decompression benchmarks look their kind up there. The compression benchmarks pack all four
// joined together. Rates count raw bytes whatever the packed size, so they can be divided by each
// other. main registers one benchmark per kind and codec, runs them, and printRatios finds the
// rates again by the same names.
constexpr size_t kSize = 1 << 20;

Bytes randomBytes(size_t n) {
    std::mt19937 rng(1);
    Bytes b(n);
    // Takes the top eight of the 32 bits of each draw. The fixed seed repeats the same bytes in
    // every run.
    for (auto& x : b) x = static_cast<uint8_t>(rng() >> 24);
    return b;
}

Bytes textLike(size_t n) {
    static const char* const words[] = {
        "the",   "Tavi",   "walks",   "to",       "a",        "fridge",   "and",     "opens",
        "it",    "while",  "friends", "chat",     "about",    "weather",  "in",      "Dovemere",
        "house", "sleeps", "eats",    "quickly",  "kitchen",  "bathroom", "garden",  "money",
        "job",   "school", "party",   "neighbor", "computer", "shower",   "sandwich", "dance"};
    std::mt19937 rng(2);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % std::size(words)];
        // About one word in eleven ends a line, the others are followed by a space.
        s += rng() % 11 == 0 ? ".\n" : " ";
    }
    // The last word can overshoot n, so the text is cut to the exact length.
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// A height-field mesh: vertices of position, normal and texture coordinates, then the
// triangle indices, as a model resource stores them.
Bytes mesh(size_t n) {
    Bytes b;
    b.reserve(n);
    auto put = [&](const void* p, size_t size) {
        const auto* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + size);
    };
    const int side = 128;
    // A vertex is eight floats, 32 bytes, and a row of 128 takes 4096. For 1 MiB the 128 rows fill
    // exactly the first half.
    for (int y = 0; y < side && b.size() < n / 2; ++y) {
        for (int x = 0; x < side; ++x) {
            const float h = std::sin(x * 0.1f) * std::cos(y * 0.13f);
            const float v[8] = {x * 0.5f, y * 0.5f, h, 0.0f, 0.0f, 1.0f, x / float(side), y / float(side)};
            put(v, sizeof v);
        }
    }
    // Each step adds two triangles, 12 bytes. The second half of 1 MiB takes 43691 steps, so i
    // stays within 16 bits, and the 4 bytes too many are cut off below.
    for (uint16_t i = 0; b.size() < n; ++i) {
        const uint16_t tri[6] = {i, uint16_t(i + 1), uint16_t(i + side), uint16_t(i + 1), uint16_t(i + side + 1),
                                 uint16_t(i + side)};
        put(tri, sizeof tri);
    }
    b.resize(n);
    return b;
}

Bytes longRuns(size_t n) {
    std::mt19937 rng(4);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        // Runs are 64 to 4063 bytes long, and the last one is shortened to end at n exactly.
        const size_t run = std::min<size_t>(64 + rng() % 4000, n - b.size());
        b.insert(b.end(), run, static_cast<uint8_t>(rng()));
    }
    return b;
}

struct Data {
    Bytes raw, qfs, zlib;
};

const std::map<std::string, Data>& data() {
    // Filled by the first caller and kept for the whole program. The map sorts by name, so the
    // kinds are listed as mesh, random, runs, text.
    static const std::map<std::string, Data> all = [] {
        std::map<std::string, Data> m;
        const std::pair<const char*, Bytes> kinds[] = {
            {"random", randomBytes(kSize)}, {"text", textLike(kSize)}, {"mesh", mesh(kSize)}, {"runs", longRuns(kSize)}};
        for (const auto& [name, raw] : kinds) {
            // compressBound gives the largest size compress2 can need, so the buffer is long
            // enough even for the random bytes.
            Data d{raw, qvt::qfsCompress(raw), Bytes(compressBound(raw.size()))};
            // Holds the buffer's capacity going in and the packed length coming out, to which the
            // buffer is then cut.
            uLongf size = d.zlib.size();
            if (compress2(d.zlib.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK) std::abort();
            d.zlib.resize(size);
            m.emplace(name, std::move(d));
        }
        return m;
    }();
    return all;
}

void BM_Qfs(benchmark::State& state, std::string kind) {
    // at throws on an unknown kind. The names come from the keys of the same map in main.
    const Data& d = data().at(kind);
    for (auto _ : state) {
        Bytes out = qvt::qfsDecompress(d.qfs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.raw.size()));
    state.counters["stored%"] = 100.0 * double(d.qfs.size()) / double(d.raw.size());
}

void BM_Zlib(benchmark::State& state, std::string kind) {
    const Data& d = data().at(kind);
    for (auto _ : state) {
        // Allocated anew in each round, and the vector also fills it with zeros within the timed
        // part.
        Bytes out(d.raw.size());
        uLongf size = out.size();
        // A result of the wrong length counts as a failure too, since the rate below assumes the
        // full raw size.
        if (uncompress(out.data(), &size, d.zlib.data(), d.zlib.size()) != Z_OK || size != d.raw.size()) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.raw.size()));
    state.counters["stored%"] = 100.0 * double(d.zlib.size()) / double(d.raw.size());
}

void BM_Memcpy(benchmark::State& state, std::string kind) {
    const Data& d = data().at(kind);
    Bytes out(d.raw.size());
    for (auto _ : state) {
        std::memcpy(out.data(), d.raw.data(), d.raw.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat memory as read, so that it cannot drop the repeated copies into
        // the same buffer.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.raw.size()));
    state.counters["stored%"] = 100.0;
}

Bytes mixed() {
    Bytes all;
    // 4 MiB in all, joined in the order of the map's keys.
    for (const auto& [name, d] : data()) all.insert(all.end(), d.raw.begin(), d.raw.end());
    return all;
}

void BM_QfsCompress(benchmark::State& state) {
    const Bytes raw = mixed();
    size_t stored = 0;
    for (auto _ : state) {
        Bytes out = qvt::qfsCompress(raw);
        stored = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
    state.counters["stored%"] = 100.0 * double(stored) / double(raw.size());
}

void BM_ZlibCompress(benchmark::State& state) {
    const Bytes raw = mixed();
    Bytes out(compressBound(raw.size()));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 has overwritten size with the packed length, so the full capacity must be set
        // again. Without this the next round would be told of a buffer too short for the general
        // case.
        size = out.size();
        compress2(out.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
    state.counters["stored%"] = 100.0 * double(size) / double(raw.size());
}

// The ratios, from the medians of the repetitions, in MB/s (10^6).
void printRatios(const qvt::bench::Figures& figures) {
    auto rate = [&](const std::string& name) { return figures(name, "bytes_per_second"); };
    std::printf("\n%-8s %12s %12s %12s %10s %10s\n", "kind", "qfs MB/s", "zlib MB/s", "memcpy MB/s", "qfs/zlib",
                "qfs/memcpy");
    for (const auto& [kind, d] : data()) {
        const double q = rate("decompress/qfs/" + kind), z = rate("decompress/zlib/" + kind),
                     m = rate("decompress/memcpy/" + kind);
        // A kind with a missing rate, as when a filter left a benchmark out, gets no row, and no
        // division by zero occurs.
        if (q == 0 || z == 0 || m == 0) continue;
        std::printf("%-8s %12.0f %12.0f %12.0f %10.2f %10.3f\n", kind.c_str(), q / 1e6, z / 1e6, m / 1e6, q / z, q / m);
    }
    const double qc = rate("compress/qfs/mixed"), zc = rate("compress/zlib/mixed");
    if (qc != 0 && zc != 0) {
        std::printf("compress mixed: qfs %.0f MB/s, zlib %.0f MB/s, qfs/zlib %.2f\n", qc / 1e6, zc / 1e6, qc / zc);
    }
    std::printf("(%s)\n", figures.basis("decompress/qfs/text").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // This first call to data() generates and packs everything before a benchmark starts, so none
    // of it is timed.
    for (const auto& [kind, d] : data()) {
        benchmark::RegisterBenchmark(("decompress/qfs/" + kind).c_str(), BM_Qfs, kind);
        benchmark::RegisterBenchmark(("decompress/zlib/" + kind).c_str(), BM_Zlib, kind);
        benchmark::RegisterBenchmark(("decompress/memcpy/" + kind).c_str(), BM_Memcpy, kind);
    }
    benchmark::RegisterBenchmark("compress/qfs/mixed", BM_QfsCompress)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compress/zlib/mixed", BM_ZlibCompress)->Unit(benchmark::kMillisecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    printRatios(figures);
    return 0;
}
